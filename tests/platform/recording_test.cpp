// Recordings: what the file holds, what a damaged one is refused with, and that a session
// recorded by the headless driver replays to the same end, or says where it stopped agreeing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/emulated_clock.h"
#include "platform/recording.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_files.h"

using namespace zarvoni;
using zarvoni::testing::ProgramDir;
using zarvoni::testing::readAll;

namespace {

const std::string kHeader =
    "recording 2\nstart time-of-day 43200.000\nstart seed 43199\nstart adapter vga\nstart mouse none\n";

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
    const Case cases[] = {
        {RecordedInput::Kind::key, 13, 0x1C, 0, 0, 0, 0, "key enter"},
        {RecordedInput::Kind::key, 0, 0x49, 0, 0, 0, 0, "key pageup"},
        {RecordedInput::Kind::key, 0, 0x86, 0, 0, 0, 0, "key code 0 134"},  // F12: no name
        {RecordedInput::Kind::text, 0, 0, U'ν', 0, 0, 0, "text ν"},
        {RecordedInput::Kind::text, 0, 0, U' ', 0, 0, 0, "text U+32"},     // a blank would be lost
        {RecordedInput::Kind::text, 0, 0, U'#', 0, 0, 0, "text #"},
        {RecordedInput::Kind::mouse, 0, 0, 0, 639, 479, 3, "mouse 639 479 3"},
        {RecordedInput::Kind::quit, 0, 0, 0, 0, 0, 0, "quit"},
    };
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
        {"# a comment\nrecording 3\n", "line 2: not a Zarvoni recording"},
        {"recording 1\nstart time-of-day 43200.000\n", "line 1: recording 1 is from an earlier Zarvoni"},
        {"recording 2\nat 1 0.0 key enter\n", "line 2: the start's time-of-day and seed come first"},
        {"recording 2\nstart time-of-day 90000\n", "line 2: time-of-day needs seconds"},
        {"recording 2\nstart adapter svga\n", "line 2: unknown adapter"},
        {"recording 2\nstart directory 2F7\n", "line 2: directory needs its name's bytes in hex"},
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
    };
    for (const auto& c : cases) {
        Recording r;
        std::string error = parseRecording(c.text, r);
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nfor:\n" << c.text;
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
        {"the coins at the end", endLine, [&] {
             std::string e = endLine;
             return e.replace(e.find(coins), coins.size(), "coins 12345");
         }(), "the replay ends with"},
        {"an input the program never took", endLine, "", "the program ended before it took this input"},
        {"the start's seed", "start seed 43199", "start seed 7", "the clock gives the seed 43199, recorded 7"},
    };
    for (const auto& c : cases) {
        std::string changed = recording;
        std::size_t at = changed.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.what;
        changed.replace(at, c.from.size(), c.to);
        if (std::string(c.what) == "an input the program never took")
            changed += "at 99999999 9999.000000 key enter\n";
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
