// Recordings: what the file holds, what a damaged one is refused with, and that a session
// recorded by the headless driver replays to the same end, or says where it stopped agreeing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/emulated_clock.h"
#include "platform/recording.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_files.h"

using namespace zarvoni;
using zarvoni::testing::ProgramDir;
using zarvoni::testing::readAll;

namespace {

const std::string kStart = "start time-of-day 43200.000\nstart seed 43199\nstart adapter vga\nstart mouse none\n";
const std::string kHeader = "recording " + std::to_string(kRecordingVersion) + "\n" + kStart;

// A short game: the menu, the coins, one spin, a stop in the gamble, quitting, Esc.
const char* kSession =
    "key enter\nwait 0.01\nidle\nkey enter\nwait 0.01\nidle\nkey enter\nwait 0.01\nidle\nkey enter\nwait 0.01\n"
    "idle\nkey .\nwait 2\nidle\nkey esc\nwait 0.01\nidle\nkey n\nwait 0.5\nidle\nkey esc\n";

}  // namespace

TEST(Recording, InputsReadBackAsWritten) {
    struct Case {
        RecordedInput::Kind kind;
        std::uint8_t ascii, scan;
        char32_t unicode;
        int x, y, buttons;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {RecordedInput::Kind::key, 13, 0x1C, 0, 0, 0, 0, "key enter"},
        {RecordedInput::Kind::key, 0, 0x49, 0, 0, 0, 0, "key pageup"},
        {RecordedInput::Kind::key, 0, 0x86, 0, 0, 0, 0, "key code 0 134"},  // F12: no name
        {RecordedInput::Kind::text, 0, 0, U'ν', 0, 0, 0, "text ν"},
        {RecordedInput::Kind::text, 0, 0, U' ', 0, 0, 0, "text U+0020"},   // a blank would be lost
        {RecordedInput::Kind::text, 0, 0, 0x7F, 0, 0, 0, "text U+007F"},
        {RecordedInput::Kind::text, 0, 0, 0xD800, 0, 0, 0, "text U+D800"},  // a lone surrogate: no UTF-8
        {RecordedInput::Kind::text, 0, 0, 0, 0, 0, 0, "text U+0000"},
        {RecordedInput::Kind::text, 0, 0, U'#', 0, 0, 0, "text #"},
        {RecordedInput::Kind::mouse, 0, 0, 0, 639, 479, 3, "mouse 639 479 3"},
        {RecordedInput::Kind::quit, 0, 0, 0, 0, 0, 0, "quit"},
    };
    // clang-format on
    for (const auto& c : cases) {
        RecordedInput in;
        in.kind = c.kind;
        in.ascii = c.ascii;
        in.scan = c.scan;
        in.unicode = c.unicode;
        in.x = c.x;
        in.y = c.y;
        in.buttons = c.buttons;
        EXPECT_EQ(formatInput(in), c.text);
        RecordedInput back;
        ASSERT_EQ(parseInput(c.text, back), "") << c.text;
        EXPECT_EQ(formatInput(back), c.text);
    }
}

