// loadConfiguration and the writer on an emulated PC, with the file in a directory of its
// own: what the log shows, what the settings become and how the program ends.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "config/configuration.h"
#include "platform/cp737.h"
#include "platform/errors.h"
#include "platform/run_state.h"
#include "runtime/keys.h"
#include "tests/support/headless_pc.h"

namespace fs = std::filesystem;
using namespace zarvoni;
using zarvoni::testing::HeadlessPc;

namespace {

constexpr const char* kDefaultFile = "V4.0\r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n";

class TempDir {
public:
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "zarvoni-cfg-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp");
        path = templ + "/";
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path + name, std::ios::binary) << bytes;
    }
    std::optional<std::string> read(const std::string& name) const {
        std::ifstream in(path + name, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {})); }
    std::string path;
};

struct Outcome {
    std::optional<int> exitCode;  // nothing: loadConfiguration returned
    Settings values;
    std::string log;  // rows 3 to 8 of the screen, trailing blanks cut, one "\n" after each
};

// Runs loadConfiguration as start-up does, with the log going on at row 3.
Outcome load(const TempDir& dir, const std::string& keys = "") {
    HeadlessPc hpc;
    for (char k : keys) {
        if (k == 'R') hpc.backend.extendedKey(0x4D);
        else hpc.backend.key(static_cast<std::uint8_t>(k));
    }
    locateCursor(3, 1);
    Outcome out;
    out.values = Settings{1, 2, 3, 4};
    try {
        loadConfiguration(out.values, dir.path);
    } catch (const ProgramExit& e) {
        out.exitCode = e.code;
    }
    for (int row = 3; row <= 8; ++row) {
        std::string text = hpc.textRowUtf8(row);
        text.erase(text.find_last_not_of(' ') + 1);
        out.log += text + "\n";
    }
    return out;
}

bool operator==(const Settings& a, const Settings& b) {
    return a.gambleLimit == b.gambleLimit && a.endCoins == b.endCoins && a.lowerSpinLimit == b.lowerSpinLimit &&
           a.upperSpinLimit == b.upperSpinLimit;
}

}  // namespace

TEST(LoadConfiguration, MissingFileAnsweredYesIsCreatedWithTheDefaults) {
    TempDir dir;
    Outcome o = load(dir, "\r");
    EXPECT_EQ(o.exitCode, std::nullopt);
    EXPECT_TRUE(o.values == Settings{});
    EXPECT_EQ(dir.read("ZARVONI.CFG"), kDefaultFile);
    EXPECT_EQ(dir.entries(), 1u);  // no temporary file left beside it
    EXPECT_EQ(o.log, "'Ανοιγμα Configuration αρχείου ...Δεν υπάρχει ... Δημειουργεία νέου.\n\n\n\n\n\n");
}

TEST(LoadConfiguration, MissingFileDeclinedOrEscapedEndsWithExitCodeThreeAndNoFile) {
    for (const char* keys : {"\x1b", "R\r", "RR\x1b"}) {
        TempDir dir;
        Outcome o = load(dir, keys);
        EXPECT_EQ(o.exitCode, 3);
        EXPECT_EQ(dir.entries(), 0u);
        EXPECT_TRUE(o.values == (Settings{1, 2, 3, 4}));
        EXPECT_EQ(o.log,
                  "'Ανοιγμα Configuration αρχείου ...Δεν υπάρχει ... Δημειουργεία νέου.\n"
                  "Δεν δημηουργώ νέο.\n\n\n\n\n");
    }
}

TEST(LoadConfiguration, ALongProgramDirectoryIsShortenedToFitThePrompt) {
    struct Case {
        std::string dir;
        std::string shown;  // the prompt's first line
    } cases[] = {
        {"C:\\ZARVONI\\", "Δεν βρήσκω το CONFIGURATION αρχείο 'C:\\ZARVONI\\ZARVONI.CFG'"},
        {"/home/player/games/zarvoni/build/bin/", "Δεν βρήσκω το CONFIGURATION αρχείο '.../bin/ZARVONI.CFG'"},
        {"/nonexistent/" + std::string(40, 'x') + "/", "Δεν βρήσκω το CONFIGURATION αρχείο '...xxxxxxxxx/ZARVONI.CFG'"},
    };
    for (const Case& c : cases) {
        HeadlessPc hpc;
        std::string row;
        hpc.backend.waitForIdle();
        hpc.backend.call([&] { row = hpc.textRow(10); });
        hpc.backend.key(27);
        Settings values;
        EXPECT_THROW(loadConfiguration(values, c.dir), ProgramExit);
        ASSERT_EQ(row.size(), 80u);
        EXPECT_NE(cp737ToUtf8(row).find(c.shown), std::string::npos) << cp737ToUtf8(row);
        // The line stays between the box's sides (columns 9 and 71).
        EXPECT_EQ(row.substr(0, 9), std::string(8, ' ') + "\xB3") << cp737ToUtf8(row);
        EXPECT_EQ(row[70], '\xB3') << cp737ToUtf8(row);
    }
}

