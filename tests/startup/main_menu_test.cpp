// The main menu on an emulated PC: what it draws, how it dispatches and how the program
// ends from it. The start-up log is a made-up one, saved as start-up saves it.
#include <gtest/gtest.h>

#include <functional>

#include "config/settings.h"
#include "machine/machine_state.h"
#include "platform/cp737.h"
#include "platform/pc.h"
#include "platform/run_state.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "startup/events.h"
#include "startup/main_menu.h"
#include "startup/program.h"
#include "startup/startup.h"
#include "tests/support/headless_pc.h"
#include "ui/gen.h"
#include "ui/texts.h"
#include "ui/title_bar.h"

using namespace zarvoni;
using zarvoni::testing::HeadlessPc;

namespace {

// The log takes rows 1 to 7 and the farewell row 8, both above the menu window, whose top border
// is on row 10.
constexpr int kLogRows = 7;

// Reads n cells, not bytes, and turns them into UTF-8 so that they compare with the literals in
// this source. Trailing blanks stay, so an empty stretch equals n spaces.
std::string cellsAt(int row, int column, int n) {
    std::string s;
    for (int c = column; c < column + n; ++c) s += static_cast<char>(readTextCell(row, c, 0));
    return cp737ToUtf8(s);
}

// The copy holds characters and attributes of all 80 x 25 cells, so comparing two of them also
// finds a change of colour alone.
std::vector<std::uint8_t> textMemory() {
    const std::uint8_t* t = pc().textMemory();
    return {t, t + 4000};
}

// A test queues its whole session of keys and looks first, and run() then plays it until the
// program ends. What the looks capture is therefore filled in only during run(), and the checks on
// it have to come after that call. The last key must leave the menu, or run() would not return.
class MainMenuTest : public ::testing::Test {
protected:
    MainMenuTest() { fresh(); }

    // A new machine showing the made-up start-up log, as start-up leaves it.
    void fresh() {
        // The old machine has to go first: the assignment below would otherwise build the new one
        // while the old one still exists.
        hpc.reset();
        hpc = std::make_unique<HeadlessPc>();
        startupState().programDirectory = "/nonexistent/zarvoni/";
        bindProgramEvents();
        for (int row = 1; row <= kLogRows; ++row) {
            // Colours 9 to 15, a different one for each line, let the tests see whether attributes
            // come back along with the text.
            setTextColors(row + 8);
            printText("start-up log line " + std::to_string(row), true);
        }
        setTextColors(7);
        // Each line ended with a line feed, so this is row 8, the row where the farewell is later
        // expected.
        startupState().startupCursorRow = cursorRow();
        saveTextRect({1, 1, 25, 80}, startupState().startupScreen);
        log = textMemory();
    }

    // Turns the end of the program into a return value. The machine outlives the call, so a test
    // can still read the final screen.
    int run(MainMenuEntry entry = MainMenuEntry::fullDrawing) {
        return runTrapped([entry] { runMainMenu(entry); });
    }

    HeadlessBackend& backend() { return hpc->backend; }
    void enter() { backend().key(13, 0x1C); }
    void esc() { backend().key(27, 0x01); }
    void up() { backend().extendedKey(0x48); }
    void down() { backend().extendedKey(0x50); }
    void f1() { backend().extendedKey(0x3B); }
    void f2() { backend().extendedKey(0x3C); }
    void settle() {
        // Gives the program half a second of emulated time to draw, then waits until it is idle,
        // so that a following key meets the new window and not the one before it.
        backend().wait(0.5);
        backend().waitForIdle();
    }
    void look(std::function<void()> f) {
        settle();
        backend().call(std::move(f));
    }
    // Attributes of the three entries' first cells.
    std::array<int, 3> entryColours() const {
        // The entries are on rows 11 to 13, and column 30 is the first one inside the window's
        // left border at column 29.
        return {readTextCell(11, 30, 1), readTextCell(12, 30, 1), readTextCell(13, 30, 1)};
    }

    std::unique_ptr<HeadlessPc> hpc;
    std::vector<std::uint8_t> log;
};

constexpr std::array<int, 3> kFirstMarked = {0x2F, 0x70, 0x70};  // white on green; black on grey

}  // namespace

