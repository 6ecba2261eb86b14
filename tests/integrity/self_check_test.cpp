// The self-check of the program file: on small made-up program files (any byte can change
// there), and on copies of the built program, which must still run after its sum is stamped
// and rewritten.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>

#include "dos/dos_files.h"
#include "dos/host.h"
#include "formats/crc32.h"
#include "integrity/self_check.h"
#include "platform/cp737.h"
#include "platform/errors.h"
#include "runtime/keys.h"
#include "runtime/traps.h"
#include "tests/support/headless_pc.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_files.h"
#include "ui/texts.h"

namespace zarvoni::testing {
namespace {

namespace fs = std::filesystem;
using namespace literals;

// The code page 737 bytes of a literal as a string. (Clang 14 fails to compile a string
// constructed straight from the literal.)
std::string text(std::string_view cp737) { return std::string(cp737); }

const std::string kPassed = text("Αυτοέλενχος ιου...Τέλος ... Ok."_cp);
const std::string kWarned = text("Αυτοέλενχος ιου...Τέλος ...Πρόβλημα..!"_cp);
const std::string kQuestion = text("Θες να συνεχειστεί η εκτέλεση και να αλλάξει το CRC table στο τρέχον;(Ν/Ο)"_cp);
const std::string kNotFoundEnd = text(" δεν βρέθηκε προφανός άλλαξες δισκέττες."_cp);
const std::string kNotFoundSecond = text("Το πρόγραμμα δεν αποκλείετε να έχει προσβληθεί από ιο..."_cp);

std::uint32_t storedSum(const std::string& bytes) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(kStoredSumOffset + i)]);
    return v;
}

void putSum(std::string& bytes, std::uint32_t sum) {
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(kStoredSumOffset + i)] = static_cast<char>(sum >> (8 * i));
}

// A program file of n bytes whose stored sum is right.
std::string stampedProgram(std::size_t n) {
    std::mt19937 rng(static_cast<unsigned>(n));
    std::string bytes(n, '\0');
    for (auto& c : bytes) c = static_cast<char>(rng());
    // The sum can be taken before it is stored, because its own four bytes lie in the first 128,
    // which programFileSum leaves out.
    putSum(bytes, programFileSum(bytes));
    return bytes;
}

class SelfCheck : public PcTest {
protected:
    ~SelfCheck() override { overrideRunningProgramPath(""); }
    // Pretends the program is this file.
    std::string install(const std::string& bytes) {
        const std::string path = dir.write("zarvoni", bytes);
        // The owner needs write permission, since the check fails on a program file it cannot
        // write to even when the sum is right.
        chmod(path.c_str(), 0755);
        overrideRunningProgramPath(path);
        return path;
    }
    // Runs the check: the exit code it ended with, or -1 when it returned.
    int check() {
        setScreenMode(ScreenMode::text80x25);
        try {
            checkProgramFile();
            return -1;
        } catch (const ProgramExit& e) {
            return e.code;
        }
    }
    std::string program() const { return readAll(dir.file("zarvoni")); }
    TempDir dir;
};