TEST(Recording, DamagedFilesAreRefusedNamingTheLine) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 1: not a Zarvoni recording"},
        {"key enter\n", "line 1: not a Zarvoni recording"},
        {"# a comment\nrecording 4\n", "line 2: not a Zarvoni recording"},
        {"recording 1\nstart time-of-day 43200.000\n", "line 1: recording 1 is from an earlier Zarvoni"},
        {"recording 2\nat 1 0.0 key enter\n", "line 2: the start's time-of-day and seed come first"},
        {"recording 2\nstart time-of-day 90000\n", "line 2: time-of-day needs seconds"},
        {"recording 2\nstart adapter svga\n", "line 2: unknown adapter"},
        {"recording 2\nstart directory 2F7\n", "line 2: directory needs an absolute path"},
        {"recording 2\nstart config " + std::string(2 * 4097, 'A') + "\n", "line 2: config needs the file's bytes"},
        {"recording 2\nstart date " + std::string(33, '9') + "\n", "line 2: date is too long"},
        {kHeader + "at 5 0.2 key enter\nat 6 0.1 key esc\n", "line 7: times go backwards"},
        {kHeader + "at 5 10000000.0 key enter\n", "line 6: at needs a boundary, a time"},
        {kHeader + "at 9007199254740993 1.0 key enter\n", "line 6: the boundary lies beyond any run's reach"},
        {kHeader + "at 9999999999999999999 1.0 key enter\n", "line 6: the boundary lies beyond any run's reach"},
        {"recording 2\nstart key-poll frame\n", "line 2: key-poll needs 'window' or seconds"},
        {kHeader + "at 5 0.1 key enter\nat 4 0.2 key esc\n", "line 7: boundaries go backwards"},
        {kHeader + "at 5 0.1 key frobnicate\n", "line 6: unknown key"},
        {kHeader + "at 5 0.1 text \xCE\n", "line 6: text is not UTF-8"},
        {kHeader + "at 5 0.1 mouse 1 2\n", "line 6: mouse needs x y buttons"},
        {kHeader + "at x 0.1 key enter\n", "line 6: at needs a boundary"},
        {kHeader + "check 5 0.1 screen 12345\n", "line 6: a check needs the screen's CRC-32"},
        {kHeader + "end 5 0.1 screen 12345678\n", "line 6: end needs its exit code"},
        {kHeader + "end 5 0.1 exit 0 screen 12345678\nat 6 0.2 key enter\n", "line 7: nothing may follow the end line"},
        {kHeader + "at 5 0.1 key enter\nstart seed 1\n", "line 7: start lines come before the inputs"},
        {"recording 2\nstart time-of-day 1\n", "line 2: the start's time-of-day and seed are missing"},
        // A torn last line is a recording cut short only when it is the last: here one follows.
        {kHeader + "at 5 0.1 key ent\nat 6 0.2 key esc", "line 6: unknown key"},
    };
    for (const auto& c : cases) {
        Recording r;
        std::string error = parseRecording(c.text, r);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nfor:\n" << c.text.substr(0, 200);
    }
}

// "U+" and the character's code: in hex from recording 3 on, as the notation means; a recording
// 2 wrote it in decimal and is read so, whatever its digits look like.
TEST(Recording, ACharacterCodeReadsAsItsRecordingsVersionWroteIt) {
    struct Case {
        int version;
        const char* code;
        char32_t read;      // or 0 for a refusal
        const char* error;  // its start
    };
    const Case cases[] = {
        {3, "U+0020", U' ', ""},
        {3, "U+0032", U'2', ""},
        {3, "U+10FFFF", 0x10FFFF, ""},
        {2, "U+32", U' ', ""},
        {2, "U+0032", U' ', ""},  // leading zeros: still decimal
        {2, "U+55296", 0xD800, ""},
        {3, "U+32", 0, "line 6: text U+ needs 4 to 6 hex digits"},
        {3, "U+00e9", 0, "line 6: text U+ needs 4 to 6 hex digits"},
        {3, "U+0000020", 0, "line 6: text U+ needs 4 to 6 hex digits"},
        {3, "U+110000", 0, "line 6: text U+ needs 4 to 6 hex digits up to 10FFFF"},
        {2, "U+00E9", 0, "line 6: text U+ needs a decimal code"},
        {2, "U+1114112", 0, "line 6: text U+ needs a decimal code"},
    };
    for (const Case& c : cases) {
        Recording r;
        std::string text = "recording " + std::to_string(c.version) + "\n" + kStart + "at 5 0.1 text " + c.code + "\n";
        std::string error = parseRecording(text, r);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.version << " " << c.code << ": " << error;
        if (!*c.error) {
            EXPECT_EQ(r.version, c.version);
            ASSERT_EQ(r.entries.size(), 1u) << c.code;
            EXPECT_EQ(r.entries[0].input.unicode, c.read) << c.version << " " << c.code;
        }
    }
}

