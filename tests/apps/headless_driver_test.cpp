#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/keys.h"
#include "runtime/screen.h"
#include "tests/support/headless_pc.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_files.h"

using zarvoni::testing::ProgramDir;

TEST(HeadlessDriver, AdapterOtherThanVgaEndsWithBothLinesAndExitCodeZero) {
    ProgramDir dir;
    for (const char* adapter : {"ega", "cga", "hercules", "mda"}) {
        auto r = dir.run("", {"--adapter", adapter});
        EXPECT_EQ(r.exitCode, 0) << adapter << r.errors;
        EXPECT_NE(r.screen.find(
                      " και δεν κάνει για το Zarvoni V5.0\nΙσως σε νεώτερες εκδόσεις να υπάρχει αυτή η δυνατότητα."),
                  std::string::npos)
            << r.screen;
        EXPECT_EQ(r.screen.find("ZARVONI.CFG"), std::string::npos);  // ends before the configuration
    }
    auto ega = dir.run("", {"--adapter", "ega"});
    EXPECT_NE(ega.screen.find("Η κάρτα σου είναι EGA και"), std::string::npos);
}

// Every bad option or step ends the run at once with one line naming it, and exit code 2:
// none aborts, and none makes a run that never ends.
TEST(HeadlessDriver, BadOptionsAndStepsEndWithOneLineNamingThemAndExitCodeTwo) {
    // clang-format off
    struct Case {
        std::string script;
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {"key enter\nfrobnicate\n", {}, "script line 2: unknown step 'frobnicate'"},
        {"idle\nwait inf\n", {}, "script line 2: wait needs seconds"},
        {"wait 1e308\n", {}, "script line 1: wait needs seconds"},
        {"wait nan\n", {}, "script line 1: wait needs seconds"},
        {"wait -1\n", {}, "script line 1: wait needs seconds"},
        {"wait 2x\n", {}, "script line 1: wait needs seconds"},
        {"idle\nat inf\n", {}, "script line 2: at needs seconds"},
        {"at nan\n", {}, "script line 1: at needs seconds"},
        {"at -1\n", {}, "script line 1: at needs seconds"},
        {"idle\nkey \xff\n", {}, "script line 2: key is not UTF-8"},
        {"\ntext ab\xc3\n", {}, "script line 2: text is not UTF-8"},
        {"text \xce\xb1\x80\n", {}, "script line 1: text is not UTF-8"},
        {"", {"--time-of-day", "abc"}, "--time-of-day needs seconds"},
        {"", {"--time-of-day", "nan"}, "--time-of-day needs seconds"},
        {"", {"--time-of-day", "1e308"}, "--time-of-day needs seconds"},
        {"", {"--time-of-day", "86400"}, "--time-of-day must be below 86400"},
        {"", {"--idle-limit", "inf"}, "--idle-limit needs seconds"},
        {"", {"--adapter", "svga"}, "unknown --adapter 'svga'"},
        {"", {"--mouse", "wheel"}, "unknown --mouse 'wheel'"},
        {"", {"--frobnicate"}, "unknown option '--frobnicate'"},
        {"", {"--tones"}, "--tones needs a value"},
        {"", {"--language", "de"}, "--language needs el or en, not 'de'"},
        {"", {"--language"}, "--language needs a value"},
        {"recording 2\nstart time-of-day 0\nstart seed 0\nstart language fr\n", {},
         "the recording's language 'fr' is not one this program speaks (el or en)"},
        {"recording 2\nstart time-of-day 0\nstart seed 0\nstart language EN\n", {}, "language needs a language code"},
    };
    // clang-format on
    ProgramDir dir;
    for (const Case& c : cases) {
        auto r = dir.run(c.script, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.named << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.named), std::string::npos) << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
        EXPECT_EQ(r.screen, "") << c.named;  // refused before the program ran
    }
}

// A script that ends with a mouse button held down: the idle limit ends the run as after keys.
TEST(HeadlessDriver, AHeldButtonAtTheEndOfTheScriptEndsByTheIdleLimit) {
    ProgramDir dir;
    for (const char* script :
         {"idle\nmouse 320 200 1\n", "wait 20\nidle\nmouse 320 84 1\n", "wait 20\nidle\nmouse 320 300 1\n"}) {
        auto r = dir.run(script, {"--mouse", "present", "--idle-limit", "5"});
        EXPECT_EQ(r.exitCode, 124) << script << r.errors;
    }
}

namespace {

class ScriptOrder : public zarvoni::testing::PcTest {};

}  // namespace

