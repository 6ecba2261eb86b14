// The settings dialog on an emulated PC, driven by keys: what it stores, what it writes and
// what it shows on the way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "config/configuration.h"
#include "config/settings.h"
#include "config/settings_dialog.h"
#include "platform/cp737.h"
#include "platform/pc.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "runtime/traps.h"
#include "startup/events.h"
#include "tests/support/headless_pc.h"
#include "tests/support/temp_files.h"

namespace fs = std::filesystem;
using namespace zarvoni;
using zarvoni::testing::PcTest;

namespace {

// n cells of a row from a column, as UTF-8.
std::string cellsAt(int row, int column, int n) {
    std::string s;
    for (int c = column; c < column + n; ++c) s += static_cast<char>(readTextCell(row, c, 0));
    return cp737ToUtf8(s);
}
std::string rowText(int row) { return cellsAt(row, 1, 80); }

std::vector<std::uint8_t> textMemory() {
    const std::uint8_t* t = pc().textMemory();
    return {t, t + 4000};
}

bool operator==(const Settings& a, const Settings& b) {
    return a.gambleLimit == b.gambleLimit && a.endCoins == b.endCoins && a.lowerSpinLimit == b.lowerSpinLimit &&
           a.upperSpinLimit == b.upperSpinLimit;
}

class SettingsDialogTest : public PcTest {
protected:
    SettingsDialogTest() {
        settings() = Settings{100, 800, 70, 70};
        // A desktop-like screen under the window, so that a missing restore shows.
        for (int row = 1; row <= 25; ++row) {
            locateCursor(row, 1);
            setTextColors(row % 16, row % 8);
            printText(std::string(row == 25 ? 79 : 80, static_cast<char>('A' + row)), false);
        }
        setTextColors(7, 0);
    }

    void enter() { backend.key(13, 0x1C); }
    void esc() { backend.key(27, 0x01); }
    void right() { backend.extendedKey(0x4D); }
    void backspace(int n = 1) {
        for (int i = 0; i < n; ++i) backend.key(8, 0x0E);
    }
    void type(const std::string& s) { backend.text(s); }
    // Lets the program take every key given so far and come to rest waiting for the next.
    void settle() {
        backend.wait(0.5);
        backend.waitForIdle();
    }
    void look(std::function<void()> f) {
        settle();
        backend.call(std::move(f));
    }

    std::optional<std::string> file() const {
        std::ifstream in(dir + "ZARVONI.CFG", std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    zarvoni::testing::TempDir temp;
    std::string dir = temp.path() + "/";  // as the program names its directory
};

}  // namespace

TEST_F(SettingsDialogTest, ShowsTheFourLimitsInTheWindow) {
    settings() = Settings{1234567, 98765432, -25, 999};
    std::vector<std::string> shown;
    int titleColour = 0, labelColour = 0, shadow = 0;
    look([&] {
        shown = {cellsAt(7, 10, 61),  cellsAt(8, 35, 9),   cellsAt(10, 13, 26), cellsAt(12, 13, 33),
                 cellsAt(14, 13, 39), cellsAt(16, 13, 39), cellsAt(18, 10, 61)};
        titleColour = readTextCell(8, 35, 1);
        labelColour = readTextCell(16, 13, 1);
        shadow = readTextCell(19, 72, 1);
    });
    esc();
    runSettingsDialog(dir);
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0], "█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█");
    EXPECT_EQ(shown[1], "Ρυθμίσεις");
    // Field 1 is being edited; the others show their value cut to the field, without sign.
    EXPECT_EQ(shown[2], "'Οριο τζόγου :[1234567]   ");
    EXPECT_EQ(shown[3], " Τερματισμός, Κέρματα : 9876543  ");
    EXPECT_EQ(shown[4], "'Οριο περιστροφής κάτω κυλύνδρων : 25  ");
    EXPECT_EQ(shown[5], "'Οριο περοστροφής πάνω κυλύνδρων : 999 ");
    EXPECT_EQ(shown[6], "█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█");
    EXPECT_EQ(titleColour, 0x3A);  // light green on cyan
    EXPECT_EQ(labelColour, 0x3E);  // yellow on cyan
    EXPECT_EQ(shadow & 0x0F, 8);
}

TEST_F(SettingsDialogTest, EscInTheFirstFieldChangesNothing) {
    auto before = textMemory();
    esc();
    runSettingsDialog(dir);
    EXPECT_EQ(textMemory(), before);
    EXPECT_TRUE(settings() == (Settings{100, 800, 70, 70}));
    EXPECT_EQ(file(), std::nullopt);
}

TEST_F(SettingsDialogTest, UnchangedFieldsAndNoStoreTheSameValuesAndWriteNothing) {
    auto before = textMemory();
    for (int i = 0; i < 4; ++i) enter();
    settle();
    right();
    enter();
    runSettingsDialog(dir);
    EXPECT_TRUE(settings() == (Settings{100, 800, 70, 70}));
    EXPECT_EQ(file(), std::nullopt);
    EXPECT_EQ(textMemory(), before);
    EXPECT_EQ(currentForeground(), 14);
    EXPECT_EQ(currentBackground(), 3);
}

