// Any bytes as an executable file: finding its version resource and querying it must
// stay within the bytes, and a block found is never larger than the file.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/PeVersionReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  auto block = platform::pe::ExtractVersionBlock(file);
  if (!block) return 0;
  if (block->size() > size || block->size() > platform::pe::kMaxVersionBlock) std::abort();
  auto resource = platform::pe::VersionResourceFromBlock(*block);
  for (const uint32_t pair : resource->Translations()) {
    char table[9];
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 8; ++i) table[i] = kHex[(pair >> (28 - 4 * i)) & 0xF];
    table[8] = '\0';
    for (std::string_view key : {"CompanyName", "FileDescription", "Comments", "SpecialBuild"}) {
      if (auto value = resource->StringValue(table, key); value && value->size() > block->size() * 2) std::abort();
    }
  }
  (void)platform::pe::QueryVersionValue(*block, "\\");
  return 0;
}
