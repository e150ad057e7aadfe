// The band's rows shifted a block at a time end as one memmove of the whole
// band and a fill of the uncovered strip would leave them, for shifts up
// and down, by one row, by more than the band and by nothing, in blocks of
// any size; at every step the rows reported shifted hold the shifted
// picture and the others the old one.

#include <gtest/gtest.h>

#include <vector>

#include "app/store/BandShift.h"

namespace {

using kestrova::app::BandShift;

constexpr int kW = 3, kH = 11;
constexpr uint32_t kFill = 0xFF2B2B2B;

uint32_t rowColour(int row) { return 0xFF000000u | static_cast<uint32_t>(row + 1) * 0x010203u; }

platform::BitmapDataRef rows() {
  auto band = platform::BitmapData::create(kW, kH, true);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) band->setPixel32(x, y, rowColour(y));
  return band;
}

// What row y holds after the whole shift by d.
uint32_t expected(int y, int d, bool fill) {
  const int from = y - d;
  if (from >= 0 && from < kH) return rowColour(from);
  return fill ? kFill : rowColour(y);
}

struct Case {
  int d;
  int block;
  bool fill;
};

class BandShiftTest : public ::testing::TestWithParam<Case> {};

TEST_P(BandShiftTest, EndsAsOneCopyAndEveryStepShowsOldAndNewRows) {
  const Case c = GetParam();
  auto band = rows();
  BandShift shift(band, c.d, kFill, c.fill);
  int steps = 0;
  while (!shift.done() && steps < 100) {
    shift.step(c.block);
    ++steps;
    for (int y = 0; y < kH; ++y) {
      const bool shifted = y >= shift.newBegin() && y < shift.newEnd();
      const uint32_t want = shifted ? expected(y, c.d, c.fill) : rowColour(y);
      ASSERT_EQ(band->getPixel32(1, y), want) << "d " << c.d << " block " << c.block << " step " << steps << " row " << y;
    }
  }
  EXPECT_TRUE(shift.done());
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) EXPECT_EQ(band->getPixel32(x, y), expected(y, c.d, c.fill)) << c.d << " " << y;
}

INSTANTIATE_TEST_SUITE_P(Shifts, BandShiftTest,
                         ::testing::Values(Case{3, 1, true}, Case{3, 4, true}, Case{3, 100, true}, Case{-3, 1, true},
                                           Case{-3, 4, true}, Case{-3, 100, true}, Case{1, 2, false},
                                           Case{-1, 2, false}, Case{kH, 3, true}, Case{-(kH + 4), 3, true},
                                           Case{0, 1, true}, Case{5, 3, false}));

TEST(BandShiftFinish, FinishCompletesWhatIsLeft) {
  auto band = rows();
  BandShift shift(band, -2, kFill, true);
  shift.step(3);
  EXPECT_FALSE(shift.done());
  shift.finish();
  EXPECT_TRUE(shift.done());
  for (int y = 0; y < kH; ++y) EXPECT_EQ(band->getPixel32(0, y), expected(y, -2, true));
}

}  // namespace