TEST(LoadConfiguration, FilesAndWhatTheyLoad) {
    struct Case {
        const char* name;
        std::string bytes;
        Settings values;
    } cases[] = {
        {"defaults", kDefaultFile, {100, 800, 70, 70}},
        {"largest values the dialog writes",
         "V4.0\r\n 9999999 \r\n 9999999 \r\n 999 \r\n 999 \r\n",
         {9999999, 9999999, 999, 999}},
        {"spin limits below 20 are raised", "V4.0\r\n 100 \r\n 800 \r\n 15 \r\n-5 \r\n", {100, 800, 20, 20}},
        {"no number reads as 0", "V4.0\r\nabc\r\n\r\n 70 \r\n 70 \r\n", {0, 0, 70, 70}},
        {"halves round to even", "V4.0\r\n2.5\r\n3.5\r\n20.5\r\n21.5\r\n", {2, 4, 20, 22}},
        {"blanks inside a number are skipped", "V4.0\r\n 1 2 3 \r\n-4 5\r\n 7 0 \r\n 70 \r\n", {123, -45, 70, 70}},
        {"negative values", "V4.0\r\n-100 \r\n-800 \r\n 70 \r\n 70 \r\n", {-100, -800, 70, 70}},
        {"lines ended by LF alone", "V4.0\n 1 \n 2 \n 30 \n 40 \n", {1, 2, 30, 40}},
        {"last line without its line end", "V4.0\r\n 1 \r\n 2 \r\n 30 \r\n 40 ", {1, 2, 30, 40}},
        {"anything after line 5 is not read", std::string(kDefaultFile) + "garbage\r\n", {100, 800, 70, 70}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZARVONI.CFG", c.bytes);
        Outcome o = load(dir);
        EXPECT_EQ(o.exitCode, std::nullopt) << c.name;
        EXPECT_TRUE(o.values == c.values) << c.name << ": " << o.values.gambleLimit << " " << o.values.endCoins << " "
                                          << o.values.lowerSpinLimit << " " << o.values.upperSpinLimit;
        EXPECT_EQ(o.log, "'Ανοιγμα Configuration αρχείου ...Ok.\n\n\n\n\n\n") << c.name;
        EXPECT_EQ(dir.read("ZARVONI.CFG"), c.bytes) << c.name;  // reading never writes
    }
}

TEST(LoadConfiguration, WrongVersionTagEndsWithExitCodeThree) {
    for (const char* first : {"V4.1", "V5.0", "v4.0", "V4.0 ", " V4.0", "V4", "", "V4.0\t"}) {
        TempDir dir;
        dir.write("ZARVONI.CFG", std::string(first) + "\r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n");
        Outcome o = load(dir);
        EXPECT_EQ(o.exitCode, 3) << '"' << first << '"';
        EXPECT_EQ(o.log,
                  "'Ανοιγμα Configuration αρχείου ...\n"
                  "Λάθως έκδωση του Configuration αρχείου '" +
                      dir.path +
                      "ZARVONI.CFG'\n"
                      "Σβήστο για δημειουργία νέου.\n\n\n\n")
            << '"' << first << '"';
    }
}

TEST(LoadConfiguration, LinesLongerThanTheirLimitsAreRefusedAsTampered) {
    // clang-format off
    struct Case {
        const char* lines;
        bool refused;
    } cases[] = {
        {" 1234567 \r\n 800 \r\n 70 \r\n 70 ", false},   // 9 characters: the limit of line 2
        {" 12345678 \r\n 800 \r\n 70 \r\n 70 ", true},   // 10
        {" 100 \r\n 1234567 \r\n 70 \r\n 70 ", false},
        {" 100 \r\n         1\r\n 70 \r\n 70 ", true},   // blanks count
        {" 100 \r\n 800 \r\n 123 \r\n 70 ", false},       // 5 characters: the limit of line 4
        {" 100 \r\n 800 \r\n 1234 \r\n 70 ", true},
        {" 100 \r\n 800 \r\n 70 \r\n 70   ", true},
        {" 100 \r\n 800 \r\n 70 \r\n 99999", true},       // fits the line, not the 16-bit field
        {" 100 \r\n 800 \r\n32767\r\n 70 ", false},
    };
    // clang-format on
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("ZARVONI.CFG", std::string("V4.0\r\n") + c.lines + "\r\n");
        Outcome o = load(dir);
        if (!c.refused) {
            EXPECT_EQ(o.exitCode, std::nullopt) << c.lines;
            continue;
        }
        EXPECT_EQ(o.exitCode, 3) << c.lines;
        EXPECT_EQ(o.log,
                  "'Ανοιγμα Configuration αρχείου ...\n"
                  "Πειραγμένο CFG αρχείο. Σβήστο για δημειουργεία νέου.\n\n\n\n\n")
            << c.lines;
    }
}