TEST(TitleBar, IsEightyCharactersWithTheBannerCentred) {
    for (const LanguageName& l : kLanguages) {
        RunScope run;
        chooseLanguage(l.language);
        std::string bar = titleBarText();
        ASSERT_EQ(bar.size(), 80u) << l.code;
        std::string text = "Zarvoni V5.0" + std::string(bannerCredit());
        std::size_t at = bar.find(text);
        ASSERT_NE(at, std::string::npos) << l.code;
        std::size_t right = 80 - at - text.size();
        // An odd number of spare columns can't be split evenly, so the two sides may differ by
        // one. The smaller is taken from the larger because an unsigned difference below zero
        // would wrap to a huge value.
        EXPECT_LE(at > right ? at - right : right - at, 1u) << l.code;
        EXPECT_EQ(bar.find_first_not_of(' '), at) << l.code;
    }
}

TEST_F(MainMenuTest, FullDrawingShowsTheTitleBarTheWindowAndTheEntries) {
    // These values differ from the ones checked below (4, 2 and false), so the test passes only if
    // the menu sets them itself.
    machineState().lampPos = 1;
    machineState().winningPair = 7;
    machineState().holdsOffered = true;
    std::vector<std::string> rows;
    std::vector<int> barColours;
    std::array<int, 3> colours{};
    int shadowRight = 0, shadowBelow = 0;
    TrapState f1 = TrapState::off;
    MachineState during;
    look([&] {
        for (int row = 10; row <= 14; ++row) rows.push_back(cellsAt(row, 29, 20));
        for (int c = 1; c <= 80; ++c) barColours.push_back(readTextCell(25, c, 1));
        // The title bar goes in as the sixth element, after the window's five rows.
        rows.push_back(cellsAt(25, 1, 80));
        colours = entryColours();
        // The shadow lies two columns right of the border at column 48 and one row below the
        // border at row 14, hence column 50 and row 15.
        shadowRight = readTextCell(12, 50, 1);
        shadowBelow = readTextCell(15, 31, 1);
        f1 = trapState(Trap::f1);
        during = machineState();
    });
    esc();
    EXPECT_EQ(run(), 0);
    // Stops the test here if the look did not run, since the lines below index into the vector.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "┌──────────────────┐");
    EXPECT_EQ(rows[1], "│Καινούριο Παιχνίδι│");
    EXPECT_EQ(rows[2], "│     Ρυθμίσεις    │");
    EXPECT_EQ(rows[3], "│      Τέλος       │");
    EXPECT_EQ(rows[4], "└──────────────────┘");
    EXPECT_EQ(rows[5], cp737ToUtf8(titleBarText()));
    EXPECT_EQ(barColours, std::vector<int>(80, 0x3F));  // white on cyan
    EXPECT_EQ(colours, kFirstMarked);
    EXPECT_EQ(shadowRight, 0x08);
    EXPECT_EQ(shadowBelow, 0x08);
    EXPECT_EQ(f1, TrapState::on);
    EXPECT_EQ(during.lampPos, 4);
    EXPECT_EQ(during.winningPair, 2);
    EXPECT_FALSE(machineState().holdsOffered);
}

// Up from the first entry wraps round to the last, so one press reaches the same entry as two
// presses of Down.
TEST_F(MainMenuTest, EscAndTheLastEntryEndAlikeWithTheFarewellBelowTheLog) {
    // clang-format off
    const std::vector<std::function<void()>> waysOut = {
        [&] { esc(); },
        [&] { down(); down(); enter(); },
        [&] { up(); enter(); },
        [&] { down(); esc(); },  // Esc ends from whatever entry is marked
    };
    // clang-format on
    std::vector<std::vector<std::uint8_t>> ends;
    for (const auto& wayOut : waysOut) {
        // Each way out gets its own machine, as the screens are compared byte for byte. The keys
        // are queued after this call because they go to the current machine's backend.
        fresh();
        wayOut();
        EXPECT_EQ(run(), 0);
        ends.push_back(textMemory());
    }
    for (std::size_t i = 1; i < ends.size(); ++i) EXPECT_EQ(ends[i], ends[0]) << "way out " << i;
    // The log as it was, the farewell on its next row, then nothing of the menu.
    const std::vector<std::uint8_t>& end = ends[0];
    // A row takes 160 bytes, 80 cells of two, so this compares the first 1120 bytes, colours
    // included.
    EXPECT_TRUE(std::equal(end.begin(), end.begin() + kLogRows * 160, log.begin()));
    EXPECT_EQ(cellsAt(kLogRows + 1, 1, 60), "Ευχαριστώ που χρησιμοποιείτε το Zarvoni.Ελπίζω να σας άρεσε.");
    EXPECT_EQ(readTextCell(kLogRows + 1, 1, 1), 0x07);
    // Rows 9 to 25 must be blank, which covers the window, its shadow and the title bar on row 25.
    for (int row = kLogRows + 2; row <= 25; ++row) EXPECT_EQ(cellsAt(row, 1, 80), std::string(80, ' ')) << row;
}