TEST_F(SettingsDialogTest, SpinLimitBelowTwentyIsRefusedWithAMessageAndResetToTwenty) {
    enter();
    enter();
    backspace(3);
    type("5");
    enter();
    std::string message;
    look([&] { message = rowText(10) + rowText(11) + rowText(12) + rowText(14); });
    enter();  // Εντάξει
    std::string field;
    int cursorAt = 0;
    look([&] {
        field = cellsAt(14, 47, 5);
        cursorAt = cursorRow();
    });
    esc();  // back to field 2
    int backTo = 0;
    look([&] { backTo = cursorRow(); });
    esc();
    esc();
    runSettingsDialog(dir);
    EXPECT_NE(message.find("Για λόγους καλύτερης λειτουργείας"), std::string::npos) << message;
    EXPECT_NE(message.find("δεν γίνετε να βάλεις λιγότερο"), std::string::npos);
    EXPECT_NE(message.find("από 20"), std::string::npos);
    EXPECT_NE(message.find("< Εντάξει >"), std::string::npos);
    EXPECT_EQ(field, "[20 ]");
    EXPECT_EQ(cursorAt, 14);
    EXPECT_EQ(backTo, 12);
    EXPECT_TRUE(settings() == (Settings{100, 800, 70, 70}));
}

TEST_F(SettingsDialogTest, CorrectedSpinLimitIsStoredAndSavedOnYes) {
    enter();
    enter();
    enter();
    backspace(3);
    type("19");
    enter();
    settle();
    enter();  // the message
    settle();
    backspace(2);
    type("25");
    enter();
    std::string question;
    look([&] { question = rowText(10) + rowText(13); });
    enter();  // Ναι
    runSettingsDialog(dir);
    EXPECT_NE(question.find("Να σώσω τις αλλαγές στο Configuration αρχείο;"), std::string::npos);
    EXPECT_NE(question.find("< Ναι >"), std::string::npos);
    EXPECT_TRUE(settings() == (Settings{100, 800, 70, 25}));
    EXPECT_EQ(file(), "V4.0\r\n 100 \r\n 800 \r\n 70 \r\n 25 \r\n");

    Settings loaded;
    locateCursor(3, 1);
    loadConfiguration(loaded, dir);
    EXPECT_TRUE(loaded == (Settings{100, 800, 70, 25}));
}

TEST_F(SettingsDialogTest, FieldTextsConvertByTheNumberRule) {
    // Field 1 "1 5" (a typed blank is ignored), field 2 emptied, field 3 "999", field 4 "020".
    backspace(4);
    type("1 5");
    enter();
    backspace(4);
    enter();
    backspace(3);
    type("999");
    enter();
    backspace(3);
    type("020");
    enter();
    settle();
    right();
    enter();  // Οχι: stored all the same
    runSettingsDialog(dir);
    EXPECT_TRUE(settings() == (Settings{15, 0, 999, 20})) << settings().gambleLimit << " " << settings().endCoins;
    EXPECT_EQ(file(), std::nullopt);
}

TEST_F(SettingsDialogTest, LettersAreNotTakenByTheFields) {
    backspace(4);
    type("x7y");
    for (int i = 0; i < 4; ++i) enter();
    settle();
    esc();  // Esc at the question: like Οχι
    runSettingsDialog(dir);
    EXPECT_EQ(settings().gambleLimit, 7);
    EXPECT_EQ(file(), std::nullopt);
}

TEST_F(SettingsDialogTest, YesReplacesTheOldFile) {
    std::ofstream(dir + "ZARVONI.CFG", std::ios::binary) << "V4.0\r\n 1 \r\n 2 \r\n 30 \r\n 40 \r\n";
    settings() = Settings{1, 2, 30, 40};
    backspace(4);
    type("9999999");
    for (int i = 0; i < 4; ++i) enter();
    settle();
    enter();
    runSettingsDialog(dir);
    EXPECT_EQ(file(), "V4.0\r\n 9999999 \r\n 2 \r\n 30 \r\n 40 \r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

TEST_F(SettingsDialogTest, AFailedSaveRaisesAfterStoringAndKeepsTheOldFile) {
    const std::string old = "V4.0\r\n 1 \r\n 2 \r\n 30 \r\n 40 \r\n";
    std::ofstream(dir + "ZARVONI.CFG", std::ios::binary) << old;
    settings() = Settings{1, 2, 30, 40};
    type("5");
    for (int i = 0; i < 4; ++i) enter();
    settle();
    enter();
    // The directory disappears under the file's name: nothing can be written there.
    std::string gone = dir + "gone/";
    EXPECT_THROW(runSettingsDialog(gone), RuntimeError);
    EXPECT_EQ(settings().gambleLimit, 15);
    EXPECT_EQ(file(), old);
}

TEST_F(SettingsDialogTest, F1InAFieldShowsTheHelpAndEditingGoesOn) {
    bindProgramEvents();
    setTrapState(Trap::f1, TrapState::on);
    type("5");
    std::vector<std::uint8_t> inField;
    look([&] { inField = textMemory(); });
    backend.extendedKey(0x3B);  // F1
    std::string help;
    look([&] { help = rowText(3) + rowText(4); });
    esc();  // closes the help box, not the field
    std::vector<std::uint8_t> afterHelp;
    int cursorAt = 0;
    look([&] {
        afterHelp = textMemory();
        cursorAt = cursorColumn();
    });
    type("6");
    for (int i = 0; i < 4; ++i) enter();
    settle();
    right();
    enter();
    runSettingsDialog(dir);
    EXPECT_NE(help.find("Zarvoni V5.0"), std::string::npos) << help;
    EXPECT_EQ(afterHelp, inField);
    EXPECT_EQ(cursorAt, 33);  // after "100 5"
    EXPECT_EQ(settings().gambleLimit, 10056);
}
