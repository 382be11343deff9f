// Large buffers: zeroed, owned once, whatever memory they come from.
#include "base/LargeBuffer.h"

#include <algorithm>
#include <utility>

#include <gtest/gtest.h>

namespace {

TEST(LargeBuffer, IsZeroedAndOwnedOnceAtEverySize) {
  // Small blocks come from the heap, large ones from a mapping of their own.
  for (size_t size : {size_t{0}, size_t{1}, size_t{4096}, size_t{3} << 20}) {
    base::LargeBuffer buffer(size);
    ASSERT_EQ(buffer.size(), size);
    EXPECT_TRUE(std::all_of(buffer.bytes().begin(), buffer.bytes().end(), [](uint8_t b) { return b == 0; }));
    if (size == 0) continue;
    buffer.data()[size - 1] = 0x5A;

    base::LargeBuffer moved(std::move(buffer));
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(moved.data()[size - 1], 0x5A);

    base::LargeBuffer assigned(16);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.size(), size);
    EXPECT_EQ(assigned.data()[size - 1], 0x5A);

    assigned.Shrink(size + 1);
    EXPECT_EQ(assigned.size(), size) << "Shrink never grows";
    assigned.Shrink(size / 2);
    EXPECT_EQ(assigned.size(), size / 2);
  }
}

}  // namespace
