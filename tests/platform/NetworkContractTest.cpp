// The network contract against the fake and the native implementation: this program's
// loopback connections in the table, its count and the listing; and the listing's form.
#include <gtest/gtest.h>

#include <algorithm>

#include "NetworkTarget.h"
#include "platform/fake/FakePlatform.h"

namespace platform::contract {
namespace {

class FakeNetworkTarget final : public NetworkTarget {
 public:
  FakeNetworkTarget() { platform_.fakeProcesses().SetCurrentProcessId(4321); }
  Platform& platform() override { return platform_; }
  LoopbackPair OpenLoopbackPair() override {
    const IpAddress loopback = IpAddress::V4(127, 0, 0, 1);
    platform_.fakeNetwork().AddRow(TcpRow{TcpState::Listen, loopback, 5000, IpAddress::V4(0, 0, 0, 0), 0, 4321});
    platform_.fakeNetwork().AddRow(TcpRow{TcpState::Established, loopback, 5001, loopback, 5000, 4321});
    platform_.fakeNetwork().AddRow(TcpRow{TcpState::Established, loopback, 5000, loopback, 5001, 4321});
    return {5000, 5001};
  }
  uint32_t OwnerOfOurs() override { return 4321; }
  bool ListingShowsOurs() override { return true; }

 private:
  fake::FakePlatform platform_;
};

class NetworkContractTest : public ::testing::TestWithParam<NetworkTargetFactory> {
 protected:
  void SetUp() override { target_ = GetParam().make(); }
  std::unique_ptr<NetworkTarget> target_;
};

const TcpRow* FindRow(const std::vector<TcpRow>& rows, uint16_t localPort, TcpState state) {
  const auto found = std::find_if(rows.begin(), rows.end(), [&](const TcpRow& r) {
    return r.localAddress == IpAddress::V4(127, 0, 0, 1) && r.localPort == localPort && r.state == state;
  });
  return found == rows.end() ? nullptr : &*found;
}

TEST_P(NetworkContractTest, ThisProgramsLoopbackConnectionsAreInTheTable) {
  const LoopbackPair pair = target_->OpenLoopbackPair();
  ASSERT_NE(pair.listeningPort, 0);
  auto rows = target_->platform().network().TcpTable();
  ASSERT_TRUE(rows.ok());
  const TcpRow* listening = FindRow(*rows, pair.listeningPort, TcpState::Listen);
  ASSERT_NE(listening, nullptr);
  EXPECT_EQ(listening->ownerId, target_->OwnerOfOurs());
  const TcpRow* client = FindRow(*rows, pair.clientPort, TcpState::Established);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->remoteAddress, IpAddress::V4(127, 0, 0, 1));
  EXPECT_EQ(client->remotePort, pair.listeningPort);
  EXPECT_EQ(client->ownerId, target_->OwnerOfOurs());
  EXPECT_NE(FindRow(*rows, pair.listeningPort, TcpState::Established), nullptr);
  auto count = target_->platform().network().CountTcpRows();
  ASSERT_TRUE(count.ok());
  EXPECT_GE(*count, 3u);
}

TEST_P(NetworkContractTest, TheListingNamesTheConnectionsWithTheirOwner) {
  const LoopbackPair pair = target_->OpenLoopbackPair();
  ASSERT_NE(pair.listeningPort, 0);
  auto listing = target_->platform().network().ConnectionListing(1 << 20, 30000);
  ASSERT_TRUE(listing.ok());
  EXPECT_FALSE(listing->timedOut);
  if (!target_->ListingShowsOurs()) return;
  const std::string expected = "127.0.0.1:" + std::to_string(pair.clientPort);
  const size_t at = listing->bytes.find(expected);
  ASSERT_NE(at, std::string::npos) << listing->bytes;
  const std::string line = listing->bytes.substr(at, listing->bytes.find("\r\n", at) - at);
  EXPECT_NE(line.find("ESTABLISHED"), std::string::npos) << line;
  EXPECT_NE(line.find(" " + std::to_string(target_->OwnerOfOurs())), std::string::npos) << line;
}

TEST_P(NetworkContractTest, TheListingKeepsOnlyTheBytesAskedFor) {
  (void)target_->OpenLoopbackPair();
  auto listing = target_->platform().network().ConnectionListing(20, 30000);
  ASSERT_TRUE(listing.ok());
  EXPECT_LE(listing->bytes.size(), 20u);
  if (target_->ListingShowsOurs()) {
    EXPECT_TRUE(listing->cut);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, NetworkContractTest,
    ::testing::Values(NetworkTargetFactory{"Fake",
                                           [] { return std::unique_ptr<NetworkTarget>(new FakeNetworkTarget); }},
                      NetworkTargetFactory{"Native", [] { return MakeNativeNetworkTarget(); }}),
    [](const ::testing::TestParamInfo<NetworkTargetFactory>& param) { return param.param.name; });

TEST(FakeNetworkTest, DeletingTakesOutTheRowAndRecordsIt) {
  fake::FakeNetwork network;
  const TcpRow row{TcpState::Established, IpAddress::V4(10, 0, 0, 1), 1025, IpAddress::V4(10, 0, 0, 2), 80, 7};
  network.SetRows({row});
  TcpRow asked = row;
  asked.state = TcpState::DeleteTcb;
  EXPECT_TRUE(network.DeleteTcpRow(asked).ok());
  EXPECT_EQ(network.deleted, std::vector<TcpRow>{row});
  EXPECT_EQ(*network.CountTcpRows(), 0u);
  EXPECT_FALSE(network.DeleteTcpRow(asked).ok());
  network.SetListing("scripted");
  EXPECT_EQ(network.ConnectionListing(100, 1)->bytes, "scripted");
}

TEST(ConnectionListingTest, RowsAreWrittenInTheWindowsListingsColumns) {
  const std::vector<TcpRow> rows{
      TcpRow{TcpState::Listen, IpAddress::V4(0, 0, 0, 0), 135, IpAddress::V4(0, 0, 0, 0), 0, 904},
      TcpRow{TcpState::TimeWait, IpAddress::V4(192, 168, 0, 2), 1034, IpAddress::V4(10, 1, 2, 3), 80, 0},
      TcpRow{TcpState::Established, IpAddress{true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}, 445,
             IpAddress{true, {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x12, 0, 0, 0, 0, 0xab, 0xcd}}, 50110, 4}};
  EXPECT_EQ(RenderConnectionListing(rows),
            "\r\nActive Connections\r\n\r\n"
            "  Proto  Local Address          Foreign Address        State           PID\r\n"
            "  TCP    0.0.0.0:135            0.0.0.0:0              LISTENING       904\r\n"
            "  TCP    192.168.0.2:1034       10.1.2.3:80            TIME_WAIT       0\r\n"
            "  TCP    [::1]:445              [fe80::12:0:0:abcd]:50110 ESTABLISHED     4\r\n");
  EXPECT_EQ(AddressText(IpAddress{true, {}}), "::");
  EXPECT_EQ(AddressText(IpAddress{true, {0, 1, 0, 0, 0, 0, 0, 2, 0, 3, 0, 0, 0, 0, 0, 4}}), "1::2:3:0:0:4");
}

}  // namespace
}  // namespace platform::contract
