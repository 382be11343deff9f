// Jet text decoding.
#include "firewall/jet/JetText.h"

#include <string_view>

#include "base/Text.h"

namespace jet {
namespace {

// Decodes stored text into UTF-8. DecodeText picks the route by file version: Jet 4 bytes go
// through Jet4Text, which feeds 16-bit units to a Utf8Writer, while Jet 3 bytes are converted by
// code page. AppendUtf8 does the encoding for both the writer and the Windows-1252 route. This
// table covers bytes 80 to 9F, where that code page differs from Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Picks the sequence length by range: U+20AC takes three bytes, E2 82 AC. It does not test for
// surrogates; Utf8Writer replaces lone ones before calling.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 units to UTF-8 as they come: pairs joined, lone surrogates replaced.
class Utf8Writer {
 public:
  explicit Utf8Writer(size_t expected) { out_.reserve(expected); }
  void Unit(char16_t unit) {
    if (high_ != 0) {
      if (unit >= 0xDC00 && unit < 0xE000) {
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200, which is
        // U+1F600.
        AppendUtf8(out_, 0x10000 + ((char32_t{high_} - 0xD800) << 10) + (char32_t{unit} - 0xDC00));
        high_ = 0;
        return;
      }
      // Only the stranded high half is replaced here. The current unit is still handled below, and
      // may itself be a new high half.
      AppendUtf8(out_, 0xFFFD);
      high_ = 0;
    }
    if (unit < 0x80) {
      out_ += static_cast<char>(unit);
    } else if (unit >= 0xD800 && unit < 0xDC00) {
      high_ = unit;
    } else if (unit >= 0xDC00 && unit < 0xE000) {
      AppendUtf8(out_, 0xFFFD);
    } else {
      AppendUtf8(out_, unit);
    }
  }
  // Call once, after the last unit: it settles a high half still waiting for its partner and moves
  // the text out.
  std::string Finish() {
    if (high_ != 0) AppendUtf8(out_, 0xFFFD);
    return std::move(out_);
  }

 private:
  std::string out_;
  char16_t high_ = 0;
};

std::string Jet4Text(std::span<const uint8_t> bytes) {
  Utf8Writer writer(bytes.size());
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    bool compressed = true;
    size_t i = 2;
    while (i < bytes.size()) {
      // Tested before the mode, because the same byte switches in both directions. FF FE 41 00 2D
      // 4E gives "A", a switch, then U+4E2D.
      if (bytes[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        writer.Unit(bytes[i]);
        ++i;
      } else if (i + 1 < bytes.size()) {
        writer.Unit(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
        i += 2;
      } else {
        break;
      }
    }
    return writer.Finish();
  }
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) writer.Unit(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  return writer.Finish();
}

}  // namespace

std::string Cp1252ToUtf8(std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (uint8_t byte : bytes) {
    // Outside the table's range a byte is its own code point: 80 becomes U+20AC, while E9 stays
    // U+00E9 and is written as C3 A9.
    AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t{byte});
  }
  return out;
}

std::string DecodeText(const JetHeader& header, std::span<const uint8_t> bytes) {
  // Jet 4 text does not depend on the code page, so the version is settled first.
  if (header.version == Version::Jet4) return Jet4Text(bytes);
  if (header.codePage == 936) {
    return base::text::Cp936ToUtf8Lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  return Cp1252ToUtf8(bytes);
}

}  // namespace jet
