// The formats of the scan panel's live labels.
#include "app/panels/ScanPanelTexts.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(ScanPanelTextsTest, CountLabels) {
  EXPECT_EQ(CountsText(120, 7), "120 [ 7 ]");
  EXPECT_EQ(CountsText(0, 0), "0 [ 0 ]");
  EXPECT_EQ(ThreatCountText(3), "3 病毒");
}

}  // namespace
}  // namespace app
