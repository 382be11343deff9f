// The digests of the Linux build beside coreutils' md5sum, sha1sum and sha256sum on
// the same files.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../ContractTarget.h"
#include "platform/Digests.h"

namespace platform::contract {
namespace {

// The first word of what `command` prints.
std::string FirstWordOf(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char buffer[256] = {};
  const size_t got = std::fread(buffer, 1, sizeof buffer - 1, pipe);
  ::pclose(pipe);
  std::string text(buffer, got);
  return text.substr(0, text.find(' '));
}

TEST(DigestsPosixTest, AgreeWithCoreutilsOnRandomFiles) {
  const std::unique_ptr<Target> target = MakeNativeTarget();
  std::mt19937 random(20240611);
  struct Tool {
    platform::DigestKind kind;
    const char* program;
  };
  const Tool tools[] = {{platform::DigestKind::Md5, "md5sum"},
                        {platform::DigestKind::Sha1, "sha1sum"},
                        {platform::DigestKind::Sha256, "sha256sum"}};
  for (size_t size : {0u, 1u, 55u, 56u, 64u, 4097u, (1u << 20) + 3}) {
    std::vector<uint8_t> content(size);
    for (uint8_t& byte : content) byte = static_cast<uint8_t>(random());
    const std::string name = "file-" + std::to_string(size);
    const std::string path = target->Root() + "/" + name;
    ASSERT_EQ(ErrorOf(target->platform().files().WriteAllAtomic(path, content)), 0);
    for (const Tool& tool : tools) {
      auto ours = platform::DigestOf(tool.kind, content);
      ASSERT_TRUE(ours.ok());
      EXPECT_EQ(platform::ToHex(*ours), FirstWordOf(std::string(tool.program) + " '" + path + "'"))
          << tool.program << " of " << size << " bytes";
    }
  }
}

}  // namespace
}  // namespace platform::contract
