/*
 * Paints the opening picture of a game in one pass, where later steps rely on earlier ones.
 * Outlines go down before the fills they bound, and the dark tile is copied from the black
 * top-left corner before the lamps use it. The tile stays in run state, so blankTile() can hand it
 * out after drawGameScreen has returned.
 */
#include "machine/game_screen.h"

#include "machine/game_text.h"
#include "machine/lamps.h"
#include "machine/machine_state.h"
#include "machine/reel_drawing.h"
#include "platform/run_state.h"
#include "runtime/colours.h"
#include "ui/texts.h"
#include "ui/title_bar.h"

namespace zarvoni {

namespace {
struct BlankTile {
    Picture value{};
};
}  // namespace
Picture& blankTile() { return runState<BlankTile>().value; }

namespace {

// A reel window: three cells high, three reels wide, with the lines between the cells.
void drawReelFrame(int top) {
    // The inner lines fit the reel cells: with top 330 they lie at y 372 and 405, one pixel above
    // the cell rows at 373 and 406.
    drawLine(230, top, 361, top + 117, colour::white, LineShape::box);
    drawLine(230, top + 42, 361, top + 42, colour::white, LineShape::line);
    drawLine(230, top + 75, 361, top + 75, colour::white, LineShape::line);
    drawLine(275, top, 275, top + 117, colour::white, LineShape::line);
    drawLine(316, top, 316, top + 117, colour::white, LineShape::line);
}

}  // namespace

void drawGameScreen() {
    printAt(30, 1, titleBarText());  // the menu screen's title line

    drawReelFrame(330);
    drawReelFrame(30);

    // Stake level 4 has no empty cells, so no symbol appears inverted here.
    for (int r = 1; r <= kReels; ++r) drawUpperReel(r, 1, kStakeLevels);
    for (int r = 1; r <= kReels; ++r) drawLowerReel(r, 1);

    // The gamble panel: blue round the two winning-pair boxes.
    for (const Rect& r : {panel::kPanel, panel::kUpperPair, panel::kLowerPair})
        drawLine(r.left, r.top, r.right, r.bottom, panel::kColour, LineShape::box);
    // The fill starts just inside the panel's corner and stops at blue, so the pair boxes, already
    // outlined in that blue, stay black inside.
    floodFill(panel::kPanel.left + 1, panel::kPanel.top + 1, panel::kColour, panel::kColour);

    // Still black up here: the dark lamp.
    captureImage(1, 1, 32, 32, blankTile());

    // Lamp 4 lit and pair 2 red match the initial lampPos and winningPair in MachineState. The
    // lamps lie inside the panel, so they must follow its fill.
    putImage(kLamps[4].x, kLamps[4].y, spriteStore()[static_cast<std::size_t>(kLamps[4].spriteSlot)], PutAction::copy);
    for (int lamp = 3; lamp >= 1; --lamp) putImage(kLamps[lamp].x, kLamps[lamp].y, blankTile(), PutAction::copy);

    floodFill(panel::kUpperPair.left + 1, panel::kUpperPair.top + 1, colour::red, panel::kColour);  // winning pair 2

    setTextColors(colour::lightGrey);
    printAt(11, 13, text(Text::coinsLabel));
    printNumberAt(box::coinsRow, box::coinsColumn, machineState().coins);
    printAt(6, 53, text(Text::highWinsLabel));
    printAt(box::upperCreditRow, box::upperCreditColumn, " 0     ");
    printAt(10, 53, text(Text::spinWinLabel));
    printAt(box::spinWinRow, box::spinWinColumn, " 0     ");
    printAt(16, 53, text(Text::yourWinLabel));
    printAt(box::winRow, box::winColumn, " 0     ");

    setTextColors(colour::yellow);
    printAt(1, 33, "ZARVONI");
    setTextColors(colour::lightGrey);
}

}  // namespace zarvoni
