#include "runtime/keys.h"
#include "ui/help.h"

#include <gtest/gtest.h>

#include "platform/cp737.h"
#include "platform/png_writer.h"
#include "tests/ui/ui_fixture.h"

namespace zarvoni::testing {
namespace {

using namespace literals;

using Help = UiTest;

// The shaded desktop the menus stand on.
void drawDesktop() {
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            std::uint32_t at = Pc::kTextBase + static_cast<std::uint32_t>(((row - 1) * 80 + column - 1) * 2);
            pc().poke(at, 0xB0);
            pc().poke(at + 1, 0x71);
        }
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines(1);
    for (char ch : text) {
        if (ch == '|') lines.emplace_back();
        else lines.back() += ch;
    }
    return lines;
}

TEST_F(Help, TextHasItsSeventeenRowsAsStored) {
    auto lines = splitLines(helpText());
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(lines[0], "Zarvoni V5.0");
    EXPECT_EQ(lines[1], "");
    // Row 6: the Greek capital Iota (byte 136) as the key name.
    EXPECT_EQ(lines[3].substr(0, 18), "Τα κουμπιά είναι Ι"_cp);
    EXPECT_EQ(static_cast<unsigned char>(lines[3][17]), 136);
    EXPECT_NE(lines[6].find(" I O P "), std::string::npos);
    EXPECT_EQ(lines[9], "και τους γυρνάς. Με F2 αλλάζεις το αν θα έχει ήχο ή όχι. "_cp);
    EXPECT_EQ(lines[14], "   Καλή τύχη!!!!"_cp);
    EXPECT_EQ(lines[15], "");
    EXPECT_EQ(lines[16], "");
    EXPECT_EQ(lines[12].size(), 67u);
}

TEST_F(Help, BoxCentresItsLinesAndGivesTheScreenAndCursorBack) {
    for (std::uint8_t closing : {13, 27}) {
        drawDesktop();
        setTextColors(0, 7);
        locateCursor(12, 33);
        auto before = textMemorySnapshot();
        std::string title, settingsLine, button, luck;
        int titleAttribute = 0;
        backend.extendedKey(0x4D);  // Right: one button, nothing moves
        whenIdle(backend, [&] {
            title = cells(3, 34, 12);
            titleAttribute = attributeOf(3, 34);
            settingsLine = cells(15, 7, 14);
            button = cells(22, 37, 6);
            luck = cells(17, 32, 16);
        });
        backend.key(closing);
        showHelp();
        EXPECT_EQ(title, "Zarvoni V5.0");
        EXPECT_EQ(titleAttribute, 0x47);
        EXPECT_EQ(settingsLine, "Το ρυθμίσεις κ"_cp);
        EXPECT_EQ(button, "< Ok >");
        EXPECT_EQ(luck, "   Καλή τύχη!!!!"_cp);
        EXPECT_EQ(textMemorySnapshot(), before);
        EXPECT_EQ(cursorRow(), 12);
        EXPECT_EQ(cursorColumn(), 33);
        EXPECT_EQ(currentForeground(), 0);
        EXPECT_EQ(currentBackground(), 7);
    }
}

// A picture of the box for the documentation: build/help-box.png.
TEST_F(Help, ScreenshotOverTheDesktop) {
    drawDesktop();
    locateCursor(std::nullopt, std::nullopt, 0);  // as over the main menu, which hides it
    std::string path = binDir() + "/../help-box.png";
    bool written = false;
    whenIdle(backend, [&] { written = writeScreenshot(path); });
    backend.key(13);
    showHelp();
    EXPECT_TRUE(written);
}

}  // namespace
}  // namespace zarvoni::testing