TEST(LoadConfiguration, FileEndingEarlyRaisesInputPastEnd) {
    for (const char* bytes : {"", "V4.0\r\n", "V4.0\r\n 100 \r\n 800 \r\n", "V4.0\r\n 100 \r\n 800 \r\n 70 \r\n",
                              "V4.0\r\n 1\x1a 800 \r\n 70 \r\n 70 \r\n"}) {
        TempDir dir;
        dir.write("ZARVONI.CFG", bytes);
        HeadlessPc hpc;
        Settings values;
        try {
            loadConfiguration(values, dir.path);
            ADD_FAILURE() << "loaded " << bytes;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.code(), errorCode::inputPastEnd) << bytes;
        }
    }
}

TEST(LoadConfiguration, FindsTheFileWhateverTheCaseOfItsName) {
    TempDir dir;
    dir.write("zarvoni.cfg", "V4.0\r\n 5 \r\n 6 \r\n 70 \r\n 80 \r\n");
    Outcome o = load(dir);
    EXPECT_EQ(o.exitCode, std::nullopt);
    EXPECT_TRUE(o.values == (Settings{5, 6, 70, 80}));
}

TEST(WriteConfiguration, WritesFiveLinesInTheNumberFormatAndReplacesTheOldFile) {
    RunScope run;
    TempDir dir;
    dir.write("ZARVONI.CFG", "old contents that are longer than the new ones\r\n");
    writeConfiguration(dir.path, Settings{-3, 9999999, 20, 999});
    EXPECT_EQ(dir.read("ZARVONI.CFG"), "V4.0\r\n-3 \r\n 9999999 \r\n 20 \r\n 999 \r\n");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(WriteConfiguration, AFailedWriteRaisesAndKeepsTheOldFile) {
    RunScope run;
    TempDir dir;
    dir.write("ZARVONI.CFG", kDefaultFile);
    // A directory where the file would go cannot be written over.
    fs::create_directory(dir.path + "sub");
    fs::create_directory(dir.path + "sub/ZARVONI.CFG");
    EXPECT_THROW(writeConfiguration(dir.path + "sub/", Settings{1, 2, 30, 40}), RuntimeError);
    EXPECT_THROW(writeConfiguration(dir.path + "missing/", Settings{1, 2, 30, 40}), RuntimeError);
    EXPECT_EQ(dir.read("ZARVONI.CFG"), kDefaultFile);
    EXPECT_EQ(dir.entries(), 2u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path + "sub"), {}), 1);
}

// Root writes anywhere, so the writer runs as "nobody" in a child process for these.
TEST(WriteConfiguration, ReadOnlyDirectoryOrFileIsNotWrittenOver) {
    RunScope run;
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* name;
        bool fileThere;
        mode_t directoryMode, fileMode;
    } cases[] = {
        {"read-only directory, no file", false, 0555, 0},
        {"read-only directory", true, 0555, 0644},
        {"read-only file", true, 0755, 0444},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.fileThere) {
            dir.write("ZARVONI.CFG", kDefaultFile);
            ASSERT_EQ(chmod((dir.path + "ZARVONI.CFG").c_str(), c.fileMode), 0);
        }
        if (geteuid() == 0) {
            ASSERT_EQ(chown(dir.path.c_str(), kNobody, kNobody), 0);
            if (c.fileThere) {
                ASSERT_EQ(chown((dir.path + "ZARVONI.CFG").c_str(), kNobody, kNobody), 0);
            }
        }
        ASSERT_EQ(chmod(dir.path.c_str(), c.directoryMode), 0);
        pid_t child = fork();
        if (child == 0) {
            if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(3);
            try {
                writeConfiguration(dir.path, Settings{1, 2, 30, 40});
                _exit(1);
            } catch (const RuntimeError&) {
                _exit(0);
            } catch (...) {
                _exit(2);
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
        chmod(dir.path.c_str(), 0700);
        EXPECT_EQ(dir.read("ZARVONI.CFG"), c.fileThere ? std::optional<std::string>(kDefaultFile) : std::nullopt)
            << c.name;
        EXPECT_EQ(dir.entries(), c.fileThere ? 1u : 0u) << c.name;
    }
}
