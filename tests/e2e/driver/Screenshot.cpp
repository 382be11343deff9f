// Screen pictures through ImageMagick's import, window pictures through BitBlt, a BMP writer.
#include "Screenshot.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "Process.h"
#include "base/win32/OwnedHandle.h"

namespace e2e {

namespace {

// Takes pictures in two ways and reads their sizes back. SaveScreenshot has ImageMagick's import
// write a PNG of the whole screen and watches the file until it is complete. CaptureWindow copies
// a window's area of the screen into an Image, which SaveBmp writes as a 24-bit BMP;
// SaveWindowImage joins the two. ReadImageSize needs just the first bytes of either format, and
// ScreenshotFile gives a path in a folder under the build folder.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Reads at most limit bytes; a shorter file gives fewer, and one that cannot be opened gives none.
std::vector<unsigned char> ReadFileBytes(const std::wstring& path, size_t limit) {
  File f(_wfopen(path.c_str(), L"rb"));
  if (!f) return {};
  std::vector<unsigned char> bytes(limit);
  bytes.resize(std::fread(bytes.data(), 1, limit, f.get()));
  return bytes;
}

// Returns -1 when the file's attributes cannot be read, for example before it exists.
long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// A PNG is complete once its last chunk, IEND, has been written.
bool EndsWithPngEnd(const std::wstring& path) {
  File f(_wfopen(path.c_str(), L"rb"));
  // The IEND chunk is 12 bytes long: 4 of length, 4 of type and 4 of checksum, so its name is at
  // tail[4] to tail[7]. In a file shorter than that the seek fails.
  if (!f || std::fseek(f.get(), -12, SEEK_END) != 0) return false;
  unsigned char tail[12] = {};
  if (std::fread(tail, 1, 12, f.get()) != 12) return false;
  return tail[4] == 'I' && tail[5] == 'E' && tail[6] == 'N' && tail[7] == 'D';
}

// PNG stores numbers high byte first: 00 00 03 20 is 800. The bytes are widened before shifting so
// that the top one cannot overflow a signed int.
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

int32_t LittleEndian32(const unsigned char* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24));
}

// Appends the lowest bytes first: 54 in 4 bytes becomes 36 00 00 00 in hex.
void PutLittleEndian(std::vector<unsigned char>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace

void SaveScreenshot(const std::wstring& pngPath, Millis timeout) {
  // An older picture at this path would already look complete and could end the wait below too
  // early.
  DeleteFileW(pngPath.c_str());
  // The Linux program import needs the Linux form of the path, while the file checks here keep
  // using the Windows form.
  std::string target = UnixPathOf(pngPath);
  // Wine starts a Linux program named by its Windows path (Z:\usr\bin\import, or a
  // \\?\unix\ path in a prefix that maps no drive to the root); its arguments reach it as given.
  const std::wstring program = WindowsPathOf("/usr/bin/import");
  std::wstring commandLine = program + L" -window root \"" + Wide(target) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info))
    throw DriverError("cannot start ImageMagick's import for a screenshot: " + LastErrorText());
  // Nothing waits on the process itself (see below).
  base::win32::OwnedHandle thread(info.hThread);
  base::win32::OwnedHandle process(info.hProcess);
  // Wine hands back no handle that follows a Linux program, so watch the file: done
  // when the PNG's last chunk is there and the size holds still.
  long long lastSize = -2;
  WaitUntil(
      [&] {
        long long size = FileSize(pngPath);
        // The size must match that of the previous poll, so at least two polls are needed.
        bool done = size > 0 && size == lastSize && EndsWithPngEnd(pngPath);
        lastSize = size;
        return done;
      },
      timeout, "the screenshot " + Utf8(pngPath),
      [&] { return "file size " + std::to_string(FileSize(pngPath)) + " (is DISPLAY set for the test?)"; });
}