// A script is read a line at a time as the program runs; keys given in code after it still
// come after the whole script, blank lines and comments between.
TEST_F(ScriptOrder, StepsAddedAfterAScriptComeAfterAllOfIt) {
    ASSERT_EQ(backend.loadScript("key a\n\n# a comment\ntext bc\r\nkey d"), "");
    backend.key('e');
    std::string typed;
    while (typed.size() < 5) typed += zarvoni::pollKey();
    EXPECT_EQ(typed, "abcde");
    EXPECT_TRUE(backend.scriptDone());
}

// A recorded run replays with each key at its time on the clock: not before it, and at the
// first poll after it, whatever the steps before took; a time already past holds nothing up.
TEST_F(ScriptOrder, KeyAtATimeIsTakenAtTheFirstPollFromThen) {
    ASSERT_EQ(backend.loadScript("at 2.5\nkey a\nwait 0.3\nat 2.6\nkey b\nat 1\nkey c"), "");
    struct Taken {
        char key;
        double earliest_s, latest_s;
    };
    const Taken expected[] = {{'a', 2.5, 2.502}, {'b', 2.8, 2.802}, {'c', 2.8, 2.802}};
    for (const Taken& e : expected) {
        std::string key;
        while (key.empty()) key = zarvoni::pollKey();
        double t = machine.now_s();
        EXPECT_EQ(key, std::string(1, e.key));
        EXPECT_GE(t, e.earliest_s) << e.key;
        EXPECT_LE(t, e.latest_s) << e.key;
    }
}

