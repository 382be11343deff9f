// The threat response with a hash store: a running program's file listed by its
// digest is dealt with as one listed by fingerprint, under the entry's name.
#include <gtest/gtest.h>

#include "ProtectionFixture.h"
#include "signatures/engine/HashStore.h"
#include "signatures/engine/HashStoreFile.h"

namespace protection::testing {
namespace {

// Checks that the response treats a running program listed by digest like one listed by
// fingerprint. ListByHash turns a program's bytes into an entry, rebuilds the store and attaches
// it to the response, after which CheckRunningFile is called with a path and a process id. The
// outcome is read from the id, the processes, the files and what the host was told.
class HashResponseTest : public ProtectionFixture {
 protected:
  void ListByHash(unsigned seed, std::optional<uint64_t> size, const std::string& name) {
    const std::string bytes = ProgramBytes(seed);
    const auto digest =
        *platform::DigestOf(platform::DigestKind::Sha256,
                            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    // Entries pile up over calls, and the whole list is encoded again each time, so the store
    // holds the earlier entries as well.
    entries_.push_back({digest, size, name});
    ASSERT_TRUE(hashes_.Adopt(signatures::ViewOfBytes(signatures::EncodeHashStore(entries_).value())).ok());
    response.UseHashes(&hashes_);
  }

  std::vector<signatures::HashEntry> entries_;
  signatures::HashStore hashes_;
};

TEST_F(HashResponseTest, AProgramListedByHashIsEndedAndQuarantinedUnderTheEntrysName) {
  ListByHash(kEvil, ProgramBytes(kEvil).size(), "Hash.Kx.Test");
  AddProgram("C:\\Temp\\tool.exe", kEvil);
  uint32_t id = processes().Start("C:\\Temp\\tool.exe");
  const uint32_t started = id;
  // The id is passed by reference and becomes 0 once the process has been ended, so the original
  // is kept in started for the check that follows.
  EXPECT_TRUE(response.CheckRunningFile("C:\\Temp\\tool.exe", id));
  EXPECT_EQ(id, 0u);
  EXPECT_FALSE(processes().IsRunning(started));
  EXPECT_FALSE(Exists("C:\\Temp\\tool.exe"));
  EXPECT_EQ(QuarantineItems(), std::vector<std::string>{"tool.exe.exe.zeq"});
  ASSERT_EQ(host.handled.size(), 1u);
  EXPECT_EQ(host.handled[0].threatName, "Hash.Kx.Test");
  EXPECT_EQ(host.handled[0].action, FileAction::Quarantined);
  EXPECT_EQ(host.events, (std::vector<std::string>{"found C:\\Temp\\tool.exe", "deleted C:\\Temp\\tool.exe", "alert"}));
}

TEST_F(HashResponseTest, OtherBytesOtherSizesAndLinksAreNotMatchesByHash) {
  // The digest is right but the size is one too large, so this entry must not match.
  ListByHash(kEvil, ProgramBytes(kEvil).size() + 1, "Wrong.Size");
  // Any size is accepted here, but the digest belongs to another program.
  ListByHash(kEvil + 1, std::nullopt, "Other.Bytes");
  AddProgram("C:\\Temp\\tool.exe", kEvil);
  ASSERT_TRUE(files().AddLink("C:\\Temp\\link.exe", "C:\\Temp\\tool.exe").ok());
  ListByHash(kEvil, std::nullopt, "Any.Size");
  // By any size it is listed; through a link it is never read.
  uint32_t id = 4321;
  EXPECT_FALSE(response.CheckRunningFile("C:\\Temp\\link.exe", id));
  EXPECT_TRUE(host.handled.empty());

  // Removes Any.Size, the last entry added and the only one that fits, so just the two mismatches
  // remain. The response already points to this store and sees the new content without being
  // attached again.
  entries_.pop_back();
  ASSERT_TRUE(hashes_.Adopt(signatures::ViewOfBytes(signatures::EncodeHashStore(entries_).value())).ok());
  EXPECT_FALSE(response.CheckRunningFile("C:\\Temp\\tool.exe", id));
  // No match leaves the caller's id as it was.
  EXPECT_EQ(id, 4321u);
  EXPECT_TRUE(Exists("C:\\Temp\\tool.exe"));
  EXPECT_TRUE(host.handled.empty());
}

}  // namespace
}  // namespace protection::testing
