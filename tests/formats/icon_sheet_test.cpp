// Draws every shipped icon through the game's own loader, side by side at 4× size, into
// icon-sheet.png in the build directory: docs/icons.png is a copy of it.
#include <gtest/gtest.h>

#include "formats/icon_loader.h"
#include "platform/png_writer.h"
#include "runtime/screen.h"
#include "tests/support/headless_pc.h"

using namespace zarvoni;
using zarvoni::testing::PcTest;

namespace {
class IconSheet : public PcTest {};

// The files in the order of the picture slots.
const char* const kSlotFiles[] = {"o10", "ov3", "ov7", "ov5", "ov6", "ov2", "ov4", "o11", "ov9",
                                  "ov8", "ov1", "o12", "o13", "o15", "o14", "o16", "o17"};
// How many columns of each icon the game keeps (the captured width of its slot).
constexpr int kSlotWidths[] = {32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 30, 31, 30, 29, 28, 27};
}  // namespace

TEST_F(IconSheet, EveryShippedIconDrawsAndTheSheetIsWritten) {
    setScreenMode(ScreenMode::graphics640x480);
    for (int slot = 0; slot < 17; ++slot) {
        std::int16_t status = 99;
        loadIconImage(zarvoni::testing::binDir() + "/ZARVONI." + kSlotFiles[slot],
                      static_cast<std::int16_t>((slot % 9) * 36), static_cast<std::int16_t>((slot / 9) * 36), status);
        ASSERT_EQ(status, 0) << kSlotFiles[slot];
    }
    constexpr int scale = 4, cell = 36 * scale, columns = 9, rows = 2;
    const int width = columns * cell + 8, height = rows * cell + 8;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3, 64);
    for (int slot = 0; slot < 17; ++slot) {
        int sx = (slot % 9) * 36, sy = (slot / 9) * 36;
        int ox = 8 + (slot % 9) * cell, oy = 8 + (slot / 9) * cell;
        for (int y = 0; y < 32 * scale; ++y)
            for (int x = 0; x < 32 * scale; ++x) {
                int px = x / scale;
                Rgb6 c = machine.shownColour(machine.pixel(sx + px, sy + y / scale));
                std::uint8_t* p = &rgb[(static_cast<std::size_t>(oy + y) * width + ox + x) * 3];
                bool dropped = px >= kSlotWidths[slot];  // columns the game never shows: dimmed
                p[0] = static_cast<std::uint8_t>(dacTo8(c.r) / (dropped ? 3 : 1));
                p[1] = static_cast<std::uint8_t>(dacTo8(c.g) / (dropped ? 3 : 1));
                p[2] = static_cast<std::uint8_t>(dacTo8(c.b) / (dropped ? 3 : 1));
            }
    }
    EXPECT_EQ(writePng(zarvoni::testing::binDir() + "/../icon-sheet.png", rgb, width, height), "");
}
