// The pictures drawn in code: the two shields tell protection on from protection off
// at a glance, and leave their corners to what lies behind them.
#include "views/Artwork.h"

#include <gtest/gtest.h>

namespace views {
namespace {

bool Reddish(gfx::Color c) { return gfx::RedOf(c) > gfx::BlueOf(c) + 60 && gfx::RedOf(c) > gfx::GreenOf(c) + 40; }
bool Bluish(gfx::Color c) { return gfx::BlueOf(c) > gfx::RedOf(c) + 60; }

TEST(ArtworkTest, TheWarningShieldIsRedWithAWhiteMarkAndTheEmblemBlue) {
  for (int size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    const gfx::Image warning = art::WarningEmblem(size);
    const gfx::Image emblem = art::Emblem(size);
    ASSERT_EQ(warning.Width(), size);
    ASSERT_EQ(warning.Height(), size);
    EXPECT_EQ(warning.At(0, 0), art::kTransparent);
    EXPECT_EQ(warning.At(size - 1, size - 1), art::kTransparent);
    // The exclamation mark's bar stands on the centre line, its dot below a gap.
    EXPECT_EQ(warning.At(size / 2, size * 2 / 5), gfx::colors::White);
    EXPECT_EQ(warning.At(size / 2, size * 69 / 100), gfx::colors::White);
    EXPECT_TRUE(Reddish(warning.At(size / 2, size * 62 / 100)));
    EXPECT_TRUE(Reddish(warning.At(size / 4, size * 2 / 5)));
    EXPECT_TRUE(Bluish(emblem.At(size / 4, size * 2 / 5)));
    EXPECT_FALSE(art::WarningEmblemIcon(size).IsEmpty());
  }
}

}  // namespace
}  // namespace views
