// GDI drawing into a 32-bit DIB section, selected into a memory device context.
#include "gfx/win32/GdiCanvas.h"

#include <string>
#include <vector>

#include "base/Text.h"

namespace gfx::win32 {
namespace {

COLORREF ToColorRef(Color rgb) { return static_cast<COLORREF>(rgb & 0xFFFFFFu); }

using base::win32::OwnedBitmap;
using base::win32::OwnedBrush;
using base::win32::OwnedFont;
using base::win32::OwnedMemoryDc;
using base::win32::OwnedPen;
using base::win32::OwnedRegion;
using base::win32::Selection;

RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A top-down 32-bit DIB section holding `image`.
OwnedBitmap MakeDib(const Image& image) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.Width();
  info.bmiHeader.biHeight = -image.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  OwnedBitmap bmp(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bmp || bits == nullptr) return bmp;
  auto* px = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Color c = image.At(x, y);
      *px++ = static_cast<std::uint32_t>(BlueOf(c)) | (static_cast<std::uint32_t>(GreenOf(c)) << 8) |
              (static_cast<std::uint32_t>(RedOf(c)) << 16);
    }
  }
  return bmp;
}

OwnedFont MakeFont(const Font& font) {
  const std::u16string face = base::text::Utf8ToUtf16Lossy(font.face);
  std::wstring wface(face.begin(), face.end());
  if (wface.size() > 31) wface.resize(31);
  return OwnedFont(::CreateFontW(-font.PixelHeight(), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic,
                                 font.underline, font.strikeout, static_cast<DWORD>(font.charset), OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, wface.c_str()));
}

std::wstring Wide(std::string_view text) {
  const std::u16string u = base::text::Utf8ToUtf16Lossy(text);
  return std::wstring(u.begin(), u.end());
}

}  // namespace

OwnedRegion CreateNativeRegion(const Region& region) {
  const auto& spans = region.Spans();
  if (spans.empty()) return OwnedRegion(::CreateRectRgn(0, 0, 0, 0));
  std::vector<unsigned char> data(sizeof(RGNDATAHEADER) + spans.size() * sizeof(RECT));
  auto* header = reinterpret_cast<RGNDATAHEADER*>(data.data());
  header->dwSize = sizeof(RGNDATAHEADER);
  header->iType = RDH_RECTANGLES;
  header->nCount = static_cast<DWORD>(spans.size());
  header->nRgnSize = static_cast<DWORD>(spans.size() * sizeof(RECT));
  const Rect box = region.Bounds();
  header->rcBound = ToRect(box);
  auto* rects = reinterpret_cast<RECT*>(data.data() + sizeof(RGNDATAHEADER));
  for (std::size_t i = 0; i < spans.size(); ++i) {
    rects[i] = RECT{spans[i].left, spans[i].y, spans[i].right, spans[i].y + 1};
  }
  return OwnedRegion(
      ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<const RGNDATA*>(data.data())));
}

GdiCanvas::GdiCanvas(Size size, const SystemColors& colors) : Canvas(colors) {
  ownsDc_ = true;
  if (!MakeBuffer(size)) ReleaseBuffer();
}

GdiCanvas::GdiCanvas(HDC dc, Size size, const SystemColors& colors)
    : Canvas(colors), dc_(dc), ownsDc_(false), size_(size) {
  ApplyClip();
}

GdiCanvas::~GdiCanvas() { ReleaseBuffer(); }

bool GdiCanvas::MakeBuffer(Size size) {
  ReleaseBuffer();
  size_ = Size{std::max(size.width, 0), std::max(size.height, 0)};
  memoryDc_.Reset(::CreateCompatibleDC(nullptr));
  dc_ = memoryDc_.Get();
  if (dc_ == nullptr) return false;
  // A zero-sized DIB cannot be made; a 1 × 1 buffer stands for an empty surface.
  const Size buffer{std::max(size_.width, 1), std::max(size_.height, 1)};
  bitmap_ = MakeDib(Image(buffer.width, buffer.height, colors::White));
  if (!bitmap_) return false;
  DIBSECTION section{};
  if (::GetObjectW(bitmap_.Get(), sizeof(section), &section) != sizeof(section)) return false;
  bits_ = static_cast<std::uint32_t*>(section.dsBm.bmBits);
  bitmapSelected_.emplace(dc_, bitmap_.Get());
  bufferSize_ = buffer;
  ApplyClip();
  return true;
}

