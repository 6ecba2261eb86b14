#include <gtest/gtest.h>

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
