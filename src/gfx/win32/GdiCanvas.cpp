// GDI drawing into a 32-bit DIB section, selected into a memory device context.
#include "gfx/win32/GdiCanvas.h"

#include <string>
#include <vector>

#include "base/Text.h"

namespace gfx::win32 {
namespace {

COLORREF ToColorRef(Color rgb) { return static_cast<COLORREF>(rgb & 0xFFFFFFu); }

// Owns one GDI object and, while alive, keeps it selected into a device context.
class Selection {
 public:
  Selection(HDC dc, HGDIOBJ object, bool owned) : dc_(dc), object_(object), owned_(owned) {
    if (dc_ != nullptr && object_ != nullptr) old_ = ::SelectObject(dc_, object_);
  }
  ~Selection() {
    if (old_ != nullptr) ::SelectObject(dc_, old_);
    if (owned_ && object_ != nullptr) ::DeleteObject(object_);
  }
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;
  bool ok() const { return object_ != nullptr; }

 private:
  HDC dc_;
  HGDIOBJ object_;
  bool owned_;
  HGDIOBJ old_ = nullptr;
};

struct OwnedObject {
  explicit OwnedObject(HGDIOBJ h) : handle(h) {}
  ~OwnedObject() {
    if (handle != nullptr) ::DeleteObject(handle);
  }
  OwnedObject(const OwnedObject&) = delete;
  OwnedObject& operator=(const OwnedObject&) = delete;
  HGDIOBJ handle;
};

RECT ToRect(const Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// A top-down 32-bit DIB section holding `image`; the caller owns it.
HBITMAP MakeDib(const Image& image) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.Width();
  info.bmiHeader.biHeight = -image.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bmp == nullptr || bits == nullptr) return bmp;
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

HFONT MakeFont(const Font& font) {
  const std::u16string face = base::text::Utf8ToUtf16Lossy(font.face);
  std::wstring wface(face.begin(), face.end());
  if (wface.size() > 31) wface.resize(31);
  return ::CreateFontW(-font.PixelHeight(), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic,
                       font.underline, font.strikeout, static_cast<DWORD>(font.charset),
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, wface.c_str());
}

std::wstring Wide(std::string_view text) {
  const std::u16string u = base::text::Utf8ToUtf16Lossy(text);
  return std::wstring(u.begin(), u.end());
}

}  // namespace

HRGN CreateNativeRegion(const Region& region) {
  const auto& spans = region.Spans();
  if (spans.empty()) return ::CreateRectRgn(0, 0, 0, 0);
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
  return ::ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()),
                           reinterpret_cast<const RGNDATA*>(data.data()));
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
  dc_ = ::CreateCompatibleDC(nullptr);
  if (dc_ == nullptr) return false;
  // A zero-sized DIB cannot be made; a 1 × 1 buffer stands for an empty surface.
  const Size buffer{std::max(size_.width, 1), std::max(size_.height, 1)};
  bitmap_ = MakeDib(Image(buffer.width, buffer.height, colors::White));
  if (bitmap_ == nullptr) return false;
  DIBSECTION section{};
  if (::GetObjectW(bitmap_, sizeof(section), &section) != sizeof(section)) return false;
  bits_ = static_cast<std::uint32_t*>(section.dsBm.bmBits);
  oldBitmap_ = ::SelectObject(dc_, bitmap_);
  bufferSize_ = buffer;
  ApplyClip();
  return true;
}

void GdiCanvas::ReleaseBuffer() {
  if (!ownsDc_) return;
  if (dc_ != nullptr && oldBitmap_ != nullptr) ::SelectObject(dc_, oldBitmap_);
  if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
  if (dc_ != nullptr) ::DeleteDC(dc_);
  dc_ = nullptr;
  bitmap_ = nullptr;
  oldBitmap_ = nullptr;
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
  OwnedObject area(::CreateRectRgn(0, 0, size_.width, size_.height));
  if (clip_) {
    OwnedObject shape(CreateNativeRegion(*clip_));
    if (area.handle != nullptr && shape.handle != nullptr) {
      ::CombineRgn(static_cast<HRGN>(area.handle), static_cast<HRGN>(area.handle),
                   static_cast<HRGN>(shape.handle), RGN_AND);
    }
  }
  ::SelectClipRgn(dc_, static_cast<HRGN>(area.handle));
}

void GdiCanvas::FillRect(const Rect& r, Color c) {
  if (dc_ == nullptr || r.IsEmpty()) return;
  OwnedObject brush(::CreateSolidBrush(ToColorRef(Resolve(c))));
  if (brush.handle == nullptr) return;
  const RECT rc = ToRect(r);
  ::FillRect(dc_, &rc, static_cast<HBRUSH>(brush.handle));
}