void GdiCanvas::ReleaseBuffer() {
  if (!ownsDc_) return;
  bitmapSelected_.reset();
  bitmap_.Reset();
  memoryDc_.Reset();
  dc_ = nullptr;
  bits_ = nullptr;
  bufferSize_ = Size{};
}

void GdiCanvas::Resize(Size size) {
  size = Size{std::max(size.width, 0), std::max(size.height, 0)};
  if (!ownsDc_) {
    size_ = size;
    ApplyClip();
    return;
  }
  if (dc_ != nullptr && size.width <= bufferSize_.width && size.height <= bufferSize_.height) {
    size_ = size;
    ApplyClip();
    return;
  }
  if (!MakeBuffer(size)) ReleaseBuffer();
}

bool GdiCanvas::CopyTo(HDC target, Point dest, Rect source) const {
  if (!ownsDc_ || dc_ == nullptr || target == nullptr) return false;
  const int w = source.Width() > 0 ? source.Width() : size_.width;
  const int h = source.Height() > 0 ? source.Height() : size_.height;
  return ::BitBlt(target, dest.x, dest.y, w, h, dc_, source.left, source.top, SRCCOPY) != FALSE;
}

void GdiCanvas::SetClip(std::optional<Region> clip) {
  clip_ = std::move(clip);
  ApplyClip();
}

void GdiCanvas::ApplyClip() {
  if (dc_ == nullptr) return;
  OwnedRegion area(::CreateRectRgn(0, 0, size_.width, size_.height));
  if (clip_) {
    OwnedRegion shape = CreateNativeRegion(*clip_);
    if (area && shape) ::CombineRgn(area.Get(), area.Get(), shape.Get(), RGN_AND);
  }
  // The device context keeps a copy of the region.
  ::SelectClipRgn(dc_, area.Get());
}

void GdiCanvas::FillRect(const Rect& r, Color c) {
  if (dc_ == nullptr || r.IsEmpty()) return;
  OwnedBrush brush(::CreateSolidBrush(ToColorRef(Resolve(c))));
  if (!brush) return;
  const RECT rc = ToRect(r);
  ::FillRect(dc_, &rc, brush.Get());
}

void GdiCanvas::DrawLine(Point from, Point to, Color c) {
  if (dc_ == nullptr) return;
  OwnedPen pen(::CreatePen(PS_SOLID, 1, ToColorRef(Resolve(c))));
  if (!pen) return;
  Selection selected(dc_, pen.Get());
  POINT previous{};
  ::MoveToEx(dc_, from.x, from.y, &previous);
  ::LineTo(dc_, to.x, to.y);
  ::MoveToEx(dc_, previous.x, previous.y, nullptr);
}

void GdiCanvas::FrameRect(const Rect& r, Color c) {
  if (dc_ == nullptr || r.IsEmpty()) return;
  OwnedBrush brush(::CreateSolidBrush(ToColorRef(Resolve(c))));
  if (!brush) return;
  const RECT rc = ToRect(r);
  ::FrameRect(dc_, &rc, brush.Get());
}

std::optional<Color> GdiCanvas::GetPixel(Point p) const {
  if (dc_ == nullptr || !Rect::FromSize(size_).Contains(p)) return std::nullopt;
  if (bits_ != nullptr) {
    ::GdiFlush();
    const std::uint32_t v = bits_[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(bufferSize_.width) +
                                  static_cast<std::size_t>(p.x)];
    return Rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
  }
  const COLORREF v = ::GetPixel(dc_, p.x, p.y);
  if (v == CLR_INVALID) return std::nullopt;
  return static_cast<Color>(v);
}

void GdiCanvas::SetPixel(Point p, Color c) {
  if (dc_ == nullptr) return;
  ::SetPixelV(dc_, p.x, p.y, ToColorRef(Resolve(c)));
}

Size GdiCanvas::MeasureText(std::string_view text, const Font& font) const {
  if (text.empty()) return Size{};
  OwnedMemoryDc scratch;
  HDC dc = dc_;
  if (dc == nullptr) {
    scratch.Reset(::CreateCompatibleDC(nullptr));
    dc = scratch.Get();
  }
  const OwnedFont made = MakeFont(font);
  if (dc == nullptr || !made) return Size{};
  Selection selected(dc, made.Get());
  const std::wstring wide = Wide(text);
  SIZE extent{};
  if (::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent) == FALSE) return Size{};
  return Size{extent.cx, extent.cy};
}

