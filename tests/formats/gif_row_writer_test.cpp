// The decoder's three row writers and its horizontal resampler.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/formats/gif_screen.h"

namespace zarvoni::testing {
namespace {

struct RowCase {
    int gifMode;
    int firstIndex, x, y, count;
};

class RowWriter : public GifTest, public ::testing::WithParamInterface<RowCase> {};

// Only the pixels of the row land on the screen; their neighbours in shared bytes stay.
TEST_P(RowWriter, WritesExactlyItsPixels) {
    const RowCase& c = GetParam();
    const GifScreenLayout& layout = gifScreenMode[static_cast<std::size_t>(c.gifMode)];
    prepareScreen(c.gifMode);
    selectRowWriter(layout.layout);
    setBytesPerLine(static_cast<std::int16_t>(layout.bytesPerLine));
    std::vector<std::uint16_t> row(40);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = static_cast<std::uint16_t>(0x3F0 + 17 * i);
    writePixelRow(static_cast<std::int16_t>(c.firstIndex), row, static_cast<std::int16_t>(c.x),
                  static_cast<std::int16_t>(c.y), static_cast<std::int16_t>(c.count));
    EXPECT_TRUE(screenMatches(machine, c.gifMode, [&](int x, int y) {
        if (y != c.y || x < c.x || x >= c.x + c.count) return -1;
        return static_cast<int>(row[static_cast<std::size_t>(c.firstIndex + x - c.x)]);
    }));
    EXPECT_EQ(machine.mapMask(), 0x0F);
    EXPECT_EQ(machine.bitMask(), 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowWriter,
                         ::testing::Values(RowCase{2, 0, 3, 5, 10},    // leading and trailing partial bytes
                                           RowCase{2, 1, 8, 0, 16},    // whole bytes only
                                           RowCase{2, 0, 5, 9, 2},     // inside one byte
                                           RowCase{2, 4, 6, 479, 20},  // partial, whole, partial
                                           RowCase{2, 0, 632, 7, 8},   // the last byte of a line
                                           RowCase{2, 0, 10, 10, 0},   // nothing
                                           RowCase{3, 2, 1, 199, 31}, RowCase{4, 0, 601, 349, 39},
                                           RowCase{1, 0, 3, 5, 9},  // starts on plane 3
                                           RowCase{1, 3, 0, 479, 4}, RowCase{1, 0, 358, 0, 2},
                                           RowCase{1, 5, 101, 17, 1}, RowCase{0, 0, 5, 7, 3},
                                           RowCase{0, 7, 300, 199, 20}),
                         [](const auto& info) {
                             const RowCase& c = info.param;
                             return "Mode" + std::to_string(c.gifMode) + "From" + std::to_string(c.firstIndex) + "At" +
                                    std::to_string(c.x) + "x" + std::to_string(c.y) + "Count" + std::to_string(c.count);
                         });

TEST_F(GifTest, RowWriterWritesNoPixelTheRowDoesNotHold) {
    prepareScreen(2);
    selectRowWriter(RowLayout::planar16);
    setBytesPerLine(80);
    const std::vector<std::uint16_t> row = {1, 2, 3, 4, 5};
    writePixelRow(2, row, 20, 4, 100);
    writePixelRow(5, row, 40, 4, 10);
    writePixelRow(-1, row, 60, 4, 10);
    EXPECT_TRUE(screenMatches(machine, 2, [](int x, int y) { return y == 4 && x >= 20 && x < 23 ? x - 17 : -1; }));
}

struct ResampleCase {
    std::uint16_t step;
    int sourceCount;
    std::vector<std::uint16_t> expected;
};

class Resample : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(Resample, PicksTheNearestSourcePixelToTheLeft) {
    std::vector<std::uint16_t> source(10);
    std::iota(source.begin(), source.end(), std::uint16_t{0x100});
    std::vector<std::uint16_t> target(12, 0xEEEE);
    const int n = resampleRow(source, target, GetParam().sourceCount, GetParam().step);
    EXPECT_EQ(std::vector<std::uint16_t>(target.begin(), target.begin() + n), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Steps, Resample,
                         ::testing::Values(ResampleCase{256, 4, {0, 1, 2, 3}},                    // 1:1, low bytes only
                                           ResampleCase{128, 5, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}},  // doubled
                                           ResampleCase{384, 10, {0, 1, 3, 4, 6, 7, 9}},  // 1.5 source pixels a step
                                           ResampleCase{512, 10, {0, 2, 4, 6, 8}},        // halved
                                           ResampleCase{
                                               64, 10, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}},  // the target is full
                                           ResampleCase{300, 0, {}}),
                         [](const auto& info) {
                             return "Step" + std::to_string(info.param.step) + "Of" +
                                    std::to_string(info.param.sourceCount);
                         });

}  // namespace
}  // namespace zarvoni::testing
