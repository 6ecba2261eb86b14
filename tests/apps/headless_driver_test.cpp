#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/keys.h"
#include "runtime/screen.h"
#include "tests/support/headless_pc.h"
#include "tests/support/run_program.h"

using zarvoni::testing::ProgramDir;

TEST(HeadlessDriver, AdapterOtherThanVgaEndsWithBothLinesAndExitCodeZero) {
    ProgramDir dir;
    for (const char* adapter : {"ega", "cga", "hercules", "mda"}) {
        auto r = dir.run("", {"--adapter", adapter});
        EXPECT_EQ(r.exitCode, 0) << adapter << r.errors;
        EXPECT_NE(r.screen.find(" και δεν κάνει για το Zarvoni V5.0\nΙσως σε νεώτερες εκδόσεις να υπάρχει αυτή η δυνατότητα."),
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
    for (const char* script : {"idle\nmouse 320 200 1\n", "wait 20\nidle\nmouse 320 84 1\n",
                               "wait 20\nidle\nmouse 320 300 1\n"}) {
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
    EXPECT_NE(r.screen.find("Your display adapter is VGA and is just right for Zarvoni V5.0"), std::string::npos) << r.screen;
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