void GdiCanvas::DrawString(Point topLeft, std::string_view text, const Font& font, Color c) {
  if (dc_ == nullptr || text.empty()) return;
  const OwnedFont made = MakeFont(font);
  if (!made) return;
  Selection selected(dc_, made.Get());
  const int oldMode = ::SetBkMode(dc_, TRANSPARENT);
  const COLORREF oldColor = ::SetTextColor(dc_, ToColorRef(Resolve(c)));
  const UINT oldAlign = ::SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const std::wstring wide = Wide(text);
  ::TextOutW(dc_, topLeft.x, topLeft.y, wide.c_str(), static_cast<int>(wide.size()));
  ::SetTextAlign(dc_, oldAlign);
  ::SetTextColor(dc_, oldColor);
  ::SetBkMode(dc_, oldMode);
}

void GdiCanvas::DrawEdge(const Rect& r, EdgeStyle style) {
  if (dc_ == nullptr) return;
  // The system's own edge drawing knows only the system's colours; any other
  // table gets the same layout built from lines.
  if (&Colors() != &PlatformSystemColors()) {
    DrawEdgeByLines(r, style);
    return;
  }
  UINT edge = EDGE_RAISED;
  switch (style) {
    case EdgeStyle::Raised: edge = EDGE_RAISED; break;
    case EdgeStyle::Sunken: edge = EDGE_SUNKEN; break;
    case EdgeStyle::Etched: edge = EDGE_ETCHED; break;
    case EdgeStyle::Bump: edge = EDGE_BUMP; break;
  }
  RECT rc = ToRect(r);
  ::DrawEdge(dc_, &rc, edge, BF_RECT);
}

void GdiCanvas::FillHatch(const Rect& r, HatchStyle style, Color fore, Color back) {
  const int index = static_cast<int>(style);
  if (dc_ == nullptr || r.IsEmpty() || index < 0 || index > 5) return;
  OwnedBrush brush(::CreateHatchBrush(index, ToColorRef(Resolve(fore))));
  if (!brush) return;
  const int oldMode = ::SetBkMode(dc_, OPAQUE);
  const COLORREF oldBack = ::SetBkColor(dc_, ToColorRef(Resolve(back)));
  POINT oldOrigin{};
  ::SetBrushOrgEx(dc_, 0, 0, &oldOrigin);
  const RECT rc = ToRect(r);
  ::FillRect(dc_, &rc, brush.Get());
  ::SetBrushOrgEx(dc_, oldOrigin.x, oldOrigin.y, nullptr);
  ::SetBkColor(dc_, oldBack);
  ::SetBkMode(dc_, oldMode);
}

void GdiCanvas::FillPattern(const Rect& r, const Image& pattern) {
  if (dc_ == nullptr || r.IsEmpty() || pattern.IsEmpty()) return;
  const OwnedBitmap bitmap = MakeDib(pattern);
  if (!bitmap) return;
  OwnedBrush brush(::CreatePatternBrush(bitmap.Get()));
  if (!brush) return;
  POINT oldOrigin{};
  ::SetBrushOrgEx(dc_, 0, 0, &oldOrigin);
  const RECT rc = ToRect(r);
  ::FillRect(dc_, &rc, brush.Get());
  ::SetBrushOrgEx(dc_, oldOrigin.x, oldOrigin.y, nullptr);
}

void GdiCanvas::DrawImage(Point topLeft, const Image& image, std::optional<Color> transparent) {
  if (dc_ == nullptr || image.IsEmpty()) return;
  if (transparent) {
    const Color key = Resolve(*transparent);
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        const Color c = image.At(x, y);
        if (c != key) ::SetPixelV(dc_, topLeft.x + x, topLeft.y + y, ToColorRef(c));
      }
    }
    return;
  }
  const OwnedBitmap bitmap = MakeDib(image);
  const OwnedMemoryDc source(::CreateCompatibleDC(dc_));
  if (!bitmap || !source) return;
  Selection selected(source.Get(), bitmap.Get());
  ::BitBlt(dc_, topLeft.x, topLeft.y, image.Width(), image.Height(), source.Get(), 0, 0, SRCCOPY);
}

void GdiCanvas::FillRegion(const Region& region, Color c) {
  if (dc_ == nullptr || region.IsEmpty()) return;
  const OwnedRegion rgn = CreateNativeRegion(region);
  const OwnedBrush brush(::CreateSolidBrush(ToColorRef(Resolve(c))));
  if (!rgn || !brush) return;
  ::FillRgn(dc_, rgn.Get(), brush.Get());
}

}  // namespace gfx::win32