Image CaptureWindow(const Window& window) {
  if (!window.IsVisible()) throw DriverError("cannot capture a window that is not in view: " + window.Describe());
  RECT r = window.ScreenRect();
  Image image;
  image.width = r.right - r.left;
  image.height = r.bottom - r.top;
  if (image.width <= 0 || image.height <= 0) throw DriverError("cannot capture an empty window: " + window.Describe());
  // This is the whole screen's device context, so the window's screen coordinates serve as the
  // source, and whatever covers the window appears in the picture.
  const base::win32::ScreenDc screen(GetDC(nullptr));
  const base::win32::OwnedMemoryDc memory(CreateCompatibleDC(screen.Get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The bitmap owns the memory behind bits, so the pixels must be copied out before it is
  // destroyed.
  const base::win32::OwnedBitmap bitmap(CreateDIBSection(memory.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  bool copied = false;
  if (bitmap) {
    const base::win32::Selection selected(memory.Get(), bitmap.Get());
    // CAPTUREBLT takes in layered windows as well.
    copied = BitBlt(memory.Get(), 0, 0, image.width, image.height, screen.Get(), r.left, r.top, SRCCOPY | CAPTUREBLT) !=
             FALSE;
    // GDI may batch its drawing; the flush makes sure the copy has been done before the pixels are
    // read directly.
    GdiFlush();
    if (copied) {
      auto* source = static_cast<const uint32_t*>(bits);
      // Rows of 32-bit pixels need no padding, so the picture is one run of width * height values.
      image.pixels.assign(source, source + static_cast<size_t>(image.width) * image.height);
      // The top byte carries no colour in this format; clearing it leaves plain 0x00RRGGBB values.
      for (auto& p : image.pixels) p &= 0x00FFFFFF;
    }
  }
  if (!copied) throw DriverError("copying the screen failed for " + window.Describe() + ": " + LastErrorText());
  return image;
}

void SaveBmp(const Image& image, const std::wstring& bmpPath) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3
  // makes 16.
  const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(image.height);
  std::vector<unsigned char> out;
  out.reserve(54 + dataBytes);
  out.push_back('B');
  out.push_back('M');
  // The header fields follow in the fixed order of the format: a file header of 14 bytes and an
  // info header of 40 put the pixels at offset 54.
  PutLittleEndian(out, 54 + dataBytes, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 54, 4);
  PutLittleEndian(out, 40, 4);
  PutLittleEndian(out, static_cast<uint32_t>(image.width), 4);
  PutLittleEndian(out, static_cast<uint32_t>(image.height), 4);  // positive: rows bottom-up
  PutLittleEndian(out, 1, 2);
  PutLittleEndian(out, 24, 2);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, dataBytes, 4);
  PutLittleEndian(out, 2835, 4);  // 72 dpi
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  // The positive height in the header promises the bottom row first, so y runs downwards.
  for (int y = image.height - 1; y >= 0; --y) {
    size_t start = out.size();
    for (int x = 0; x < image.width; ++x) {
      uint32_t p = image.At(x, y);
      // The low byte of a pixel is blue, and BMP wants blue, green, red.
      out.push_back(static_cast<unsigned char>(p));
      out.push_back(static_cast<unsigned char>(p >> 8));
      out.push_back(static_cast<unsigned char>(p >> 16));
    }
    out.resize(start + rowBytes, 0);
  }
  File f(_wfopen(bmpPath.c_str(), L"wb"));
  if (!f || std::fwrite(out.data(), 1, out.size(), f.get()) != out.size())
    throw DriverError("cannot write " + Utf8(bmpPath));
}

void SaveWindowImage(const Window& window, const std::wstring& bmpPath) { SaveBmp(CaptureWindow(window), bmpPath); }

ImageSize ReadImageSize(const std::wstring& path) {
  // 32 bytes are enough for both formats: the PNG size ends at byte 24 and the BMP height at byte
  // 26.
  auto bytes = ReadFileBytes(path, 32);
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 24 && std::equal(kPng, kPng + 8, bytes.begin()) && bytes[12] == 'I' && bytes[13] == 'H')
    return ImageSize{static_cast<int>(BigEndian32(&bytes[16])), static_cast<int>(BigEndian32(&bytes[20]))};
  if (bytes.size() >= 26 && bytes[0] == 'B' && bytes[1] == 'M') {
    int32_t height = LittleEndian32(&bytes[22]);
    // A negative height marks a BMP stored from the top down; only its magnitude is the size.
    return ImageSize{LittleEndian32(&bytes[18]), height < 0 ? -height : height};
  }
  throw DriverError(bytes.empty() ? "cannot read " + Utf8(path) : Utf8(path) + " is neither a PNG nor a BMP file");
}

std::wstring ScreenshotFile(const std::wstring& name) {
  std::wstring folder = BuildFolder() + L"\\e2e-screenshots";
  std::error_code error;
  // A folder that already exists is no error, so repeated calls are fine.
  std::filesystem::create_directories(std::filesystem::path(folder), error);
  if (error) throw DriverError("cannot create the screenshot folder " + Utf8(folder) + ": " + error.message());
  return folder + L"\\" + name;
}

}  // namespace e2e
