// The progress throttle on a clock of the test's own: the pace between draws, the
// urgent change that does not wait, the final state, and a clock that goes back.
#include "base/Throttle.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using base::Throttle;

/// A walk as a long loop runs it: an entry every `stepMs` on the clock, each a change
/// (the ones listed in `urgent` a found threat), then a tick; the final state is taken
/// once the loop is done. Returns the clock at every draw, -1 for the final one.
std::vector<int64_t> DrawsOfWalk(int entries, int64_t stepMs, const std::vector<int>& urgent = {}) {
  Throttle throttle;
  std::vector<int64_t> draws;
  int64_t now = 0;
  for (int entry = 0; entry < entries; ++entry, now += stepMs) {
    bool threat = false;
    for (int u : urgent) threat = threat || u == entry;
    threat ? throttle.ChangedUrgently() : throttle.Changed();
    if (throttle.Due(now) && throttle.TakeChanges()) draws.push_back(now);
  }
  if (throttle.TakeChanges()) draws.push_back(-1);
  return draws;
}

TEST(Throttle, DrawsAFastWalkAtMostOncePerIntervalAndItsFinalStateAtTheEnd) {
  // An entry a millisecond: drawn at the first, then each 30 ms, and the last entry at the end.
  EXPECT_EQ(DrawsOfWalk(100, 1), (std::vector<int64_t>{0, 30, 60, 90, -1}));
  // An entry each 7 ms: the first tick at least 30 ms after the last draw.
  EXPECT_EQ(DrawsOfWalk(10, 7), (std::vector<int64_t>{0, 35, -1}));
  // A slow walk draws every entry, and its last tick leaves nothing for the end.
  EXPECT_EQ(DrawsOfWalk(4, 40), (std::vector<int64_t>{0, 40, 80, 120}));
  EXPECT_EQ(DrawsOfWalk(1, 1), (std::vector<int64_t>{0}));
  EXPECT_EQ(DrawsOfWalk(0, 1), (std::vector<int64_t>{}));
}

TEST(Throttle, AFoundThreatIsDrawnAtOnceAndThePaceGoesOnFromIt) {
  // Threats at 12 ms and 13 ms: each drawn at its own tick; the next paced draw comes
  // 30 ms after the last of them.
  EXPECT_EQ(DrawsOfWalk(60, 1, {12, 13}), (std::vector<int64_t>{0, 12, 13, 43, -1}));
  // A threat as the last entry is drawn at its tick, nothing is left for the end.
  EXPECT_EQ(DrawsOfWalk(20, 1, {19}), (std::vector<int64_t>{0, 19}));
}

TEST(Throttle, TicksAreDueByTheClockWhetherAnythingChangedOrNot) {
  // The window's events run at the pace even while nothing is to be drawn.
  struct Step {
    const char* what;
    int64_t now;
    bool due;
    bool changes;  ///< TakeChanges right after the tick
  };
  Throttle throttle;
  const Step steps[] = {
      {"the first tick", 1000, true, false},     {"29 ms later", 1029, false, false},
      {"30 ms later", 1030, true, false},        {"the same moment", 1030, false, false},
      {"the clock went back", 900, true, false}, {"paced from there", 929, false, false},
      {"and due after it", 930, true, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(throttle.Due(step.now), step.due);
    EXPECT_EQ(throttle.TakeChanges(), step.changes);
  }
}

TEST(Throttle, ChangesWaitForTheNextDueTickOrTheEndAndAreTakenOnce) {
  Throttle throttle;
  ASSERT_TRUE(throttle.Due(0));
  throttle.Changed();
  EXPECT_FALSE(throttle.Due(10));
  // The end takes what waits, once.
  EXPECT_TRUE(throttle.TakeChanges());
  EXPECT_FALSE(throttle.TakeChanges());
  // An urgent change is due once; the tick after it is paced again.
  throttle.ChangedUrgently();
  EXPECT_TRUE(throttle.Due(11));
  EXPECT_TRUE(throttle.TakeChanges());
  EXPECT_FALSE(throttle.Due(12));
  // Reset: a new walk draws its first entry at once, and forgets what the last one left.
  throttle.Changed();
  throttle.Reset();
  EXPECT_FALSE(throttle.TakeChanges());
  EXPECT_TRUE(throttle.Due(13));
}

TEST(Throttle, KeepsTheIntervalItWasGiven) {
  Throttle throttle(100);
  ASSERT_TRUE(throttle.Due(0));
  EXPECT_FALSE(throttle.Due(99));
  EXPECT_TRUE(throttle.Due(100));
}

}  // namespace