// A recording comes from anyone: its recorded directory is a text to show, read as the path
// the program was told, and anything else is refused.
TEST(Recording, TheRecordedDirectoryMustBeAnAbsolutePrintableDirectory) {
    auto hex = [](const std::string& bytes) {
        static const char digits[] = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
        return out;
    };
    const std::string refused[] = {
        std::string("/tmp/x/EVIL.CFG\0/", 18),  // a NUL would end the name there
        "/tmp/x/" + std::string(85, 'B'),       // no separator at its end
        "EVIL/",                                // relative
        "/tmp/\x01/",
        "/tmp/\x7F/",
        "/" + std::string(4096, 'a') + "/",
        "",
    };
    for (const std::string& d : refused) {
        Recording r;
        EXPECT_NE(parseRecording(kHeader + "start directory " + hex(d) + "\n", r), "") << d.substr(0, 40);
    }
    for (const std::string& d :
         {std::string("/"), std::string("/home/ελένη/Zarvoni/"), std::string("/opt/zar voni/")}) {
        Recording r;
        EXPECT_EQ(parseRecording(kHeader + "start directory " + hex(d) + "\n", r), "") << d;
        EXPECT_EQ(r.start.directory, hex(d));
    }
}

TEST(Recording, ATornLastLineIsACutShortRecording) {
    Recording r;
    ASSERT_EQ(parseRecording(kHeader + "at 5 0.1 key enter\ncheck 9 0.2 scre", r), "");
    EXPECT_FALSE(r.complete);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].line, 6);
    // A whole last line without its end is kept.
    ASSERT_EQ(parseRecording(kHeader + "at 5 0.1 key enter\nat 6 0.2 key esc", r), "");
    EXPECT_EQ(r.entries.size(), 2u);
}

TEST(Recording, MessagesQuoteOnlyAShortPieceOfABadLine) {
    const std::string huge(1 << 20, 'x');
    for (const std::string& text :
         {kHeader + "at 5 0.1 key " + huge + "\n", "recording 2\nstart adapter " + huge + "\n", kHeader + huge + "\n",
          kHeader + "at 5 0.1 " + huge + "\x01\n"}) {
        Recording r;
        std::string error = parseRecording(text, r);
        EXPECT_NE(error, "");
        EXPECT_LT(error.size(), 120u) << error.substr(0, 200);
        EXPECT_EQ(error.find('\x01'), std::string::npos);
    }
}

TEST(Recording, ATimeReadsBackAsTheMomentItWasWrittenFor) {
    // Whole milliseconds read back exactly; a time that reads as the poll's start or its
    // rule's end is that moment itself, though it has more digits than a line keeps.
    const double now = 1.0 / 7, end = 3.0 / 7;
    EXPECT_EQ(timeAsRecorded("0.250000", now, end), 0.25);
    EXPECT_EQ(timeAsRecorded(formatTime(0.321), now, end), 0.321);
    EXPECT_EQ(timeAsRecorded(formatTime(now), now, end), now);
    EXPECT_EQ(timeAsRecorded(formatTime(end), now, end), end);
}

TEST(Recording, HeadlessSessionReplaysToTheSameEnd) {
    ProgramDir dir;
    auto made = dir.run(kSession, {"--record", dir.file("session.txt")});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    std::string recording = readAll(dir.file("session.txt"));
    ASSERT_NE(recording.find("\nend "), std::string::npos) << recording;
    ASSERT_NE(recording.find(" text .\n"), std::string::npos) << recording;

    std::ofstream(dir.file("replay.txt")) << recording;
    auto replayed = dir.run("", {"--script", dir.file("replay.txt"), "--verify"});
    EXPECT_EQ(replayed.exitCode, 0) << replayed.errors;
    EXPECT_EQ(replayed.screen, made.screen);
    EXPECT_NE(replayed.errors.find("the replay matched the recording ("), std::string::npos) << replayed.errors;

    // Cut short after its third input: what is there still agrees.
    std::istringstream lines(recording);
    std::string cut;
    int inputs = 0;
    for (std::string line; std::getline(lines, line) && inputs < 3;) {
        cut += line + "\n";
        inputs += line.rfind("at ", 0) == 0;
    }
    std::ofstream(dir.file("cut.txt")) << cut;
    auto shortRun = dir.run("", {"--script", dir.file("cut.txt"), "--verify", "--idle-limit", "5"});
    EXPECT_EQ(shortRun.exitCode, 0) << shortRun.errors;
    EXPECT_NE(shortRun.errors.find("where it was cut short"), std::string::npos) << shortRun.errors;
}

