#include <gtest/gtest.h>

#include <fstream>
#include <string>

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

TEST(HeadlessDriver, BadScriptIsRefusedWithItsLine) {
    ProgramDir dir;
    auto r = dir.run("key enter\nfrobnicate\n");
    EXPECT_EQ(r.exitCode, 65);
    EXPECT_NE(r.errors.find("script line 2"), std::string::npos);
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
