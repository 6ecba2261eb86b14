#include "machine/game_screen.h"

#include "machine/game_text.h"
#include "machine/lamps.h"
#include "machine/machine_state.h"
#include "machine/reel_drawing.h"
#include "platform/cp737.h"
#include "platform/run_state.h"
#include "ui/title_bar.h"

namespace zarvoni {

using namespace literals;

namespace {
struct BlankTile {
    Picture value{};
};
}  // namespace
Picture& blankTile() { return runState<BlankTile>().value; }

namespace {

constexpr int kWhite = 15, kBlue = 1, kRed = 4;
constexpr int kTextGrey = 7, kYellow = 14;

// A reel window: three cells high, three reels wide, with the lines between the cells.
void drawReelFrame(int top) {
    drawLine(230, top, 361, top + 117, kWhite, LineShape::box);
    drawLine(230, top + 42, 361, top + 42, kWhite, LineShape::line);
    drawLine(230, top + 75, 361, top + 75, kWhite, LineShape::line);
    drawLine(275, top, 275, top + 117, kWhite, LineShape::line);
    drawLine(316, top, 316, top + 117, kWhite, LineShape::line);
}

}  // namespace

void drawGameScreen() {
    printAt(30, 1, titleBarText());  // the menu screen's title line

    drawReelFrame(330);
    drawReelFrame(30);

    for (int r = 1; r <= kReels; ++r) drawUpperReel(r, 1, kStakeLevels);
    for (int r = 1; r <= kReels; ++r) drawLowerReel(r, 1);

    // The gamble panel: blue round the two winning-pair boxes.
    drawLine(15, 250, 150, 410, kBlue, LineShape::box);
    drawLine(30, 270, 100, 320, kBlue, LineShape::box);
    drawLine(30, 340, 100, 390, kBlue, LineShape::box);
    floodFill(16, 251, kBlue, kBlue);

    // Still black up here: the dark lamp.
    captureImage(1, 1, 32, 32, blankTile());

    putImage(kLamps[4].x, kLamps[4].y, spriteStore()[static_cast<std::size_t>(kLamps[4].spriteSlot)], PutAction::copy);
    for (int lamp = 3; lamp >= 1; --lamp) putImage(kLamps[lamp].x, kLamps[lamp].y, blankTile(), PutAction::copy);

    floodFill(31, 271, kRed, kBlue);  // winning pair 2

    setTextColors(kTextGrey);
    printAt(11, 13, "Κέρματα"_cp);
    printNumberAt(box::coinsRow, box::coinsColumn, machineState().coins);
    printAt(6, 53, "High wins");
    printAt(box::upperCreditRow, box::upperCreditColumn, " 0     ");
    printAt(10, 53, "Wining...");
    printAt(box::spinWinRow, box::spinWinColumn, " 0     ");
    printAt(16, 53, "Your win");
    printAt(box::winRow, box::winColumn, " 0     ");

    setTextColors(kYellow);
    printAt(1, 33, "ZARVONI");
    setTextColors(kTextGrey);
}

}  // namespace zarvoni