// The dialog is opened from the second entry, so finding the first one marked afterwards shows
// that the mark was reset and not kept.
TEST_F(MainMenuTest, AfterTheSettingsDialogTheFirstEntryIsMarkedAgain) {
    std::array<int, 3> inDialog{}, back{};
    std::string dialogTitle;
    down();
    enter();
    look([&] {
        dialogTitle = cellsAt(8, 35, 9);
        inDialog = entryColours();
    });
    esc();  // leaves the dialog from its first field
    look([&] { back = entryColours(); });
    esc();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(dialogTitle, "Ρυθμίσεις");
    EXPECT_EQ(back, kFirstMarked);
}

TEST_F(MainMenuTest, AfterACancelledCoinEntryTheFirstEntryIsMarkedAgain) {
    std::array<int, 3> back{};
    std::vector<std::uint8_t> before, after;
    look([&] { before = textMemory(); });
    enter();
    // Without this pause the Esc could reach the menu before the coin entry has opened, and would
    // end the program instead.
    settle();
    esc();  // the coin entry's field
    look([&] {
        back = entryColours();
        after = textMemory();
    });
    esc();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(back, kFirstMarked);
    EXPECT_EQ(after, before);
}

// The log leaves rows 10 and 25 blank, so blanks there prove that this way in draws neither the
// frame nor the title bar.
TEST_F(MainMenuTest, LoopEntryRedrawsTheEntriesOnly) {
    std::string bar, frame;
    std::array<int, 3> colours{};
    look([&] {
        bar = cellsAt(25, 1, 80);
        frame = cellsAt(10, 29, 20);
        colours = entryColours();
    });
    esc();
    EXPECT_EQ(run(MainMenuEntry::loop), 0);
    EXPECT_EQ(bar, std::string(80, ' '));
    EXPECT_EQ(frame, std::string(20, ' '));
    EXPECT_EQ(colours, kFirstMarked);
}

TEST_F(MainMenuTest, F1ShowsTheHelpOverTheMenuAndTheMenuGoesOnWhereItWas) {
    std::vector<std::uint8_t> before, after;
    std::string help;
    down();
    look([&] { before = textMemory(); });
    f1();
    look([&] { help = cellsAt(3, 5, 72) + cellsAt(7, 5, 72); });
    // The help box takes this Enter for itself. If it leaked through, the menu would open the
    // settings and the screen would differ from the earlier copy.
    enter();  // closes the help box
    look([&] { after = textMemory(); });
    enter();  // the entry still marked: the settings
    std::string dialogTitle;
    look([&] { dialogTitle = cellsAt(8, 35, 9); });
    esc();
    settle();
    esc();
    EXPECT_EQ(run(), 0);
    EXPECT_NE(help.find("Zarvoni V5.0"), std::string::npos) << help;
    EXPECT_NE(help.find("Το U είναι"), std::string::npos) << help;
    EXPECT_EQ(after, before);
    EXPECT_EQ(dialogTitle, "Ρυθμίσεις");
}

TEST_F(MainMenuTest, F2SwitchesTheSoundWithoutAChangeOnTheScreen) {
    std::vector<std::uint8_t> before, after;
    // Starts at -1, a value the sound switch doesn't take here, so a look that never ran can't
    // pass for "off".
    int soundAfterOne = -1;
    look([&] { before = textMemory(); });
    f2();
    look([&] {
        after = textMemory();
        soundAfterOne = machineState().soundOn;
    });
    // The second press brings the sound back to 1, which is checked after the run.
    f2();
    settle();
    esc();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(soundAfterOne, 0);
    EXPECT_EQ(machineState().soundOn, 1);
    EXPECT_EQ(after, before);
}