TEST_F(SelfCheck, StampedFilePassesWithOk) {
    install(stampedProgram(70'000));  // two full blocks and a part
    EXPECT_EQ(check(), -1);
    EXPECT_EQ(hpc.textRowUtf8(1).substr(0, std::string("Αυτοέλενχος ιου...Τέλος ... Ok.").size()),
              "Αυτοέλενχος ιου...Τέλος ... Ok.");
    EXPECT_EQ(hpc.textRow(1).substr(0, kPassed.size()), kPassed);
    EXPECT_EQ(cursorRow(), 2);
}

TEST_F(SelfCheck, OnlyBytesFromOffset128OnCount) {
    const std::string good = stampedProgram(60'128);  // exactly two blocks
    struct Case {
        std::size_t offset;
        bool passes;
    } cases[] = {{0, true},    {9, true},    {68, true},      {69, true},      {72, true},
                 {87, true},   {92, true},   {127, true},     {88, false},     {91, false},
                 {128, false}, {129, false}, {30'127, false}, {30'128, false}, {60'127, false}};
    for (const auto& c : cases) {
        std::string bytes = good;
        bytes[c.offset] = static_cast<char>(bytes[c.offset] ^ 0x20);
        install(bytes);
        backend.key('o');  // answers a warning, if there is one
        EXPECT_EQ(check(), c.passes ? -1 : 2) << "offset " << c.offset;
        EXPECT_EQ(hpc.textRow(1).substr(0, (c.passes ? kPassed : kWarned).size()), c.passes ? kPassed : kWarned)
            << "offset " << c.offset;
        EXPECT_EQ(program(), bytes) << "offset " << c.offset;  // nothing written either way
        while (pc().keysWaiting() > 0) pollKey();
    }
}

TEST_F(SelfCheck, WarningTextsNameTheProgram) {
    std::string bytes = stampedProgram(1000);
    bytes[500] ^= 1;
    const std::string path = install(bytes);
    backend.key('o');
    EXPECT_EQ(check(), 2);
    const std::string lines[] = {
        kWarned,
        text("Το αρχείο "_cp) + path + text(" ΕΧΕΙ ΑΛΛΑΞΕΙ ΠΡΟΦΑΝΟΣ ΑΠΟ ΙΟ!!!!!!"_cp),
        text("Εαν είσε ΣΙΓΟΥΡΟΣ ότι δεν έχει πειραχτεί από ιο τότε μπωρείς να το"_cp),
        text("χρησημοποιείς έτσι επιλέγοντας (Ν)αι.(Χωρίς αυτό το μύνημα.)"_cp),
        text("Εάν πιστεύεις ότι το αρχείο "_cp) + path + text(" έχει προσβληθεί από ιο"_cp),
        text("τότε ο ιος είναι στην μνήμη!!!!!"_cp),
        kQuestion,
    };
    // Long lines wrap onto the next row; read the screen as one text.
    std::string screen;
    // The rows are joined without a separator, each 80 characters wide, so a line that wraps at
    // the right edge is whole again. Where it wraps depends on the length of the temporary path.
    for (int row = 1; row <= 25; ++row) screen += hpc.textRow(row);
    std::size_t at = 0;
    for (const auto& line : lines) {
        std::size_t found = screen.find(line, at);
        ASSERT_NE(found, std::string::npos) << cp737ToUtf8(line);
        at = found + line.size();
    }
}

TEST_F(SelfCheck, EveryYesKeyStoresTheSumAndTheNextStartPasses) {
    // Yes is accepted as the Latin or the Greek letter in either case. A Greek letter is one byte
    // in code page 737, so key[0] is the whole key.
    for (std::string_view key : {std::string_view("N"), std::string_view("n"), "ν"_cp, "Ν"_cp}) {
        std::string bytes = stampedProgram(5000);
        putSum(bytes, 0x12345678);
        install(bytes);
        // A mode other than install's 0755, so that giving the file a fixed mode instead of
        // keeping its own would show.
        chmod(dir.file("zarvoni").c_str(), 0751);
        backend.key(static_cast<std::uint8_t>(key[0]));
        EXPECT_EQ(check(), -1) << cp737ToUtf8(key);
        const std::string after = program();
        EXPECT_EQ(storedSum(after), programFileSum(bytes));
        // The expected file is the old one with only the sum replaced. That sum can be computed
        // from the bytes with the wrong sum in them, as the stored field is not summed.
        putSum(bytes, programFileSum(bytes));
        EXPECT_EQ(after, bytes);  // nothing else changed
        struct stat st {};
        stat(dir.file("zarvoni").c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, 0751u);
        EXPECT_EQ(entriesIn(dir.path()), 1u);
        // No key is queued this time: the stored sum now matches, so nothing is asked.
        EXPECT_EQ(check(), -1);
        EXPECT_EQ(hpc.textRow(1).substr(0, kPassed.size()), kPassed);
    }
}

TEST_F(SelfCheck, EveryNoKeyStopsWithoutWriting) {
    for (std::string_view key : {std::string_view("O"), std::string_view("o"), "ο"_cp, "Ο"_cp}) {
        std::string bytes = stampedProgram(5000);
        putSum(bytes, 0);
        install(bytes);
        backend.key(static_cast<std::uint8_t>(key[0]));
        EXPECT_EQ(check(), 2) << cp737ToUtf8(key);
        EXPECT_EQ(program(), bytes);
    }
}

// In English the question is "(Y/N)": Y goes on, N stops; O (no in Greek) is no answer.
TEST_F(SelfCheck, InEnglishYGoesOnAndNStops) {
    chooseLanguage(Language::english);
    for (char yes : {'Y', 'y'}) {
        std::string bytes = stampedProgram(5000);
        putSum(bytes, 0x12345678);
        install(bytes);
        backend.key('o');
        backend.key(static_cast<std::uint8_t>(yes));
        EXPECT_EQ(check(), -1) << yes;
        EXPECT_EQ(storedSum(program()), programFileSum(bytes));
        std::string screen;
        for (int row = 1; row <= 25; ++row) screen += hpc.textRowUtf8(row) + "\n";
        EXPECT_NE(screen.find("? (Y/N)"), std::string::npos) << screen;
    }
    for (char no : {'N', 'n'}) {
        std::string bytes = stampedProgram(5000);
        putSum(bytes, 0);
        install(bytes);
        backend.key(static_cast<std::uint8_t>(no));
        EXPECT_EQ(check(), 2) << no;
        EXPECT_EQ(program(), bytes);
    }
}

TEST_F(SelfCheck, OtherKeysAreIgnored) {
    std::string bytes = stampedProgram(5000);
    putSum(bytes, 0);
    install(bytes);
    // None of these counts as an answer, y included, since yes is N here. They are followed by a
    // call from the same queue, placed before the o, that looks at the file while the question is
    // still open.
    backend.key('\r');
    backend.key(27);
    backend.key('y');
    backend.key(' ');
    backend.extendedKey(0x48);  // up
    bool stillAsking = false;
    backend.call([&] { stillAsking = program() == bytes; });
    backend.key('o');
    EXPECT_EQ(check(), 2);
    EXPECT_TRUE(stillAsking);
}

TEST_F(SelfCheck, SoundKeyIsServicedWhileItAsks) {
    std::string bytes = stampedProgram(5000);
    putSum(bytes, 0);
    install(bytes);
    int presses = 0;
    // F2 must reach its trap handler from within the wait for an answer. It is queued before the
    // o, so a wait that left traps unserviced would end with presses still 0.
    onTrap(Trap::f2, [&] { ++presses; });
    setTrapState(Trap::f2, TrapState::on);
    backend.extendedKey(0x3C);  // F2
    backend.key('o');
    EXPECT_EQ(check(), 2);
    EXPECT_EQ(presses, 1);
}

TEST_F(SelfCheck, FileOf128BytesSumsToZero) {
    // Nothing follows the first 128 bytes, and the CRC of no bytes is 0. This is the shortest file
    // the check accepts: one of 127 bytes takes the not-found path in the next test.
    std::string bytes = stampedProgram(128);
    EXPECT_EQ(storedSum(bytes), 0u);
    install(bytes);
    EXPECT_EQ(check(), -1);
    putSum(bytes, 0xCAFEF00D);
    install(bytes);
    backend.key('n');
    EXPECT_EQ(check(), -1);
    EXPECT_EQ(storedSum(program()), 0u);
}

TEST_F(SelfCheck, MissingShortOrUnreadableFileTakesTheNotFoundPath) {
    // clang-format off
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  // the program path
        bool logStarted;                       // "Αυτοέλενχος ιου..." came first
    } cases[] = {
        {"missing", [&] { return dir.file("gone"); }, false},
        {"127 bytes", [&] { return install(std::string(127, 'x')); }, true},
        {"read error", [&] {
             std::string p = install(stampedProgram(1000));
             injectFileFault(FileOperation::read, EIO);
             return p;
         }, true},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.prepare();
        // install has already set this path, but the missing case installs nothing and needs it
        // set here.
        overrideRunningProgramPath(path);
        EXPECT_EQ(check(), 2);
        std::string screen;
        for (int row = 1; row <= 25; ++row) screen += hpc.textRow(row);
        const std::string first = text("Το αρχείο "_cp) + path + kNotFoundEnd;
        const std::size_t at = screen.find(first);
        ASSERT_NE(at, std::string::npos);
        // One screen cell holds one code page byte, so the length is also a position: the message
        // follows the opening words on the same row, or starts at 0 when the file is missing and
        // the log never began.
        EXPECT_EQ(at, c.logStarted ? text("Αυτοέλενχος ιου..."_cp).size() : 0u);
        EXPECT_NE(screen.find(kNotFoundSecond, at + first.size()), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(dir.file("gone")));  // nothing created
}

TEST_F(SelfCheck, FileGoneBeforeTheYesTakesTheNotFoundPath) {
    std::string bytes = stampedProgram(5000);
    putSum(bytes, 0);
    const std::string path = install(bytes);
    // Queued ahead of the yes: the check has read the file by then, and must find it gone when it
    // comes to store the sum instead of creating a new one.
    backend.call([&] { fs::remove(path); });  // the diskette was changed meanwhile
    backend.key('n');
    EXPECT_EQ(check(), 2);
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += hpc.textRow(row);
    EXPECT_NE(screen.find(kNotFoundSecond), std::string::npos);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(SelfCheck, ReadOnlyProgramGoesToTheErrorTrap) {
    const std::string path = install(stampedProgram(1000));
    // The sum is right; only the write permission is missing. The error must therefore come before
    // the log's first words, whatever the contents would have shown.
    chmod(path.c_str(), 0555);
    try {
        check();
        FAIL() << "no error for a read-only program";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code(), errorCode::permissionDenied);
    }
    EXPECT_EQ(hpc.textRow(1), std::string(80, ' '));  // before any of its log
}

// ---- the built program ---------------------------------------------------------------------

const char* const kDefaultConfiguration = "V4.0\r\n 100 \r\n 800 \r\n 70 \r\n 70 \r\n";

// Flips one byte of the compiler's note in the program (the .comment section, which is
// summed but never loaded), so the program still runs.
void changeOneByte(const std::string& path) {
    std::string bytes = readAll(path);
    // The first match is used and only its G changed, so the length and the other offsets stay the
    // same. The match must lie at offset 128 or later, or the sum would not notice the change.
    const std::size_t at = bytes.find("GCC: (");
    ASSERT_NE(at, std::string::npos);
    ASSERT_GE(at, static_cast<std::size_t>(kUnsummedBytes));
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    f.put('g');
}

class BuiltProgram : public ::testing::Test {
protected:
    BuiltProgram() { std::ofstream(dir.file("ZARVONI.CFG"), std::ios::binary) << kDefaultConfiguration; }
    std::string programPath() const { return dir.file("zarvoni-headless"); }
    // Leaves through the main menu's Esc, which puts the start-up log back on the screen.
    ProgramRun start(const std::string& script) const {
        return dir.run(script + "idle\nkey esc\n", {"--idle-limit", "5"});
    }
    ProgramDir dir;
};

TEST_F(BuiltProgram, FreshBuildPassesItsOwnCheck) {
    ProgramRun r = start("");
    EXPECT_NE(r.screen.find("Αυτοέλενχος ιου...Τέλος ... Ok.\n"), std::string::npos) << r.screen << r.errors;
}

TEST_F(BuiltProgram, ChangedProgramWarnsAndAfterYesPassesAgain) {
    changeOneByte(programPath());
    struct stat before {};
    stat(programPath().c_str(), &before);
    ProgramRun warned = start("key n\n");
    EXPECT_NE(warned.screen.find("Αυτοέλενχος ιου...Τέλος ...Πρόβλημα..!\n"), std::string::npos) << warned.screen;
    EXPECT_NE(warned.screen.find("'Ελενχος δεδομένων ... Ok."), std::string::npos) << warned.screen;  // went on
    struct stat after {};
    stat(programPath().c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);

    ProgramRun again = start("");
    EXPECT_NE(again.screen.find("Αυτοέλενχος ιου...Τέλος ... Ok.\n"), std::string::npos)
        << again.screen << again.errors;
}

TEST_F(BuiltProgram, NoAnswerStopsTheStart) {
    changeOneByte(programPath());
    const std::string bytes = readAll(programPath());
    ProgramRun r = start("key o\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.screen.find("(Ν/Ο)"), std::string::npos) << r.screen;
    EXPECT_EQ(r.screen.find("Η κάρτα σου"), std::string::npos) << r.screen;  // no further
    EXPECT_EQ(readAll(programPath()), bytes);
}

TEST_F(BuiltProgram, ReadOnlyProgramEndsThroughTheErrorTrap) {
    // Reading and running remain allowed, so the program starts and then fails on its own file for
    // want of write permission. That leaves through the error trap with exit code 0, not the 2 of
    // a refused start.
    chmod(programPath().c_str(), 0555);
    ProgramRun r = start("");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.screen.find("Δεν βρήσκω ένα βασηκό αρχείο για το Zarvoni V4.0 ..."), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find("Ευχαριστώ που χρησιμοποιείτε το Zarvoni."), std::string::npos) << r.screen;
}

// The browser's program file is its WebAssembly module: the build gives it a custom section
// of its own, first, that holds the sum at the same offset as in the ELF programs.
class StampedModule : public SelfCheck {
protected:
    // Returns an empty string when the tool fails, which the size comparison in the test then
    // reports. The quotes keep a path with spaces in one piece for the shell.
    static std::string stamp(const std::string& path) {
        const std::string cmd = "'" + binDir() + "/../tools/zarvoni-stamp' '" + path + "'";
        return std::system(cmd.c_str()) == 0 ? readAll(path) : std::string();
    }
};

TEST_F(StampedModule, SumSectionComesFirstAndTheCheckPasses) {
    // A module with a type section (one function type) and a custom section of its own.
    const std::string module{
        "\0asm\x01\0\0\0"
        "\x01\x04\x01\x60\x00\x00"
        "\x00\x03\x01n\x07",
        19};
    const std::string path = install(module);
    const std::string stamped = stamp(path);
    ASSERT_EQ(stamped.size(), module.size() + static_cast<std::size_t>(kUnsummedBytes) - 8);
    EXPECT_EQ(stamped.substr(0, 8), module.substr(0, 8));
    EXPECT_EQ(stamped.substr(8, 2), std::string("\0\x76", 2));  // custom section, 118 bytes
    EXPECT_EQ(stamped.substr(static_cast<std::size_t>(kUnsummedBytes)), module.substr(8));
    EXPECT_EQ(storedSum(stamped), programFileSum(stamped));
    EXPECT_EQ(stamp(path), stamped);  // stamped once only
    const std::string validate = "node -e \"process.exit(WebAssembly.validate(require('fs').readFileSync('" + path +
                                 "')) ? 0 : 1)\" 2>/dev/null";
    if (std::system("command -v node >/dev/null 2>&1") == 0) EXPECT_EQ(std::system(validate.c_str()), 0);
    EXPECT_EQ(check(), -1);
    EXPECT_EQ(hpc.textRow(1).substr(0, kPassed.size()), kPassed);
}

TEST_F(BuiltProgram, StampedProgramIsStillAnOrdinaryExecutable) {
    // The dynamic loader's own check of the headers, as ldd runs it.
    const std::string cmd = "ldd '" + programPath() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
}  // namespace zarvoni::testing