void GdiCanvas::DrawLine(Point from, Point to, Color c) {
  if (dc_ == nullptr) return;
  Selection pen(dc_, ::CreatePen(PS_SOLID, 1, ToColorRef(Resolve(c))), true);
  if (!pen.ok()) return;
  POINT previous{};
  ::MoveToEx(dc_, from.x, from.y, &previous);
  ::LineTo(dc_, to.x, to.y);
  ::MoveToEx(dc_, previous.x, previous.y, nullptr);
}

void GdiCanvas::FrameRect(const Rect& r, Color c) {
  if (dc_ == nullptr || r.IsEmpty()) return;
  OwnedObject brush(::CreateSolidBrush(ToColorRef(Resolve(c))));
  if (brush.handle == nullptr) return;
  const RECT rc = ToRect(r);
  ::FrameRect(dc_, &rc, static_cast<HBRUSH>(brush.handle));
}

std::optional<Color> GdiCanvas::GetPixel(Point p) const {
  if (dc_ == nullptr || !Rect::FromSize(size_).Contains(p)) return std::nullopt;
  if (bits_ != nullptr) {
    ::GdiFlush();
    const std::uint32_t v = bits_[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(bufferSize_.width) +
                                  static_cast<std::size_t>(p.x)];
    return Rgb(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
               static_cast<std::uint8_t>(v));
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
  HDC dc = dc_;
  HDC screen = nullptr;
  if (dc == nullptr) dc = screen = ::CreateCompatibleDC(nullptr);
  if (dc == nullptr) return Size{};
  Size result;
  {
    Selection selected(dc, MakeFont(font), true);
    const std::wstring wide = Wide(text);
    SIZE extent{};
    if (selected.ok() &&
        ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent) != FALSE) {
      result = Size{extent.cx, extent.cy};
    }
  }
  if (screen != nullptr) ::DeleteDC(screen);
  return result;
}

void GdiCanvas::DrawString(Point topLeft, std::string_view text, const Font& font, Color c) {
  if (dc_ == nullptr || text.empty()) return;
  Selection selected(dc_, MakeFont(font), true);
  if (!selected.ok()) return;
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
  OwnedObject brush(::CreateHatchBrush(index, ToColorRef(Resolve(fore))));
  if (brush.handle == nullptr) return;
  const int oldMode = ::SetBkMode(dc_, OPAQUE);
  const COLORREF oldBack = ::SetBkColor(dc_, ToColorRef(Resolve(back)));
  POINT oldOrigin{};
  ::SetBrushOrgEx(dc_, 0, 0, &oldOrigin);
  const RECT rc = ToRect(r);
  ::FillRect(dc_, &rc, static_cast<HBRUSH>(brush.handle));
  ::SetBrushOrgEx(dc_, oldOrigin.x, oldOrigin.y, nullptr);
  ::SetBkColor(dc_, oldBack);
  ::SetBkMode(dc_, oldMode);
}

void GdiCanvas::FillPattern(const Rect& r, const Image& pattern) {
  if (dc_ == nullptr || r.IsEmpty() || pattern.IsEmpty()) return;
  OwnedObject bitmap(MakeDib(pattern));
  if (bitmap.handle == nullptr) return;
  OwnedObject brush(::CreatePatternBrush(static_cast<HBITMAP>(bitmap.handle)));
  if (brush.handle == nullptr) return;
  POINT oldOrigin{};
  ::SetBrushOrgEx(dc_, 0, 0, &oldOrigin);
  const RECT rc = ToRect(r);
  ::FillRect(dc_, &rc, static_cast<HBRUSH>(brush.handle));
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
  OwnedObject bitmap(MakeDib(image));
  HDC source = ::CreateCompatibleDC(dc_);
  if (bitmap.handle == nullptr || source == nullptr) {
    if (source != nullptr) ::DeleteDC(source);
    return;
  }
  {
    Selection selected(source, bitmap.handle, false);
    ::BitBlt(dc_, topLeft.x, topLeft.y, image.Width(), image.Height(), source, 0, 0, SRCCOPY);
  }
  ::DeleteDC(source);
}

void GdiCanvas::FillRegion(const Region& region, Color c) {
  if (dc_ == nullptr || region.IsEmpty()) return;
  OwnedObject rgn(CreateNativeRegion(region));
  OwnedObject brush(::CreateSolidBrush(ToColorRef(Resolve(c))));
  if (rgn.handle == nullptr || brush.handle == nullptr) return;
  ::FillRgn(dc_, static_cast<HRGN>(rgn.handle), static_cast<HBRUSH>(brush.handle));
}

}  // namespace gfx::win32
