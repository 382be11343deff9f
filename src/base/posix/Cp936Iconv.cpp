// Code page 936 conversion through iconv.
#include <iconv.h>
#include <cerrno>

#include "base/Text.h"

namespace base::text {
namespace {

// One converter per direction for the whole run: opening iconv costs far more
// than a conversion, and the program converts on one thread only.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of `in`. On an invalid or unconvertible sequence: returns false,
  // unless `replacement` is given, in which case that one input byte is skipped
  // and the replacement appended.
  bool Run(std::string_view in, std::string& out, std::string_view replacement) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    out.clear();
    out.reserve(in.size() * 2 + 4);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
      char* dst = buffer;
      size_t dstLeft = sizeof buffer;
      const size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1)) continue;
      if (errno == E2BIG) continue;
      if (replacement.empty()) return false;
      // EILSEQ, or EINVAL for a sequence cut short at the end.
      out.append(replacement);
      ++src;
      --srcLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
  }

 private:
  iconv_t cd_;
};

Converter& ToCp936() {
  static Converter converter("CP936", "UTF-8");
  return converter;
}

Converter& FromCp936() {
  static Converter converter("UTF-8", "CP936");
  return converter;
}

bool IsAscii(std::string_view text) {
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

}  // namespace

Expected<std::string> Utf8ToCp936(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  if (!IsValidUtf8(utf8)) return Error::Custom("Text", "invalid UTF-8 text");
  std::string out;
  if (!ToCp936().Run(utf8, out, {})) {
    return Error::Custom("Text", "the text holds a character that code page 936 cannot hold");
  }
  return out;
}

Expected<std::string> Cp936ToUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  std::string out;
  if (!FromCp936().Run(bytes, out, {})) {
    return Error::Custom("Text", "the bytes are not valid code page 936 text");
  }
  return out;
}

std::string Cp936ToUtf8Lossy(std::string_view bytes) {
  if (IsAscii(bytes)) return std::string(bytes);
  std::string out;
  FromCp936().Run(bytes, out, "\xEF\xBF\xBD");
  return out;
}

}  // namespace base::text