// A recording 2 with its typed characters in decimal codes replays as it did; the same digits
// in a recording 3 are another character.
TEST(Recording, ARecordingTwoReplaysWithItsDecimalCodes) {
    ProgramDir dir;
    ASSERT_EQ(dir.run(kSession, {"--record", dir.file("session.txt")}).exitCode, 0);
    std::string recording = readAll(dir.file("session.txt"));
    const std::string current = "\nrecording " + std::to_string(kRecordingVersion) + "\n";
    ASSERT_NE(recording.find(current), std::string::npos) << recording;
    ASSERT_NE(recording.find(" text n\n"), std::string::npos) << recording;  // "no" to the quit question
    // clang-format off
    struct Case {
        int version;
        const char* n;
        int exitCode;
    } cases[] = {
        {2, "U+110", 0},
        {2, "U+0110", 0},
        {3, "U+006E", 0},
        {3, "U+0110", 1},  // Đ, which the question does not take
    };
    // clang-format on
    for (const Case& c : cases) {
        std::string changed = recording;
        changed.replace(changed.find(current), current.size(), "\nrecording " + std::to_string(c.version) + "\n");
        changed.replace(changed.find(" text n\n"), 8, std::string(" text ") + c.n + "\n");
        std::ofstream(dir.file("replay.txt")) << changed;
        auto r = dir.run("", {"--script", dir.file("replay.txt"), "--verify"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.version << " " << c.n << "\n" << r.errors;
    }
}

TEST(Recording, ReplayThatDisagreesSaysWhere) {
    ProgramDir dir;
    ASSERT_EQ(dir.run(kSession, {"--record", dir.file("session.txt")}).exitCode, 0);
    std::string recording = readAll(dir.file("session.txt"));
    struct Case {
        const char* what;
        std::string from, to;
        const char* verdict;
    };
    std::size_t check = recording.find("\ncheck ");
    ASSERT_NE(check, std::string::npos);
    std::size_t crcAt = recording.find("screen ", check) + 7;
    std::string crc = recording.substr(crcAt, 8);
    std::string otherCrc = crc == "00000000" ? "11111111" : "00000000";
    std::size_t endAt = recording.find("\nend ");
    std::string endLine = recording.substr(endAt + 1);
    std::string coins = endLine.substr(endLine.find("coins "), endLine.find(" win") - endLine.find("coins "));
    const Case cases[] = {
        {"a screen sum", recording.substr(check, crcAt + 8 - check), recording.substr(check, crcAt - check) + otherCrc,
         "the replay differs from the recording at line"},
        {"the coins at the end", endLine,
         [&] {
             std::string e = endLine;
             return e.replace(e.find(coins), coins.size(), "coins 12345");
         }(),
         "the replay ends with"},
        {"an input the program never took", endLine, "", "the program ended before it took this input"},
        {"the start's seed", "start seed 43199", "start seed 7", "the clock gives the seed 43199, recorded 7"},
    };
    for (const auto& c : cases) {
        std::string changed = recording;
        std::size_t at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        changed.replace(at, c.from.size(), c.to);
        if (std::string(c.what) == "an input the program never took") changed += "at 99999999 9999.000000 key enter\n";
        std::ofstream(dir.file("changed.txt")) << changed;
        auto r = dir.run("", {"--script", dir.file("changed.txt"), "--verify", "--idle-limit", "5"});
        EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.verdict), std::string::npos) << c.what << "\n" << r.errors;
    }
}

