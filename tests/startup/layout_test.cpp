// Every language's texts in their places: each window drawn in each language, with a check
// that whatever it drew stays on or inside its frame and shadow and that its frame is whole;
// and the lines the start-up log, the title picture and the game screen print, measured
// against the room they have. The Greek texts pass by construction (they are the layout's
// own); the tests are there for the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "config/settings.h"
#include "config/settings_dialog.h"
#include "machine/coin_entry.h"
#include "machine/game_state.h"
#include "platform/cp737.h"
#include "platform/errors.h"
#include "runtime/screen.h"
#include "startup/events.h"
#include "startup/main_menu.h"
#include "startup/program.h"
#include "startup/startup.h"
#include "tests/support/headless_pc.h"
#include "tests/support/temp_files.h"
#include "ui/gen.h"
#include "ui/help.h"
#include "ui/texts.h"

using namespace zarvoni;
using namespace zarvoni::literals;
using zarvoni::testing::HeadlessPc;

namespace {

std::vector<std::uint8_t> textMemory() {
    const std::uint8_t* t = pc().textMemory();
    return {t, t + 4000};
}

std::uint8_t charAt(int row, int column) { return static_cast<std::uint8_t>(readTextCell(row, column, 0)); }
std::uint8_t byteOf(std::string_view cp) { return static_cast<std::uint8_t>(cp[0]); }

// A window as openWindow draws it: its border on rows top and bottom and columns left and
// right, its shadow one row below and two columns right. A message box adds the divider
// above its buttons.
struct Window {
    const char* name;
    TextRect border;
    FrameStyle style;
    std::optional<int> dividerRow;
    std::optional<int> ownRow = std::nullopt;  // a line the screen's owner prints besides (a title bar, the log)
};

// The screen under the windows: every cell different, so that a stray character shows.
void fillScreen() {
    std::uint8_t* t = pc().textMemory();
    for (int i = 0; i < 4000; i += 2) {
        t[i] = static_cast<std::uint8_t>('A' + (i / 2) % 26);
        t[i + 1] = 0x17;
    }
    pc().markVideoChanged();
}

void expectWithinFrame(const std::vector<std::uint8_t>& before, const Window& w) {
    SCOPED_TRACE(w.name);
    const TextRect b = w.border;
    const bool solid = w.style == FrameStyle::solid, doubled = w.style == FrameStyle::doubled;
    const std::uint8_t top = byteOf(solid ? "▀"_cp : doubled ? "═"_cp : "─"_cp);
    const std::uint8_t bottom = byteOf(solid ? "▄"_cp : doubled ? "═"_cp : "─"_cp);
    const std::uint8_t vertical = byteOf(solid ? "█"_cp : doubled ? "║"_cp : "│"_cp);
    const std::array<std::uint8_t, 4> corners = {byteOf(solid     ? "█"_cp
                                                        : doubled ? "╔"_cp
                                                                  : "┌"_cp),
                                                 byteOf(solid     ? "█"_cp
                                                        : doubled ? "╗"_cp
                                                                  : "┐"_cp),
                                                 byteOf(solid     ? "█"_cp
                                                        : doubled ? "╚"_cp
                                                                  : "└"_cp),
                                                 byteOf(solid     ? "█"_cp
                                                        : doubled ? "╝"_cp
                                                                  : "┘"_cp)};
    int stray = 0;
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
            const bool covered =
                (row >= b.top && row <= b.bottom + 1 && column >= b.left && column <= b.right + 2) || row == w.ownRow;
            if (!covered && charAt(row, column) != before[at] && ++stray <= 3)
                ADD_FAILURE() << "drawn outside the window at row " << row << ", column " << column;
        }
    EXPECT_EQ(charAt(b.top, b.left), corners[0]);
    EXPECT_EQ(charAt(b.top, b.right), corners[1]);
    EXPECT_EQ(charAt(b.bottom, b.left), corners[2]);
    EXPECT_EQ(charAt(b.bottom, b.right), corners[3]);
    for (int column = b.left + 1; column < b.right; ++column) {
        EXPECT_EQ(charAt(b.top, column), top) << "top edge, column " << column;
        EXPECT_EQ(charAt(b.bottom, column), bottom) << "bottom edge, column " << column;
        if (w.dividerRow) EXPECT_EQ(charAt(*w.dividerRow, column), byteOf("─"_cp)) << "divider, column " << column;
    }
    for (int row = b.top + 1; row < b.bottom; ++row) {
        const bool divider = w.dividerRow == row;
        EXPECT_EQ(charAt(row, b.left), divider ? byteOf("├"_cp) : vertical) << "left side, row " << row;
        EXPECT_EQ(charAt(row, b.right), divider ? byteOf("┤"_cp) : vertical) << "right side, row " << row;
    }
}

