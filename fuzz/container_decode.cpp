// Any bytes as a quarantine container: the decoder must fail cleanly or decode,
// and whatever it decodes must encode back to a container that decodes to the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "quarantine/engine/ClsHuffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarantine::ClsHuffman huffman;
  std::vector<uint8_t> buffer(data, data + size);
  if (!huffman.DecodeByte(buffer, buffer.size()).ok()) return 0;
  const std::vector<uint8_t> content = buffer;
  huffman.EncodeByte(buffer, buffer.size());
  if (!huffman.DecodeByte(buffer, buffer.size()).ok() || buffer != content) std::abort();
  return 0;
}
