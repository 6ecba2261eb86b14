// The window's rule of key polls against the headless quantum's, for the whole program: the
// same scripts show the same pictures, play the same tones at the same moments and end at
// the same moment, however many polls each took.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/headless_pc.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_files.h"

using zarvoni::testing::ProgramDir;
using zarvoni::testing::readAll;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string screen, tones, end;
    std::vector<std::pair<std::string, std::string>> shots;  // name, PNG bytes
};

Outcome runUnder(const std::string& rule, const std::string& script) {
    ProgramDir dir;
    std::string placed;
    std::vector<std::string> names;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("shot ", 0) == 0) {
            names.push_back(line.substr(5));
            line = "shot " + dir.file(names.back());
        }
        placed += line + "\n";
    }
    auto run = dir.run(placed, {"--key-poll", rule, "--tones", dir.file("tones.txt"), "--record", dir.file("run.rec")});
    Outcome o;
    o.exitCode = run.exitCode;
    o.screen = run.screen;
    o.tones = readAll(dir.file("tones.txt"));
    // The end line's time and state; its boundary counts polls, which the rules count apart.
    std::string recording = readAll(dir.file("run.rec"));
    std::size_t end = recording.rfind("\nend ");
    if (end != std::string::npos) o.end = recording.substr(recording.find(' ', end + 5) + 1);
    for (const auto& name : names) o.shots.emplace_back(name, readAll(dir.file(name)));
    return o;
}

// The first line where two logs part, or "" when they agree.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream x(a), y(b);
    std::string p, q;
    for (int line = 1;; ++line) {
        bool more = static_cast<bool>(std::getline(x, p)), moreToo = static_cast<bool>(std::getline(y, q));
        if (!more && !moreToo) return "";
        if (more != moreToo || p != q) return "line " + std::to_string(line) + ": '" + p + "' against '" + q + "'";
    }
}

}  // namespace

TEST(WindowRule, ScriptedSessionsShowTheSameAtTheSameMomentsAsUnderTheQuantum) {
    const std::string golden = zarvoni::testing::sourceDir() + "/tests/golden/";
    // The game's whole session, and the start-up, help, sound key and settings dialog.
    for (const char* script : {"golden_run.txt", "menus_run.txt"}) {
        SCOPED_TRACE(script);
        const std::string text = readAll(golden + script);
        Outcome quantum = runUnder("quantum", text), window = runUnder("window", text);
        ASSERT_EQ(quantum.exitCode, 0) << quantum.screen;
        EXPECT_EQ(window.exitCode, quantum.exitCode);
        EXPECT_EQ(window.screen, quantum.screen);
        EXPECT_NE(quantum.end, "");
        EXPECT_EQ(window.end, quantum.end);
        EXPECT_EQ(firstDifference(window.tones, quantum.tones), "") << "the tone logs part";
        ASSERT_EQ(window.shots.size(), quantum.shots.size());
        for (std::size_t i = 0; i < quantum.shots.size(); ++i) {
            EXPECT_FALSE(quantum.shots[i].second.empty()) << quantum.shots[i].first;
            EXPECT_TRUE(window.shots[i].second == quantum.shots[i].second) << quantum.shots[i].first << " differs";
        }
    }
}