// A message box with the inner rectangle (top, left)–(bottom, right).
Window messageBox(const char* name, TextRect inner) {
    return {name,
            {static_cast<std::int16_t>(inner.top - 1), static_cast<std::int16_t>(inner.left - 1),
             static_cast<std::int16_t>(inner.bottom + 1), static_cast<std::int16_t>(inner.right + 1)},
            FrameStyle::single,
            inner.bottom - 1};
}

class Layout : public ::testing::TestWithParam<LanguageName> {
protected:
    Layout() {
        chooseLanguage(GetParam().language);
        fillScreen();
        setTextColors(7, 0);
        before_ = textMemory();
    }
    void key(std::uint8_t ascii, std::uint8_t scan) { hpc.backend.key(ascii, scan); }
    void enter() { key(13, 0x1C); }
    void esc() { key(27, 0x01); }
    void backspace() { key(8, 0x0E); }
    void settle() {
        hpc.backend.wait(0.5);
        hpc.backend.waitForIdle();
    }
    // Checks the window once the program waits for a key with it open, against the screen
    // as `before_` holds it then.
    void checkWhenOpen(const Window& w) {
        settle();
        hpc.backend.call([this, w] { expectWithinFrame(before_, w); });
    }
    // The screen, once the program waits for a key, as the next window's background.
    void snapshotWhenIdle() {
        settle();
        hpc.backend.call([this] { before_ = textMemory(); });
    }
    HeadlessPc hpc;
    std::vector<std::uint8_t> before_;
};

TEST_P(Layout, TheMainMenuAndTheHelpStayInTheirFrames) {
    startupState().programDirectory = "/nonexistent/zarvoni/";
    bindProgramEvents();
    saveTextRect({1, 1, 25, 80}, startupState().startupScreen);
    checkWhenOpen({"main menu", {10, 29, 14, 48}, FrameStyle::single, std::nullopt, 25});
    snapshotWhenIdle();
    hpc.backend.extendedKey(0x3B);  // F1
    checkWhenOpen(messageBox("help", {3, 5, 22, 76}));
    esc();
    esc();
    EXPECT_EQ(runTrapped([] { runMainMenu(MainMenuEntry::fullDrawing); }), 0);
}

TEST_P(Layout, TheSettingsDialogAndItsBoxesStayInTheirFrames) {
    zarvoni::testing::TempDir dir;
    settings() = Settings{100, 800, 70, 70};
    checkWhenOpen({"settings dialog", {7, 10, 18, 70}, FrameStyle::solid, std::nullopt});
    // To the lower spin limit, and a value below 20.
    enter();
    enter();
    snapshotWhenIdle();
    for (int i = 0; i < 4; ++i) backspace();
    hpc.backend.text("5");
    enter();
    checkWhenOpen(messageBox("spin limit below 20", {10, 20, 14, 60}));
    enter();
    snapshotWhenIdle();
    enter();
    enter();
    checkWhenOpen(messageBox("save the settings", {10, 10, 13, 70}));
    esc();
    runSettingsDialog(dir.path() + "/");
}

TEST_P(Layout, TheCoinEntryAndItsRefusalStayInTheirFrames) {
    checkWhenOpen({"coin entry", {10, 30, 12, 50}, FrameStyle::doubled, std::nullopt});
    snapshotWhenIdle();
    backspace();
    backspace();
    hpc.backend.text("0");
    enter();
    checkWhenOpen(messageBox("no coins", {10, 20, 13, 60}));
    esc();
    esc();
    TextImage saved;
    EXPECT_EQ(enterCoins(saved), GameState::menu);
}

TEST_P(Layout, TheFirstStartQuestionStaysInItsFrame) {
    // A long directory: the question shortens it to fit.
    zarvoni::testing::TempDir dir;
    std::string deep = dir.path() + "/a-folder-with-a-long-name/and-another-one-below-it/";
    std::filesystem::create_directories(deep);
    locateCursor(5, 1);
    checkWhenOpen({messageBox("create the configuration file", {10, 10, 14, 70}).name,
                   {9, 9, 15, 71},
                   FrameStyle::single,
                   13,
                   5});
    esc();
    Settings values;
    EXPECT_EQ(runTrapped([&] { loadConfiguration(values, deep); }), 3);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, Layout, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<LanguageName>& info) {
                             return std::string(info.param.code);
                         });

