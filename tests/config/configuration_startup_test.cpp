// The configuration file at the real start-up: the headless driver run in a directory of
// its own, with a given ZARVONI.CFG (or none), as a player would start it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using zarvoni::testing::ProgramDir;
using zarvoni::testing::ProgramRun;

namespace {

constexpr const char* kDefaultFile = "V4.0\r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n";

// Start-up ends in the main menu once the keys asked for on the way have been given.
constexpr const char* kToMenu = "wait 20\nidle\n";
constexpr const char* kQuit = "key esc\n";
// Settings, every field left as loaded, and "Ναι": the file then shows what was loaded.
constexpr const char* kSaveAsLoaded =
    "key down\nkey enter\nwait 1\nidle\nkey enter\nkey enter\nkey enter\nkey enter\nwait 1\nidle\n"
    "key enter\nwait 1\nidle\n";

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> entries(const ProgramDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string kFarewell = "Ευχαριστώ που χρησιμοποιείτε το Zarvoni.Ελπίζω να σας άρεσε.";

// ---- runs that cannot write ------------------------------------------------------------

struct Limits {
    bool asNobody = false;                 // as the unprivileged user, owning the directory
    std::optional<rlim_t> fileSize_bytes;  // writes beyond this fail (EFBIG)
};

std::string drain(int fd) {
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fd);
    return out;
}

// Runs the driver with limits a test cannot get from the shell alone. As root no file is
// read-only, so such a run takes the identity of "nobody", who then owns the directory.
constexpr uid_t kNobody = 65534;
ProgramRun runLimited(const ProgramDir& dir, const std::string& script, const Limits& limits) {
    const std::string scriptPath = dir.file(".script");
    writeFile(scriptPath, script);
    fs::permissions(scriptPath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    if (limits.asNobody && geteuid() == 0) {
        if (chown(dir.path().c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown");
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (chown(e.path().c_str(), kNobody, kNobody) != 0) throw std::runtime_error("chown");
    }
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("pipe");
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(err[0]);
        if (limits.fileSize_bytes) {
            signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails with EFBIG
            rlimit r{*limits.fileSize_bytes, *limits.fileSize_bytes};
            setrlimit(RLIMIT_FSIZE, &r);
        }
        if (limits.asNobody && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(120);
        }
        std::string driver = dir.file("zarvoni-headless");
        execl(driver.c_str(), driver.c_str(), "--script", scriptPath.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    ProgramRun r;
    r.screen = drain(out[0]);
    r.errors = drain(err[0]);
    int status = 0;
    waitpid(child, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    fs::remove(scriptPath);
    return r;
}

}  // namespace

TEST(ConfigurationAtStartup, MissingFileAnsweredYesIsCreatedAndTheMenuFollows) {
    ProgramDir dir;
    auto before = entries(dir);
    ProgramRun r = dir.run(std::string("idle\nkey enter\n") + kToMenu + kQuit);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(readFile(dir.file("ZARVONI.CFG")), kDefaultFile);
    before.push_back("ZARVONI.CFG");
    std::sort(before.begin(), before.end());
    EXPECT_EQ(entries(dir), before);  // and nothing else beside it
    EXPECT_TRUE(contains(r.screen, "'Ανοιγμα Configuration αρχείου ...Δεν υπάρχει ... Δημειουργεία νέου.\n"))
        << r.screen;
    EXPECT_TRUE(contains(r.screen, kFarewell));

    // The next start loads it without a question.
    ProgramRun again = dir.run(std::string(kToMenu) + kQuit);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_TRUE(contains(again.screen, "'Ανοιγμα Configuration αρχείου ...Ok.\n")) << again.screen;
}

TEST(ConfigurationAtStartup, MissingFileRefusedEndsWithExitCodeThreeAndNoFile) {
    for (const char* answer : {"key esc\n", "key right\nkey enter\n"}) {
        ProgramDir dir;
        ProgramRun r = dir.run(std::string("idle\n") + answer);
        EXPECT_EQ(r.exitCode, 3) << answer << r.errors;
        EXPECT_FALSE(fs::exists(dir.file("ZARVONI.CFG")));
        EXPECT_TRUE(contains(r.screen, "Δεν υπάρχει ... Δημειουργεία νέου.\nΔεν δημηουργώ νέο.")) << r.screen;
        EXPECT_FALSE(contains(r.screen, kFarewell));
    }
}

TEST(ConfigurationAtStartup, RefusedFilesEndWithExitCodeThreeAndTheirMessage) {
    const std::string wrongVersion = "Λάθως έκδωση του Configuration αρχείου '";
    const std::string tampered = "Πειραγμένο CFG αρχείο. Σβήστο για δημειουργεία νέου.";
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"another version", "V4.1\r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n", wrongVersion},
        {"lower case", "v4.0\r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n", wrongVersion},
        {"trailing blank", "V4.0 \r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n", wrongVersion},
        {"over-long line 3", "V4.0\r\n 100 \r\n 12345678 \r\n 70 \r\n 70 \r\n", tampered},
        {"over-long line 5", "V4.0\r\n 100 \r\n 800 \r\n 70 \r\n 1000 \r\n", tampered},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        writeFile(dir.file("ZARVONI.CFG"), c.bytes);
        ProgramRun r = dir.run("");
        EXPECT_EQ(r.exitCode, 3) << c.name << r.errors;
        EXPECT_TRUE(contains(r.screen, "'Ανοιγμα Configuration αρχείου ...\n" + c.message)) << c.name << r.screen;
        if (c.message == wrongVersion) EXPECT_TRUE(contains(r.screen, "Σβήστο για δημειουργία νέου.")) << c.name;
        EXPECT_EQ(readFile(dir.file("ZARVONI.CFG")), c.bytes) << c.name;
    }
}

TEST(ConfigurationAtStartup, FileOfThreeLinesGivesTheDamagedFileMessageThenTheFarewell) {
    ProgramDir dir;
    writeFile(dir.file("ZARVONI.CFG"), "V4.0\r\n 100 \r\n 800 \r\n");
    ProgramRun r = dir.run("");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    // The message names the file by its full name; long names wrap at column 80.
    std::string screen = r.screen;
    screen.erase(std::remove(screen.begin(), screen.end(), '\n'), screen.end());
    EXPECT_TRUE(contains(screen, "...Είναι χαλασμένο το Configuration αρχείο '" + dir.path() + "/ZARVONI.CFG'" +
                                     "Σβήστο για δημιουργία νέου." + kFarewell))
        << r.screen;
}

TEST(ConfigurationAtStartup, AcceptedFilesLoadAndAreSavedBackAsLoaded) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string saved;  // what the settings dialog writes back unchanged
    } cases[] = {
        {"seven and three digits", "V4.0\r\n 9999999 \r\n 9999999 \r\n 999 \r\n 999 \r\n",
         "V4.0\r\n 9999999 \r\n 9999999 \r\n 999 \r\n 999 \r\n"},
        {"abc in line 2", "V4.0\r\nabc\r\n 800 \r\n 70 \r\n 70 \r\n", "V4.0\r\n 0 \r\n 800 \r\n 70 \r\n 70 \r\n"},
        {"15 in line 4", "V4.0\r\n 100 \r\n 800 \r\n 15 \r\n 70 \r\n", "V4.0\r\n 100 \r\n 800 \r\n 20 \r\n 70 \r\n"},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        writeFile(dir.file("ZARVONI.CFG"), c.bytes);
        ProgramRun r = dir.run(std::string(kToMenu) + kSaveAsLoaded + kQuit);
        EXPECT_EQ(r.exitCode, 0) << c.name << r.errors;
        EXPECT_TRUE(contains(r.screen, "'Ανοιγμα Configuration αρχείου ...Ok.\n")) << c.name << r.screen;
        EXPECT_EQ(readFile(dir.file("ZARVONI.CFG")), c.saved) << c.name;
    }
}

TEST(ConfigurationAtStartup, ChangedSettingIsKeptForTheNextStart) {
    ProgramDir dir;
    writeFile(dir.file("ZARVONI.CFG"), kDefaultFile);
    // Field 1: 100 → 250; the other fields as they are; "Ναι".
    ProgramRun r = dir.run(std::string(kToMenu) +
                           "key down\nkey enter\nwait 1\nidle\nkey backspace\nkey backspace\nkey backspace\n"
                           "key backspace\ntext 250\nkey enter\nkey enter\nkey enter\nkey enter\nwait 1\nidle\n"
                           "key enter\nwait 1\nidle\n" +
                           kQuit);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(readFile(dir.file("ZARVONI.CFG")), "V4.0\r\n 250 \r\n 800 \r\n 70 \r\n 70 \r\n");
    ProgramRun again = dir.run(std::string(kToMenu) + kSaveAsLoaded + kQuit);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(readFile(dir.file("ZARVONI.CFG")), "V4.0\r\n 250 \r\n 800 \r\n 70 \r\n 70 \r\n");
}

// ---- writes that fail ---------------------------------------------------------------------

const std::string kTrapMessage =
    "Δεν βρήσκω ένα βασηκό αρχείο για το Zarvoni V4.0 ...Το πρόγραμμα χρειάζετε όλα τα αρχεία ZARVONI.???";

std::string joined(const std::string& screen) {
    std::string s = screen;
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
}

TEST(ConfigurationWriteFailure, FailedCreationEndsThroughTheErrorTrapAndLeavesNoFile) {
    ProgramDir dir;
    auto before = entries(dir);
    ProgramRun r = runLimited(dir, std::string("idle\nkey enter\n") + kToMenu + kQuit, {.fileSize_bytes = 8});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_TRUE(contains(joined(r.screen), "Δημειουργεία νέου." + kTrapMessage + kFarewell)) << r.screen;
    EXPECT_EQ(entries(dir), before);
}

TEST(ConfigurationWriteFailure, FailedSaveKeepsTheOldFileAndEndsThroughTheErrorTrap) {
    const std::string old = "V4.0\r\n 123 \r\n 800 \r\n 70 \r\n 70 \r\n";
    const std::string changeAndSave = std::string(kToMenu) +
                                      "key down\nkey enter\nwait 1\nidle\ntext 4\nkey enter\nkey enter\nkey enter\n"
                                      "key enter\nwait 1\nidle\nkey enter\nwait 1\nidle\n" +
                                      kQuit;
    struct Way {
        const char* name;
        Limits limits;
        bool readOnlyFile;
    } ways[] = {
        {"a write that fails (file size limit)", {.fileSize_bytes = 8}, false},
        {"a read-only file", {.asNobody = true, .fileSize_bytes = std::nullopt}, true},
    };
    for (const Way& way : ways) {
        ProgramDir dir;
        writeFile(dir.file("ZARVONI.CFG"), old);
        if (way.readOnlyFile) fs::permissions(dir.file("ZARVONI.CFG"), fs::perms::owner_read | fs::perms::others_read);
        auto before = entries(dir);
        ProgramRun r = runLimited(dir, changeAndSave, way.limits);
        EXPECT_EQ(r.exitCode, 0) << way.name << r.errors;
        EXPECT_EQ(readFile(dir.file("ZARVONI.CFG")), old) << way.name;
        EXPECT_EQ(entries(dir), before) << way.name;  // no half-written copy left beside it
        // Back to the start-up log, the trap's message, the farewell.
        EXPECT_TRUE(contains(r.screen, "'Ανοιγμα Configuration αρχείου ...Ok.\n")) << way.name << r.screen;
        EXPECT_TRUE(contains(joined(r.screen), kTrapMessage + kFarewell)) << way.name << r.screen;
        EXPECT_FALSE(contains(r.screen, "Ρυθμίσεις")) << way.name;
    }
}

// A file that is there but may not be read (mode 000, for an ordinary user) holds the
// player's values: no creation prompt, the trap's message, and the file stays as it was.
TEST(ConfigurationAtStartup, UnreadableFileGoesToTheErrorTrapAndIsNeverWrittenOver) {
    ProgramDir dir;
    const std::string mine = "V4.0\r\n 123 \r\n 456 \r\n 30 \r\n 40 \r\n";
    writeFile(dir.file("ZARVONI.CFG"), mine);
    fs::permissions(dir.file("ZARVONI.CFG"), fs::perms::none);
    // "Ναι" to a creation prompt, if one came.
    ProgramRun r = runLimited(dir, std::string("idle\nkey enter\n") + kToMenu + kQuit,
                              {.asNobody = true, .fileSize_bytes = std::nullopt});
    if (r.exitCode == 120) GTEST_SKIP() << "cannot run as an ordinary user here";
    fs::permissions(dir.file("ZARVONI.CFG"), fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(readFile(dir.file("ZARVONI.CFG")), mine);
    EXPECT_FALSE(contains(r.screen, "Δεν υπάρχει")) << r.screen;
    EXPECT_TRUE(contains(joined(r.screen), "'Ανοιγμα Configuration αρχείου ..." + kTrapMessage + kFarewell))
        << r.screen;
    EXPECT_EQ(r.exitCode, 0) << r.errors;
}

// What killed writes left beside the program's files is gone at the next start; what only
// looks like it (a link under such a name) stays, and so does what it points at.
TEST(ConfigurationAtStartup, StaleCopiesOfKilledWritesAreRemovedAtTheStart) {
    ProgramDir dir;
    writeFile(dir.file("ZARVONI.CFG"), kDefaultFile);
    const auto before = entries(dir);
    writeFile(dir.file(".ZARVONI.CFG.a1B2c3"), "half");
    writeFile(dir.file(".zarvoni-headless.Zz9Yy8"), "half a program");
    ProgramDir other;
    writeFile(other.file("THEIRS"), "theirs");
    fs::create_symlink(other.file("THEIRS"), dir.file(".ZARVONI.CFG.Link01"));
    ProgramRun r = dir.run(std::string(kToMenu) + kQuit);
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    auto expected = before;
    expected.push_back(".ZARVONI.CFG.Link01");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(dir), expected);
    EXPECT_EQ(readFile(other.file("THEIRS")), "theirs");
}

// ZARVONI.CFG as a link: the program reads through it, but what it writes is a regular file
// of its own directory; what the link pointed at stays as it was, or is never made.
TEST(ConfigurationAtStartup, ALinkedFileIsReplacedByARegularFileAndItsTargetLeftAlone) {
    ProgramDir other;
    const std::string elsewhere = other.file("THEIRS.CFG");
    const std::string theirs = "V4.0\r\n 123 \r\n 800 \r\n 70 \r\n 70 \r\n";
    struct Case {
        const char* name;
        bool targetExists;
        std::string script;
    } cases[] = {
        {"saved through the settings", true, std::string(kToMenu) + kSaveAsLoaded + kQuit},
        {"created at the prompt", false, std::string("idle\nkey enter\n") + kToMenu + kQuit},
    };
    for (const Case& c : cases) {
        ProgramDir dir;
        fs::remove(elsewhere);
        if (c.targetExists) writeFile(elsewhere, theirs);
        fs::create_symlink(elsewhere, dir.file("ZARVONI.CFG"));
        ProgramRun r = dir.run(c.script);
        EXPECT_EQ(r.exitCode, 0) << c.name << r.errors;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file("ZARVONI.CFG")))) << c.name;
        EXPECT_EQ(readFile(dir.file("ZARVONI.CFG")), c.targetExists ? theirs : std::string(kDefaultFile)) << c.name;
        EXPECT_EQ(readFile(elsewhere), c.targetExists ? std::optional<std::string>(theirs) : std::nullopt) << c.name;
    }
}
