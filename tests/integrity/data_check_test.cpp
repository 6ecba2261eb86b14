// The data-file check on copies of the shipped data files: the built-in sum is the sum of
// the committed files, intact files pass, every kind of damage fails with exit code 3.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "dos/dos_files.h"
#include "dos/host.h"
#include "formats/icon_loader.h"
#include "integrity/data_check.h"
#include "platform/cp737.h"
#include "platform/errors.h"
#include "startup/startup_pictures.h"
#include "tests/support/headless_pc.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_files.h"

namespace zarvoni::testing {
namespace {

namespace fs = std::filesystem;
using namespace literals;

// The code page 737 bytes of a literal as a string. (Clang 14 fails to compile a string
// constructed straight from the literal.)
std::string text(std::string_view cp737) { return std::string(cp737); }

const std::string kAsked = text("'Ελενχος δεδομένων ... "_cp);
const std::string kFailed = text("λάθως βρέθηκε !"_cp);

std::string shipped(std::string_view extension) {
    return sourceDir() + "/assets/data/ZARVONI" + std::string(extension);
}

// The program's directory: copies of the shipped files beside a pretended program file.
class DataCheck : public PcTest {
protected:
    // Copies the files anew for each test, so a test may damage them freely. No program file is
    // written: only its path is set, and the check looks for the data files in that path's
    // directory.
    DataCheck() {
        for (auto e : dataFileExtensions) fs::copy_file(shipped(e), file(e));
        overrideRunningProgramPath(dir.file("zarvoni"));
    }
    // Drops the temporary path while dir still exists: a destructor's body runs before the members
    // are destroyed.
    ~DataCheck() override { overrideRunningProgramPath(""); }
    std::string file(std::string_view extension) const { return dir.file("ZARVONI" + std::string(extension)); }
    // Runs the check: the exit code it ended with, or -1 when it returned.
    int check() {
        // The log has to begin at the top left, because the tests read it from rows 1 and 2.
        locateCursor(1, 1);
        try {
            // Only ProgramExit is turned into a number. Another exception, such as the
            // RuntimeError of a failed read, passes through to the test.
            checkDataFiles();
            return -1;
        } catch (const ProgramExit& e) {
            return e.code;
        }
    }
    TempDir dir;
};

TEST(DataFilesCrc, IsTheSumOfTheCommittedDataFiles) {
    uLong sum = crc32(0, nullptr, 0);
    for (auto e : dataFileExtensions) {
        std::string bytes = readAll(shipped(e));
        ASSERT_FALSE(bytes.empty()) << "missing " << shipped(e);
        // Of each icon only the first 766 bytes count, while the title picture counts whole. The
        // minimum matters for a short icon: a plain resize would pad 765 bytes with a zero up to
        // 766 and sum a byte the file does not have.
        if (e != ".OVL") bytes.resize(std::min<std::size_t>(bytes.size(), 766));
        // One sum runs on from file to file, so the order in dataFileExtensions is part of the
        // result.
        sum = crc32(sum, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", sum);
    EXPECT_EQ(dataFilesCrc, sum) << "the build's sum of assets/data differs from zlib's " << hex;
}

TEST_F(DataCheck, ShippedFilesPassWithOkAndAnEmptyLine) {
    EXPECT_EQ(check(), -1);
    EXPECT_EQ(hpc.textRow(1).substr(0, kAsked.size() + 3), kAsked + "Ok.");
    EXPECT_EQ(hpc.textRow(2), std::string(80, ' '));
    EXPECT_EQ(cursorRow(), 3);
}

TEST_F(DataCheck, DamageFailsWithExitCodeThree) {
    // clang-format off
    struct Case {
        const char* name;
        std::function<void()> damage;
        bool passes;
    } cases[] = {
        {"two icons swapped",
         [&] {
             // The same bytes are all present afterwards, but two files trade places in the
             // running sum. The third name is needed because a rename onto an existing file
             // replaces it.
             fs::rename(file(".O10"), file(".tmp"));
             fs::rename(file(".O11"), file(".O10"));
             fs::rename(file(".tmp"), file(".O11"));
         },
         false},
        {"ZARVONI.OV5 deleted", [&] { fs::remove(file(".OV5")); }, false},
        {"bytes appended to the title picture", [&] { std::ofstream(file(".OVL"), std::ios::app) << "x"; }, false},
        {"bytes appended to an icon", [&] { std::ofstream(file(".OV3"), std::ios::app) << "extra"; }, true},
        {"an icon one byte short", [&] { fs::resize_file(file(".O17"), 765); }, false},
        {"one byte of an icon changed",
         [&] {
             // Opening for both reading and writing keeps the contents; an output stream alone
             // would empty the file. Offset 400 lies within the 766 bytes that count, and the case
             // needs the shipped byte there to be something other than 0x5A.
             std::fstream f(file(".OV9"), std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(400);
             f.put('\x5A');
         },
         false},
        {"names in lower case", [&] {
             for (auto e : dataFileExtensions) {
                 std::string lower = "zarvoni" + std::string(e);
                 for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                 fs::rename(file(e), dir.file(lower));
             }
         }, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty directory, since copy_file throws when its target exists,
        // and renamed files of an earlier case would still be lying there.
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
        for (auto e : dataFileExtensions) fs::copy_file(shipped(e), file(e));
        c.damage();
        setScreenMode(ScreenMode::text80x25);
        EXPECT_EQ(check(), c.passes ? -1 : 3);
        EXPECT_EQ(hpc.textRow(1).substr(0, kAsked.size() + 3), kAsked + (c.passes ? "Ok." : kFailed.substr(0, 3)));
        if (!c.passes) {
            EXPECT_EQ(hpc.textRow(1).substr(kAsked.size(), kFailed.size()), kFailed);
        }
    }
    EXPECT_FALSE(fs::exists(file(".tmp")));
}

TEST_F(DataCheck, CheckingChangesNoFile) {
    fs::remove(file(".OV5"));
    EXPECT_EQ(check(), 3);
    EXPECT_FALSE(fs::exists(file(".OV5")));  // not created by the check
    // One fewer than the files copied, so the check left neither a new file nor a temporary one.
    EXPECT_EQ(entriesIn(dir.path()), 17u);
}

TEST_F(DataCheck, ReadErrorGoesToTheErrorTrap) {
    injectFileFault(FileOperation::read, EIO);
    try {
        check();
        FAIL() << "the read error was swallowed";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), errorCode::deviceIo);
    }
}

// Every data file under two spellings with different bytes (the check asks for ".OV1", the
// game's loader for ".ov1"): the check passes exactly when the icons the game then draws are
// the shipped ones, that is when both read the same files.
TEST_F(DataCheck, TheCheckAndTheGameReadTheSameFilesWhateverTheSpelling) {
    auto upper = [](std::string_view e) {
        std::string u(e);
        for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    };
    for (bool shippedUnderTheChecksSpelling : {true, false}) {
        SCOPED_TRACE(shippedUnderTheChecksSpelling ? "shipped as .OV1" : "shipped as .ov1");
        for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
        fs::copy_file(shipped(".OVL"), file(".OVL"));
        for (std::size_t i = 0; i < spriteSlots.size(); ++i) {
            const std::string_view ext = spriteSlots[i].extension;
            const std::string decoy = shipped(upper(spriteSlots[(i + 1) % spriteSlots.size()].extension));
            const std::string real = shipped(upper(ext));
            fs::copy_file(shippedUnderTheChecksSpelling ? real : decoy, file(upper(ext)));
            fs::copy_file(shippedUnderTheChecksSpelling ? decoy : real, file(ext));
        }
        setScreenMode(ScreenMode::text80x25);
        const bool passed = check() == -1;

        setScreenMode(ScreenMode::graphics640x480);
        bool drawnAsShipped = true;
        for (const SpriteSlot& slot : spriteSlots) {
            std::int16_t drawn = 1, reference = 1;
            loadIconImage(file(slot.extension), 0, 0, drawn);
            loadIconImage(shipped(upper(slot.extension)), 40, 0, reference);
            ASSERT_EQ(drawn, 0);
            ASSERT_EQ(reference, 0);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    drawnAsShipped = drawnAsShipped && machine.pixel(x, y) == machine.pixel(40 + x, y);
        }
        EXPECT_EQ(passed, drawnAsShipped);
        EXPECT_EQ(passed, shippedUnderTheChecksSpelling);
    }
}

// ---- the whole program -------------------------------------------------------------------

const char* const kDefaultConfiguration = "V4.0\r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n";

TEST(DataCheckInTheProgram, MissingPictureEndsTheStartWithExitCodeThree) {
    ProgramDir program;
    std::ofstream(program.file("ZARVONI.CFG"), std::ios::binary) << kDefaultConfiguration;
    fs::remove(program.file("ZARVONI.OV5"));
    // An empty script is enough, as the start ends at the failed check and no menu has to be left.
    ProgramRun r = program.run("");
    EXPECT_EQ(r.exitCode, 3) << r.screen << r.errors;
    EXPECT_NE(r.screen.find("'Ελενχος δεδομένων ... λάθως βρέθηκε !"), std::string::npos) << r.screen;
    // Nothing after it: the failure is the last line of the log.
    EXPECT_EQ(r.screen.substr(r.screen.size() - std::string("λάθως βρέθηκε !\n").size()), "λάθως βρέθηκε !\n");
}

TEST(DataCheckInTheProgram, ShippedFilesPass) {
    ProgramDir program;
    std::ofstream(program.file("ZARVONI.CFG"), std::ios::binary) << kDefaultConfiguration;
    ProgramRun r = program.run("idle\nkey esc\n", {"--idle-limit", "5"});
    EXPECT_NE(r.screen.find("'Ελενχος δεδομένων ... Ok.\n"), std::string::npos) << r.screen << r.errors;
}

}  // namespace
}  // namespace zarvoni::testing