// The room each printed line has: the start-up log and the trap's messages on 80 columns
// (with the longest value a line shows: "Hercules", a short path), the title picture's line
// from column 13, and the game screen's texts no wider than the Greek ones whose places they
// take (the screen's boxes and reels are drawn round those).
TEST(LayoutRoom, EveryLanguagesLinesFitTheirRoom) {
    const std::string path = "/usr/games/";
    for (const LanguageName& l : kLanguages) {
        SCOPED_TRACE(std::string(l.code));
        const Catalogue& c = catalogueOf(l.language);
        const Catalogue& greek = catalogueOf(Language::greek);
        auto t = [&c](Text k) { return std::string(c[static_cast<std::size_t>(k)]); };
        auto lines = [&](auto t) -> std::vector<std::string> {
            return {
                "Zarvoni V5.0" + t(Text::bannerCredit),
                t(Text::selfCheckStart) + t(Text::selfCheckEnd) + " Ok.",
                t(Text::selfCheckStart) + t(Text::selfCheckEnd) + t(Text::selfCheckProblem),
                t(Text::theFile) + path + t(Text::fileNotFound),
                t(Text::maybeInfected),
                t(Text::theFile) + path + t(Text::fileChanged),
                t(Text::ifYouAreSure),
                t(Text::useItAsItIs),
                t(Text::ifYouBelieve) + path + t(Text::fileInfected),
                t(Text::virusInMemory),
                t(Text::updateSumQuestion),
                t(Text::adapterIs) + "Hercules" + t(Text::adapterUnsuitable),
                t(Text::adapterLaterVersions),
                t(Text::adapterIs) + "VGA" + t(Text::adapterSuitable),
                t(Text::configOpening) + t(Text::configAbsent) + t(Text::configCreating),
                t(Text::configNotCreating),
                t(Text::configWrongVersion) + path + "ZARVONI.CFG'",
                t(Text::configDeleteIt),
                t(Text::configTampered),
                t(Text::dataCheckStart) + t(Text::dataCheckFailed),
                t(Text::trapOutOfMemory),
                t(Text::trapDamagedConfig) + path + "ZARVONI.CFG'",
                t(Text::trapDeleteIt),
                t(Text::trapMissingFile) + t(Text::trapNeedsAllFiles),
                t(Text::farewell),
            };
        };
        // A line that the original's Greek already ran past column 80 may run as far.
        auto greekText = [&greek](Text k) { return std::string(greek[static_cast<std::size_t>(k)]); };
        const std::vector<std::string> shown = lines(t), original = lines(greekText);
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_LE(shown[i].size(), std::max<std::size_t>(80, original[i].size())) << cp737ToUtf8(shown[i]);
        EXPECT_LE(13 + t(Text::titleGreeting).size() - 1, 80u);
        // The help box has 18 rows above its divider.
        EXPECT_LE(std::count(c[static_cast<std::size_t>(Text::help)].begin(),
                             c[static_cast<std::size_t>(Text::help)].end(), '|') +
                      1,
                  18);
        for (Text k : {Text::coinsLabel, Text::highWinsLabel, Text::spinWinLabel, Text::yourWinLabel,
                       Text::crisCrossLabel, Text::quitQuestion, Text::gameLost, Text::carryUpQuestion})
            EXPECT_LE(t(k).size(), greek[static_cast<std::size_t>(k)].size()) << cp737ToUtf8(t(k));
        for (Text k : {Text::menuNewGame, Text::menuSettings, Text::menuEnd})
            EXPECT_EQ(t(k).size(), 18u) << cp737ToUtf8(t(k));
        for (std::size_t k = 0; k < kTextCount; ++k) EXPECT_FALSE(c[k].empty()) << "text " << k;
    }
}

// Each question's keys: one byte each, and none both yes and no in one language. Greek keeps
// the original's N and O (Latin and Greek letters); English takes Y and N.
TEST(LayoutRoom, YesAndNoKeysAreTheLanguagesOwn) {
    for (const LanguageName& l : kLanguages) {
        std::string_view yes = catalogueOf(l.language)[static_cast<std::size_t>(Text::yesKeys)];
        std::string_view no = catalogueOf(l.language)[static_cast<std::size_t>(Text::noKeys)];
        for (char k : yes) EXPECT_EQ(no.find(k), std::string_view::npos) << l.code;
    }
    EXPECT_EQ(catalogueOf(Language::greek)[static_cast<std::size_t>(Text::yesKeys)], "Nn\x8C\xA4");
    EXPECT_EQ(catalogueOf(Language::greek)[static_cast<std::size_t>(Text::noKeys)], "Oo\x8E\xA6");
    EXPECT_EQ(catalogueOf(Language::english)[static_cast<std::size_t>(Text::yesKeys)], "Yy");
    EXPECT_EQ(catalogueOf(Language::english)[static_cast<std::size_t>(Text::noKeys)], "Nn");
    EXPECT_EQ(languageByCode("en"), Language::english);
    EXPECT_EQ(languageByCode("el"), Language::greek);
    EXPECT_EQ(languageByCode("EN"), std::nullopt);
    EXPECT_EQ(languageByCode(""), std::nullopt);
}

}  // namespace
