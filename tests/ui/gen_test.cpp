#include "ui/gen.h"

#include <gtest/gtest.h>

#include "platform/cp737.h"
#include "tests/ui/ui_fixture.h"

namespace zarvoni::testing {
namespace {

using namespace literals;

using Gen = UiTest;

TEST_F(Gen, OpenWindowThenRestoreGivesTheScreenBackByteForByte) {
    fillBusyScreen();
    auto before = textMemorySnapshot();
    setTextColors(0, 7);
    TextImage buffer;
    openWindow(10, 29, 4, 19, FrameStyle::single, buffer);
    ASSERT_EQ(buffer.size(), 2u + 2 * 22 * 6 + 2);
    EXPECT_EQ(buffer[0], 21);
    EXPECT_EQ(buffer[1], 5);
    EXPECT_NE(textMemorySnapshot(), before);
    restoreTextRect(10, 29, buffer);
    EXPECT_EQ(textMemorySnapshot(), before);
}

TEST_F(Gen, OpenWindowDrawsTheFrameInTheCurrentColoursWithARightShadow) {
    fillBusyScreen();
    setTextColors(0, 7);
    TextImage buffer;
    openWindow(10, 29, 4, 19, FrameStyle::single, buffer);
    auto line = [](std::string_view ends, char fill) {
        return std::string(ends.substr(0, 1)) + std::string(18, fill) + std::string(ends.substr(1));
    };
    EXPECT_EQ(cells(10, 29, 20), line("┌┐"_cp, "─"_cp[0]));
    EXPECT_EQ(cells(12, 29, 20), line("││"_cp, ' '));
    EXPECT_EQ(cells(14, 29, 20), line("└┘"_cp, "─"_cp[0]));
    EXPECT_EQ(attributeOf(12, 35), 0x70);
    // Shadow: two columns right of the frame from its second row, and the row below it
    // from its third column; the characters stay.
    for (int row = 11; row <= 15; ++row)
        for (int column : {49, 50}) EXPECT_EQ(attributeOf(row, column), 8) << row << "," << column;
    for (int column = 31; column <= 50; ++column) EXPECT_EQ(attributeOf(15, column), 8) << column;
    EXPECT_NE(attributeOf(10, 49), 8);
    EXPECT_NE(attributeOf(15, 30), 8);
    EXPECT_NE(attributeOf(16, 31), 8);
}

TEST_F(Gen, FrameGrowthStepsFollowTheRatioOfTheSides) {
    struct Case {
        int width, height, columnStep, rowStep;
    };
    for (Case c : {Case{18, 3, 6, 1}, Case{3, 10, 1, 3}, Case{40, 20, 2, 1}, Case{1, 1, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::int16_t t = 5, l = 10;
        auto b = static_cast<std::int16_t>(t + c.height - 1), r = static_cast<std::int16_t>(l + c.width - 1);
        auto steps = frameGrowth({t, l, b, r}, 10);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back(), (TextRect{t, l, b, r}));
        for (std::size_t i = 1; i + 1 < steps.size(); ++i) {
            EXPECT_EQ(steps[i - 1].left - steps[i].left, c.columnStep);
            EXPECT_EQ(steps[i].right - steps[i - 1].right, c.columnStep);
            EXPECT_EQ(steps[i - 1].top - steps[i].top, c.rowStep);
            EXPECT_EQ(steps[i].bottom - steps[i - 1].bottom, c.rowStep);
        }
    }
    // Without a delay, or without an inside, the frame is drawn once at full size.
    EXPECT_EQ(frameGrowth({5, 10, 7, 27}, 0).size(), 1u);
    EXPECT_EQ(frameGrowth({5, 10, 4, 27}, 10).size(), 1u);
}

TEST_F(Gen, GrowingFrameLeavesNoTraceOfItsSmallerSteps) {
    fillBusyScreen();
    TextImage plain;
    saveTextRect({1, 1, 25, 80}, plain);
    drawFrame({5, 10, 16, 50}, FrameStyle::doubled, {15, 1, 0}, 0, Shadow::greyRight, "", 0, RetraceWait::never);
    auto once = textMemorySnapshot();
    restoreTextRect(1, 1, plain);
    drawFrame({5, 10, 16, 50}, FrameStyle::doubled, {15, 1, 0}, 10, Shadow::greyRight, "", 0, RetraceWait::never);
    EXPECT_EQ(textMemorySnapshot(), once);
}

TEST_F(Gen, FrameStylesUseTheirCornerSideAndEdgeCharacters) {
    struct Case {
        int style;
        std::string_view top, middle, bottom;
    };
    const Case cases[] = {
        {1, "┌──┐"_cp, "│  │"_cp, "└──┘"_cp}, {2, "╔══╗"_cp, "║  ║"_cp, "╚══╝"_cp},
        {3, "╓──╖"_cp, "║  ║"_cp, "╙──╜"_cp}, {4, "╒══╕"_cp, "│  │"_cp, "╘══╛"_cp},
        {5, "█▀▀█"_cp, "█  █"_cp, "█▄▄█"_cp}, {0, "    ", "    ", "    "},
        {6, "    ", "    ", "    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        fillBusyScreen();
        drawFrame({3, 5, 5, 8}, static_cast<FrameStyle>(c.style), {14, 1, 0}, 0, Shadow::none, "", 0,
                  RetraceWait::never);
        EXPECT_EQ(cells(3, 5, 4), c.top);
        EXPECT_EQ(cells(4, 5, 4), c.middle);
        EXPECT_EQ(cells(5, 5, 4), c.bottom);
        EXPECT_EQ(attributeOf(4, 6), 0x1E);
    }
}

TEST_F(Gen, TitleIsCutToEndBeforeTheTopRightCorner) {
    // A top line of 10.
    drawFrame({2, 2, 6, 11}, FrameStyle::single, {7, 0, 14}, 0, Shadow::none, "Configuration", 0, RetraceWait::never);
    EXPECT_EQ(cells(2, 2, 10), "┌[Config]┐"_cp);
    EXPECT_EQ(attributeOf(2, 3), 0x07);
    EXPECT_EQ(attributeOf(2, 4), 0x0E);
    EXPECT_EQ(attributeOf(2, 9), 0x0E);
    EXPECT_EQ(attributeOf(2, 10), 0x07);
    drawFrame({8, 2, 10, 11}, FrameStyle::single, {7, 0, 14}, 0, Shadow::none, "Ok", 0, RetraceWait::never);
    EXPECT_EQ(cells(8, 2, 10), "┌[Ok]────┐"_cp);
}

TEST_F(Gen, ShadowsDarkenAttributesAndKeepCharacters) {
    struct Case {
        int shadow;
        int attribute;
        int row, column;            // one cell of the shadow
        int clearRow, clearColumn;  // one cell beside it that stays
    };
    // Interior rows 6..8, columns 21..30; frame rows 5..9, columns 20..31.
    for (Case c : {Case{-3, 8, 6, 32, 5, 32}, Case{-3, 8, 10, 33, 10, 21}, Case{-4, 8, 10, 22, 11, 22},
                   Case{-1, 0, 6, 18, 5, 18}, Case{-2, 8, 10, 18, 10, 30}, Case{-2, 8, 9, 19, 6, 17}}) {
        SCOPED_TRACE(c.shadow);
        fillBusyScreen();
        auto before = textMemorySnapshot();
        drawFrame({5, 20, 9, 31}, FrameStyle::single, {7, 0, 0}, 0, static_cast<Shadow>(c.shadow), "", 0,
                  RetraceWait::never);
        EXPECT_EQ(attributeOf(c.row, c.column), c.attribute);
        int i = ((c.row - 1) * 80 + c.column - 1) * 2;
        EXPECT_EQ(readTextCell(c.row, c.column, 0), before[static_cast<std::size_t>(i)]);
        int j = ((c.clearRow - 1) * 80 + c.clearColumn - 1) * 2 + 1;
        EXPECT_EQ(attributeOf(c.clearRow, c.clearColumn), before[static_cast<std::size_t>(j)]);
    }
    fillBusyScreen();
    auto before = textMemorySnapshot();
    drawFrame({5, 20, 9, 31}, FrameStyle::single, {7, 0, 0}, 0, Shadow::none, "", 0, RetraceWait::never);
    EXPECT_EQ(attributeOf(6, 32), before[((6 - 1) * 80 + 31) * 2 + 1]);
}

TEST_F(Gen, QueryTextColorMeasuresAndLeavesCellAndCursorAlone) {
    struct Case {
        int foreground, background;
    };
    for (Case c : {Case{14, 1}, Case{7, 0}, Case{0, 7}, Case{15, 4}}) {
        fillBusyScreen();
        auto before = textMemorySnapshot();
        setTextColors(c.foreground, c.background);
        locateCursor(17, 42);
        std::int16_t fore = -1, back = -1;
        queryTextColor(fore, back);
        EXPECT_EQ(fore, c.foreground);
        EXPECT_EQ(back, c.background);
        EXPECT_EQ(textMemorySnapshot(), before);
        EXPECT_EQ(cursorRow(), 17);
        EXPECT_EQ(cursorColumn(), 42);
        EXPECT_EQ(currentForeground(), c.foreground);
    }
    // Blinking: the blink bit is read into the background too, which paints the same cell.
    setTextColors(31, 4);
    std::int16_t fore = 0, back = 0;
    queryTextColor(fore, back);
    EXPECT_EQ(fore, 31);
    printText("x", false);
    int painted = attributeOf(cursorRow(), cursorColumn() - 1);
    setTextColors(fore, back);
    printText("x", false);
    EXPECT_EQ(attributeOf(cursorRow(), cursorColumn() - 1), painted);
    EXPECT_EQ(painted, 0xCF);
}

TEST_F(Gen, SaveOutsideTheScreenSavesNothing) {
    fillBusyScreen();
    TextImage empty;
    saveTextRect({24, 1, 26, 10}, empty);
    EXPECT_TRUE(empty.empty());
    TextImage kept{1, 0, 'x', 7, 'y', 7, 0, 0};
    for (auto [t, l, b, r] :
         {std::array<int, 4>{0, 1, 3, 3}, {1, 0, 3, 3}, {3, 1, 2, 3}, {1, 5, 3, 4}, {1, 70, 3, 81}}) {
        saveTextRect({static_cast<std::int16_t>(t), static_cast<std::int16_t>(l), static_cast<std::int16_t>(b),
                      static_cast<std::int16_t>(r)},
                     kept);
        EXPECT_EQ(kept.size(), 8u);
    }
    auto before = textMemorySnapshot();
    restoreTextRect(1, 1, empty);
    restoreTextRect(26, 1, kept);
    restoreTextRect(1, 81, kept);
    EXPECT_EQ(textMemorySnapshot(), before);
}

TEST_F(Gen, RestoreReadsItsWidthFromTheBuffer) {
    fillBusyScreen();
    TextImage image;
    saveTextRect({1, 1, 2, 10}, image);  // 10 × 2
    // A narrowed width byte draws the first cells of the buffer as narrower rows.
    image[0] = 4;
    restoreTextRect(20, 1, image);
    EXPECT_EQ(cells(20, 1, 5), cells(1, 1, 5));
    EXPECT_EQ(cells(21, 1, 5), cells(1, 6, 5));
    // A header that claims more cells than the buffer holds draws nothing.
    auto now = textMemorySnapshot();
    image[0] = 79;
    restoreTextRect(20, 1, image);
    EXPECT_EQ(textMemorySnapshot(), now);
}

TEST_F(Gen, SaveAndRestoreUseMonochromeMemoryInMode7) {
    // The BIOS mode byte decides, as on a monochrome adapter.
    machine.poke(0x449, 7);
    for (int i = 0; i < 20; i += 2)
        machine.poke(Pc::kMonoTextBase + static_cast<std::uint32_t>(i), static_cast<std::uint8_t>('a' + i / 2));
    TextImage image;
    saveTextRect({1, 1, 1, 10}, image);
    ASSERT_EQ(image.size(), 24u);
    EXPECT_EQ(image[2], 'a');
    EXPECT_EQ(image[20], 'j');
    restoreTextRect(2, 1, image);
    EXPECT_EQ(machine.peek(Pc::kMonoTextBase + 160), 'a');
    EXPECT_NE(machine.peek(Pc::kTextBase + 160), 'a');
}

TEST(GenAdapters, FillTextAttrWritesTheAdaptersMemoryWithOrWithoutRetraceWait) {
    struct Case {
        Adapter adapter;
        std::uint32_t base;
    };
    for (Case c : {Case{Adapter::vga, Pc::kTextBase}, Case{Adapter::cga, Pc::kTextBase},
                   Case{Adapter::mda, Pc::kMonoTextBase}}) {
        for (std::int16_t noWait : {0, 1}) {
            HeadlessPc hpc(c.adapter);
            fillTextAttr({3, 79, 3, 82}, 0x4E, 0, static_cast<RetraceWait>(noWait));
            // Not clipped: columns past 80 are the first cells of the next row.
            for (std::uint32_t cell : {2u * 80 + 78, 2u * 80 + 79, 3u * 80, 3u * 80 + 1})
                EXPECT_EQ(hpc.machine.peek(c.base + cell * 2 + 1), 0x4E) << cell;
            EXPECT_EQ(hpc.machine.peek(c.base + (2 * 80 + 78) * 2), ' ');
            EXPECT_EQ(hpc.machine.peek(c.base + (3 * 80 + 2) * 2 + 1), 0x07);
        }
    }
    HeadlessPc vga;
    fillTextAttr({1, 1, 1, 1}, 0x12, 1, RetraceWait::never);  // display page 1
    EXPECT_EQ(vga.machine.peek(Pc::kTextBase + 4096 + 1), 0x12);
    EXPECT_EQ(vga.machine.peek(Pc::kTextBase + 1), 0x07);
}

}  // namespace
}  // namespace zarvoni::testing
