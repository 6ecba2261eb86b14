// The start-up sequence: the program's directory from its path, and the start-up log with
// its colours, on a VGA and on an adapter that ends the start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dos/host.h"
#include "platform/cp737.h"
#include "platform/errors.h"
#include "startup/startup.h"
#include "tests/support/headless_pc.h"
#include "tests/support/run_program.h"
#include "ui/title_bar.h"

namespace zarvoni::testing {
namespace {

using namespace literals;

struct PathCase {
    const char* name;
    const char* path;
    const char* directory;
};

class ProgramDirectory : public ::testing::TestWithParam<PathCase> {};

TEST_P(ProgramDirectory, IsTheDriveAndEverythingUpToTheLastSeparator) {
    EXPECT_EQ(programDirectoryOf(GetParam().path), GetParam().directory);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramDirectory,
                         ::testing::Values(PathCase{"Absolute", "/opt/zarvoni/bin/zarvoni", "/opt/zarvoni/bin/"},
                                           PathCase{"InTheRoot", "/zarvoni", "/"},
                                           PathCase{"Relative", "games/zarvoni", "games/"},
                                           PathCase{"DriveAndPath", "C:/GAMES/ZARVONI.EXE", "C:/GAMES/"},
                                           PathCase{"DriveOnly", "C:ZARVONI.EXE", "C:"},
                                           PathCase{"NameOnly", "zarvoni", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The start in a directory of its own: the data files and a program file of 128 bytes,
// whose empty summed range passes the self-check with the zero stored in it.
class StartupLog : public ::testing::Test {
protected:
    StartupLog() {
        overrideRunningProgramPath(dir.file("zarvoni"));
        std::ofstream(dir.file("zarvoni"), std::ios::binary) << std::string(128, '\0');
    }
    ~StartupLog() override { overrideRunningProgramPath(""); }
    int start() {
        try {
            runStartup();
        } catch (const ProgramExit& e) {
            return e.code;
        }
        return -1;
    }
    static std::string row(const HeadlessPc& hpc, int r) {
        std::string text = hpc.textRowUtf8(r);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    ProgramDir dir;
};

TEST_F(StartupLog, AdapterOtherThanVgaEndsAfterItsTwoLinesInYellow) {
    HeadlessPc hpc(Adapter::ega);
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(row(hpc, 1), "Zarvoni V5.0" + cp737ToUtf8(bannerCredit()));
    EXPECT_EQ(hpc.attributeAt(1, 1), 0x0A);
    EXPECT_EQ(row(hpc, 2), "Αυτοέλενχος ιου...Τέλος ... Ok.");
    EXPECT_EQ(hpc.attributeAt(2, 1), 0x07);
    EXPECT_EQ(row(hpc, 3), "");
    EXPECT_EQ(row(hpc, 4), "Η κάρτα σου είναι EGA και δεν κάνει για το Zarvoni V5.0");
    EXPECT_EQ(row(hpc, 5), "Ισως σε νεώτερες εκδόσεις να υπάρχει αυτή η δυνατότητα.");
    EXPECT_EQ(hpc.attributeAt(4, 1), 0x0E);
    EXPECT_EQ(hpc.attributeAt(5, 1), 0x0E);
    EXPECT_EQ(row(hpc, 6), "");
    EXPECT_FALSE(std::filesystem::exists(dir.file("ZARVONI.CFG")));  // the configuration is not touched
}

TEST_F(StartupLog, VgaGoesOnToTheConfigurationAfterAnEmptyLine) {
    HeadlessPc hpc(Adapter::vga);
    hpc.backend.key(13, 0x1C);  // create the configuration with its defaults
    hpc.backend.waitForIdle();
    hpc.backend.key(27, 0x01);  // and leave the main menu
    EXPECT_EQ(start(), 0);
    // The exit draws the start-up log back.
    EXPECT_EQ(row(hpc, 4), "Η κάρτα σου είναι VGA και είναι ό,τι καλύτερο για το Zarvoni V5.0");
    EXPECT_EQ(hpc.attributeAt(4, 1), 0x0E);
    EXPECT_EQ(row(hpc, 5), "");
    EXPECT_EQ(hpc.attributeAt(6, 1), 0x07);
    EXPECT_TRUE(std::filesystem::exists(dir.file("ZARVONI.CFG")));
}

}  // namespace
}  // namespace zarvoni::testing