// A run in English is recorded with its language, and its replay speaks it without being told.
TEST(HeadlessDriver, ARecordingCarriesItsLanguage) {
    ProgramDir dir;
    // The creation prompt's Enter, then Esc at the menu.
    const char* script = "idle\nkey enter\nwait 20\nidle\nkey esc\n";
    auto r = dir.run(script, {"--language", "en", "--record", dir.file("run.rec")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.screen.find("Your display adapter is VGA and is just right for Zarvoni V5.0"), std::string::npos)
        << r.screen;
    EXPECT_NE(r.screen.find("Thank you for playing Zarvoni."), std::string::npos) << r.screen;
    std::ifstream in(dir.file("run.rec"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\nstart language en\n"), std::string::npos);
    auto replay = dir.run("", {"--script", dir.file("run.rec"), "--verify"});
    EXPECT_EQ(replay.exitCode, 0) << replay.errors;
    EXPECT_EQ(replay.screen, r.screen);
}

TEST(HeadlessDriver, TonesAreWrittenWhenAskedFor) {
    ProgramDir dir;
    // The creation prompt's Enter, a new game with 40 coins, one spin, then Esc, yes, Esc.
    const char* script =
        "idle\nkey enter\nwait 20\nidle\nkey enter\nwait 0.01\nidle\nkey enter\nwait 0.01\nidle\n"
        "key enter\nwait 5\nidle\nkey esc\nwait 0.01\nidle\ntext n\nwait 0.01\nidle\nkey esc\n";
    auto r = dir.run(script, {"--tones", dir.file("tones.txt")});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    std::ifstream in(dir.file("tones.txt"));
    std::string header, tone;
    std::getline(in, header);
    EXPECT_TRUE(std::getline(in, tone) && !tone.empty()) << "no tone logged";
}

namespace {

bool isLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

// Every output replaces what stands at its name; a link planted there (or at the old
// temporary names) is replaced or left, never written through.
TEST(HeadlessDriver, OutputsNeverWriteThroughALink) {
    ProgramDir dir;
    zarvoni::testing::TempDir outside;
    const std::string names[] = {"screen.txt", "tones.txt", "final.png", "final.png.part", "shot.png", "shot.png.part"};
    for (const std::string& n : names) {
        outside.write(n, "someone's " + n);
        ASSERT_EQ(symlink(outside.file(n).c_str(), dir.file(n).c_str()), 0);
    }
    auto r = dir.run(
        "idle\nshot " + dir.file("shot.png") + "\nkey esc\n",
        {"--screen", dir.file("screen.txt"), "--tones", dir.file("tones.txt"), "--final-shot", dir.file("final.png")});
    EXPECT_EQ(r.errors.find("cannot write"), std::string::npos) << r.errors;
    EXPECT_NE(r.exitCode, 74);
    for (const std::string& n : names) EXPECT_EQ(zarvoni::testing::readAll(outside.file(n)), "someone's " + n) << n;
    for (const char* n : {"screen.txt", "tones.txt", "final.png", "shot.png"}) {
        EXPECT_FALSE(isLink(dir.file(n))) << n;
        EXPECT_NE(zarvoni::testing::readAll(dir.file(n)), "") << n;
    }
    EXPECT_EQ(zarvoni::testing::readAll(dir.file("final.png")).substr(1, 3), "PNG");
}

// An output that cannot be written: one line naming it and why, and exit code 74.
TEST(HeadlessDriver, OutputsThatCannotBeWrittenSaySoWithExitCode74) {
    ProgramDir dir;
    auto r = dir.run("idle\nshot /missing/shot.png\nkey esc\n",
                     {"--tones", "/missing/t.txt", "--screen", "/missing/s.txt", "--final-shot", "/missing/f.png"});
    EXPECT_EQ(r.exitCode, 74) << r.errors;
    for (const char* n : {"/missing/shot.png", "/missing/t.txt", "/missing/s.txt", "/missing/f.png"})
        EXPECT_NE(r.errors.find(std::string("cannot write ") + n +
                                ": making a temporary file beside it: No such file or directory"),
                  std::string::npos)
            << n << "\n"
            << r.errors;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 4) << r.errors;
}

// --record takes its file only when the session begins, and one run at a time.
TEST(HeadlessDriver, ARecordingIsNeverMixedNorWrittenThroughNorWaitedOn) {
    ProgramDir dir;
    zarvoni::testing::TempDir outside;
    const std::string old = "# an older session\nrecording 1\n";
    std::ofstream(dir.file("old.txt")) << old;
    // Refused before the session begins: the old recording stays.
    auto refused = dir.run("frobnicate\n", {"--record", dir.file("old.txt")});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(zarvoni::testing::readAll(dir.file("old.txt")), old);
    // A second run recording into the same file is refused in one line.
    int held = open(dir.file("old.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    auto second = dir.run("key esc\n", {"--record", dir.file("old.txt")});
    close(held);
    EXPECT_EQ(second.exitCode, 2) << second.errors;
    EXPECT_NE(second.errors.find("another run is recording into it"), std::string::npos) << second.errors;
    EXPECT_EQ(zarvoni::testing::readAll(dir.file("old.txt")), old);
    // A link: not followed. A FIFO: refused at once, never waited on.
    outside.write("victim", "someone's");
    ASSERT_EQ(symlink(outside.file("victim").c_str(), dir.file("link.txt").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.txt").c_str(), 0600), 0);
    for (const char* name : {"link.txt", "fifo.txt"}) {
        auto r = dir.run("key esc\n", {"--record", dir.file(name)});
        EXPECT_EQ(r.exitCode, 2) << name << r.errors;
        EXPECT_NE(r.errors.find("cannot write " + dir.file(name)), std::string::npos) << r.errors;
    }
    EXPECT_EQ(zarvoni::testing::readAll(outside.file("victim")), "someone's");
    // And as the script: a FIFO or a directory is refused at once.
    for (const char* name : {"fifo.txt", "."}) {
        auto r = dir.run("", {"--script", dir.file(name)});
        EXPECT_EQ(r.exitCode, 2) << r.errors;
        EXPECT_NE(r.errors.find("cannot read the script"), std::string::npos) << r.errors;
    }
}

// A disk that fills up mid-session: the recording ends with whole lines, says so (exit 74),
// and replays as one cut short.
TEST(HeadlessDriver, ARecordingOnAFullDiskEndsWithWholeLines) {
    ProgramDir dir;
    const std::string command = "cd '" + dir.path() +
                                "' && trap '' XFSZ && ulimit -f 4 && printf 'idle\\nkey enter\\nwait 0.01\\nidle\\nkey "
                                "enter\\nwait 20\\nkey esc\\nkey n\\nkey esc\\n' > keys.txt && ./zarvoni-headless "
                                "--script keys.txt --record full.txt >/dev/null 2>err.txt; echo $? > code.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(zarvoni::testing::readAll(dir.file("code.txt")), "74\n");
    EXPECT_NE(zarvoni::testing::readAll(dir.file("err.txt")).find("the recording ends before it"), std::string::npos);
    std::string recording = zarvoni::testing::readAll(dir.file("full.txt"));
    EXPECT_LE(recording.size(), 2048u);
    ASSERT_FALSE(recording.empty());
    EXPECT_EQ(recording.back(), '\n');
    auto r = dir.run("", {"--script", dir.file("full.txt"), "--verify", "--idle-limit", "5"});
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.errors.find("where it was cut short"), std::string::npos) << r.errors;
}

// A script or recording from outside is bounded, and a message quotes only a piece of it.
TEST(HeadlessDriver, HugeInputIsRefusedWithAShortMessage) {
    ProgramDir dir;
    const std::string huge(5 << 20, 'x');
    for (const std::string& script : {"key " + huge + "\n", huge + "\n", "wait " + huge + "\n"}) {
        auto r = dir.run(script);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_LT(r.errors.size(), 200u) << r.errors.substr(0, 300);
    }
    std::ofstream(dir.file("big.txt")) << "recording 1\n" << std::string(17 << 20, '#') << "\n";
    auto r = dir.run("", {"--script", dir.file("big.txt")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("a recording of more than 16777216 bytes"), std::string::npos) << r.errors;
}