TEST(Recording, DamagedRecordingEndsWithItsLineAndExitCodeTwo) {
    ProgramDir dir;
    std::ofstream(dir.file("bad.txt")) << kHeader << "at 5 0.1 key frobnicate\n";
    auto r = dir.run("", {"--script", dir.file("bad.txt")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("bad.txt: line 6: unknown key"), std::string::npos) << r.errors;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
}

TEST(Recording, AFirstStartReplaysInTheRecordedDirectoryWithoutTouchingIt) {
    // The creation question names the program's directory: the replay's program is told the
    // recorded one, while its files stay in the replay's own copy.
    ProgramDir dir;
    ASSERT_FALSE(std::filesystem::exists(dir.file("ZARVONI.CFG")));
    auto made = dir.run("wait 1\nkey enter\nwait 2\nkey esc\n", {"--record", dir.file("first.txt")});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    std::string recording = readAll(dir.file("first.txt"));
    ASSERT_NE(recording.find("\nstart config none\n"), std::string::npos) << recording;
    std::filesystem::remove(dir.file("ZARVONI.CFG"));
    auto replayed = dir.run("", {"--script", dir.file("first.txt"), "--verify"});
    EXPECT_EQ(replayed.exitCode, 0) << replayed.errors;
    EXPECT_EQ(replayed.screen, made.screen);
    EXPECT_FALSE(std::filesystem::exists(dir.file("ZARVONI.CFG")));
}

namespace {

// The recording with its line that starts with `prefix` replaced (or dropped, for "").
std::string withLine(const std::string& recording, const std::string& prefix, const std::string& line) {
    std::istringstream in(recording);
    std::string out;
    for (std::string l; std::getline(in, l);) {
        if (l.rfind(prefix, 0) == 0) {
            if (!line.empty()) out += line + "\n";
        } else {
            out += l + "\n";
        }
    }
    return out;
}

std::string hexOf(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// TMPDIR pointed at a folder of the test's own while it lives, to see what a replay leaves.
class OwnTemporaryFolder {
public:
    explicit OwnTemporaryFolder(const std::string& path) {
        if (const char* t = std::getenv("TMPDIR")) old_ = t;
        setenv("TMPDIR", path.c_str(), 1);
    }
    ~OwnTemporaryFolder() {
        if (old_) setenv("TMPDIR", old_->c_str(), 1);
        else unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> old_;
};

}  // namespace

// No value of a recording makes its replay read, make or remove a file outside its copy.
TEST(Recording, AReplayTouchesNothingOutsideItsCopy) {
    ProgramDir dir;
    auto made = dir.run("wait 1\nkey enter\nwait 2\nkey esc\n", {"--record", dir.file("first.txt")});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    std::string recording = readAll(dir.file("first.txt"));
    zarvoni::testing::TempDir victim;
    // What the replay's clean-up of stale temporaries and its first start would take for theirs.
    victim.write(".EVIL.CFG.abcdef", "someone's");
    victim.write(".ZARVONI.CFG.abcdef", "someone's");
    const std::string refused[] = {
        victim.path() + std::string("/EVIL.CFG\0x/", 12),
        victim.path() + "/" + std::string(85, 'B'),
        std::string(79, 'C'),
    };
    for (const std::string& directory : refused) {
        std::ofstream(dir.file("evil.txt"))
            << withLine(recording, "start directory ", "start directory " + hexOf(directory));
        auto r = dir.run("", {"--script", dir.file("evil.txt"), "--verify"});
        EXPECT_EQ(r.exitCode, 2) << r.errors;
        EXPECT_NE(r.errors.find("line 10: directory needs an absolute path"), std::string::npos) << r.errors;
    }
    // A sound directory that is not the program's: shown, never used.
    std::ofstream(dir.file("elsewhere.txt"))
        << withLine(recording, "start directory ", "start directory " + hexOf(victim.path() + "/"));
    auto r = dir.run("", {"--script", dir.file("elsewhere.txt"), "--verify"});
    EXPECT_NE(r.exitCode, 2) << r.errors;
    EXPECT_EQ(zarvoni::testing::entriesIn(victim.path()), 2u);
    EXPECT_EQ(readAll(victim.file(".EVIL.CFG.abcdef")), "someone's");
    EXPECT_EQ(readAll(victim.file(".ZARVONI.CFG.abcdef")), "someone's");
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_LE(e.path().filename().string().size(), 20u) << "a junk name: " << e.path();
}

// A replay ends when its inputs are spent and the program waits for more, and leaves no copy.
TEST(Recording, AReplayAlwaysEndsAndLeavesNoCopy) {
    ProgramDir dir;
    zarvoni::testing::TempDir temporary;
    OwnTemporaryFolder tmpdir(temporary.path());
    ASSERT_EQ(dir.run(kSession, {"--record", dir.file("session.txt")}).exitCode, 0);
    std::string recording = readAll(dir.file("session.txt"));
    // A run the driver's time-out ended.
    ASSERT_EQ(
        dir.run("key enter\nwait 0.01\nidle\nkey enter\n", {"--record", dir.file("timeout.txt"), "--idle-limit", "5"})
            .exitCode,
        124);
    std::string lastEsc = recording.substr(recording.rfind("\nat ") + 1);
    lastEsc = lastEsc.substr(0, lastEsc.find('\n'));
    std::string header = recording.substr(0, recording.find("\nat ") + 1);
    struct Case {
        const char* what;
        std::string text;
        int exitCode;
        const char* verdict;
    } cases[] = {
        {"timed out", readAll(dir.file("timeout.txt")), 0, "the replay matched the recording ("},
        {"the program still runs after the last input", withLine(recording, lastEsc, ""), 1, "the program ended at"},
        {"an input at a boundary never reached", header + "at 4503599627370496 1.000000 key enter\n", 1,
         "the program ended before it took this input"},
        {"an input at a boundary beyond any run", header + "at 9999999999999999999 1.000000 key enter\n", 2,
         "the boundary lies beyond any run's reach"},
    };
    for (const Case& c : cases) {
        std::ofstream(dir.file("replay.txt")) << c.text;
        auto r = dir.run("", {"--script", dir.file("replay.txt"), "--verify"});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.verdict), std::string::npos) << c.what << "\n" << r.errors;
        EXPECT_EQ(zarvoni::testing::entriesIn(temporary.path()), 0u) << c.what;
    }
}

TEST(Recording, TheReplaysCopyGoesOnEveryWayOut) {
    ProgramDir dir;
    zarvoni::testing::TempDir temporary;
    ASSERT_EQ(dir.run(kSession, {"--record", dir.file("session.txt")}).exitCode, 0);
    {
        OwnTemporaryFolder tmpdir(temporary.path());
        std::filesystem::create_directory(dir.file("a-folder"));
        auto r = dir.run("", {"--script", dir.file("session.txt"), "--record", dir.file("a-folder")});
        EXPECT_EQ(r.exitCode, 2) << r.errors;
        EXPECT_EQ(zarvoni::testing::entriesIn(temporary.path()), 0u);
    }
    {
        // The copy inside the program's own directory: its files are still the copy's.
        std::filesystem::create_directory(dir.file("tmp"));
        OwnTemporaryFolder inside(dir.file("tmp"));
        auto r = dir.run("", {"--script", dir.file("session.txt"), "--verify"});
        EXPECT_EQ(r.exitCode, 0) << r.errors << r.screen;
        EXPECT_EQ(zarvoni::testing::entriesIn(dir.file("tmp")), 0u);
    }
    OwnTemporaryFolder nowhere(temporary.file("not-there"));
    auto r = dir.run("", {"--script", dir.file("session.txt"), "--verify"});
    EXPECT_EQ(r.exitCode, 1) << r.errors;
    EXPECT_NE(r.errors.find("cannot make a directory for the replay in " + temporary.file("not-there")),
              std::string::npos)
        << r.errors;
}

TEST(Recording, AReplayEndedByASignalLeavesNoCopy) {
    ProgramDir dir;
    zarvoni::testing::TempDir temporary;
    OwnTemporaryFolder tmpdir(temporary.path());
    ASSERT_EQ(dir.run(kSession, {"--record", dir.file("session.txt")}).exitCode, 0);
    std::string recording = readAll(dir.file("session.txt"));
    // Its next input is due days of play from now: the replay waits at the menu till killed.
    std::ofstream(dir.file("replay.txt"))
        << recording.substr(0, recording.find("\nat ") + 1) << "at 4503599627370000 9000000.000000 key enter\n";
    for (const char* signal : {"TERM", "INT", "HUP"}) {
        std::string command = "timeout -s " + std::string(signal) + " 1 '" + dir.file("zarvoni-headless") +
                              "' --script '" + dir.file("replay.txt") + "' --verify >/dev/null 2>&1";
        int status = std::system(command.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 124) << signal << ": the replay ended by itself";
        EXPECT_EQ(zarvoni::testing::entriesIn(temporary.path()), 0u) << signal;
    }
}
