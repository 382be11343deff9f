// The harmless Kestrix test files: plain text that says what it is, listed in the
// demo signature database so that a scan shows a detection without real malware.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace scanner {

struct TestFile {
  std::string_view fileName;
  std::string_view threatName;  ///< the name the demo database lists it under
  std::vector<uint8_t> content;
};

/// The test files, always the same bytes (their fingerprints are in the demo database).
/// Each is longer than the 23,000 bytes a fingerprint samples, so that no short or
/// empty file shares its fingerprint.
std::vector<TestFile> KestrixTestFiles();

}  // namespace scanner
