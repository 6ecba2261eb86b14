// The window program's command line: what each option sets, and the one-line refusal of
// every bad one.
#include "apps/window/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace zarvoni {
namespace {

CommandLineResult parse(std::vector<std::string_view> args) { return parseCommandLine(args); }

TEST(CommandLine, EachOptionSetsWhatItNames) {
    constexpr auto none = std::nullopt;
    const struct {
        std::vector<std::string_view> args;
        bool help, version;
        std::optional<bool> fullScreen;
        std::optional<int> scale, volume;
        std::optional<Scaling> scaling;
    } cases[] = {
        {{}, false, false, none, none, none, none},
        {{"--help"}, true, false, none, none, none, none},
        {{"-h"}, true, false, none, none, none, none},
        {{"--version"}, false, true, none, none, none, none},
        {{"--fullscreen"}, false, false, true, none, none, none},
        {{"--window"}, false, false, false, none, none, none},
        {{"--fullscreen", "--window"}, false, false, false, none, none, none},  // the last one wins
        {{"--window", "--fullscreen"}, false, false, true, none, none, none},
        {{"--scale", "1"}, false, false, none, 1, none, none},
        {{"--scale=8"}, false, false, none, 8, none, none},
        {{"--scale", "2", "--scale", "03"}, false, false, none, 3, none, none},
        {{"--volume", "0"}, false, false, none, none, 0, none},
        {{"--volume=100"}, false, false, none, none, 100, none},
        {{"--scaling", "smooth"}, false, false, none, none, none, Scaling::smooth},
        {{"--scaling=sharp"}, false, false, none, none, none, Scaling::sharp},
        {{"--volume", "35", "--fullscreen", "--scale", "2", "--"}, false, false, true, 2, 35, none},
    };
    for (const auto& c : cases) {
        std::ostringstream name;
        for (auto a : c.args) name << a << ' ';
        SCOPED_TRACE(name.str());
        CommandLineResult r = parse(c.args);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.options.showHelp, c.help);
        EXPECT_EQ(r.options.showVersion, c.version);
        EXPECT_EQ(r.options.fullScreen, c.fullScreen);
        EXPECT_EQ(r.options.scale, c.scale);
        EXPECT_EQ(r.options.volume_percent, c.volume);
        EXPECT_EQ(r.options.scaling, c.scaling);
    }
}

TEST(CommandLine, TheLanguageIsGreekUnlessAskedAndTheLastOneWins) {
    EXPECT_EQ(parse({}).options.language, std::nullopt);
    EXPECT_EQ(parse({"--language", "en"}).options.language, Language::english);
    EXPECT_EQ(parse({"--language=en", "--language", "el"}).options.language, Language::greek);
}

TEST(CommandLine, ABadOptionOrValueIsRefusedInOneLineNamingIt) {
    // clang-format off
    const struct {
        std::vector<std::string_view> args;
        const char* error;
    } cases[] = {
        {{"--foo"}, "zarvoni: unknown option '--foo' (try 'zarvoni --help')"},
        {{"-x"}, "zarvoni: unknown option '-x' (try 'zarvoni --help')"},
        {{"--scal", "2"}, "zarvoni: unknown option '--scal' (try 'zarvoni --help')"},  // no abbreviations
        {{"--FULLSCREEN"}, "zarvoni: unknown option '--FULLSCREEN' (try 'zarvoni --help')"},
        {{"--bogus=1"}, "zarvoni: unknown option '--bogus' (try 'zarvoni --help')"},
        {{"game.cfg"}, "zarvoni: unexpected argument 'game.cfg' (try 'zarvoni --help')"},
        {{"-"}, "zarvoni: unexpected argument '-' (try 'zarvoni --help')"},
        {{"--", "--window"}, "zarvoni: unexpected argument '--window' (try 'zarvoni --help')"},
        {{"--fullscreen=yes"}, "zarvoni: option '--fullscreen' takes no value (try 'zarvoni --help')"},
        {{"--help=1"}, "zarvoni: option '--help' takes no value (try 'zarvoni --help')"},
        {{"--scale"}, "zarvoni: option '--scale' needs a value (try 'zarvoni --help')"},
        {{"--window", "--volume"}, "zarvoni: option '--volume' needs a value (try 'zarvoni --help')"},
        {{"--scale", "0"}, "zarvoni: option '--scale' needs a whole number from 1 to 8, not '0' (try 'zarvoni --help')"},
        {{"--scale", "9"}, "zarvoni: option '--scale' needs a whole number from 1 to 8, not '9' (try 'zarvoni --help')"},
        {{"--scale=2x"}, "zarvoni: option '--scale' needs a whole number from 1 to 8, not '2x' (try 'zarvoni --help')"},
        {{"--scale="}, "zarvoni: option '--scale' needs a whole number from 1 to 8, not '' (try 'zarvoni --help')"},
        {{"--scale", "+2"}, "zarvoni: option '--scale' needs a whole number from 1 to 8, not '+2' (try 'zarvoni --help')"},
        {{"--scale", "1.5"}, "zarvoni: option '--scale' needs a whole number from 1 to 8, not '1.5' (try 'zarvoni --help')"},
        {{"--scale", "--volume", "5"},
         "zarvoni: option '--scale' needs a whole number from 1 to 8, not '--volume' (try 'zarvoni --help')"},
        {{"--volume", "101"}, "zarvoni: option '--volume' needs a whole number from 0 to 100, not '101' (try 'zarvoni --help')"},
        {{"--volume=-1"}, "zarvoni: option '--volume' needs a whole number from 0 to 100, not '-1' (try 'zarvoni --help')"},
        {{"--volume", "99999999999"},
         "zarvoni: option '--volume' needs a whole number from 0 to 100, not '99999999999' (try 'zarvoni --help')"},
        {{"--scaling", "blurry"}, "zarvoni: option '--scaling' needs sharp or smooth, not 'blurry' (try 'zarvoni --help')"},
        {{"--scaling"}, "zarvoni: option '--scaling' needs a value (try 'zarvoni --help')"},
        {{"--language", "de"}, "zarvoni: option '--language' needs el or en, not 'de' (try 'zarvoni --help')"},
        {{"--language=EN"}, "zarvoni: option '--language' needs el or en, not 'EN' (try 'zarvoni --help')"},
        {{"--language"}, "zarvoni: option '--language' needs a value (try 'zarvoni --help')"},
        // A bad option is refused even after a good one, and even with --help beside it.
        {{"--help", "--nope"}, "zarvoni: unknown option '--nope' (try 'zarvoni --help')"},
    };
    // clang-format on
    for (const auto& c : cases) {
        std::ostringstream name;
        for (auto a : c.args) name << a << ' ';
        SCOPED_TRACE(name.str());
        EXPECT_EQ(parse(c.args).error, c.error);
    }
}

TEST(CommandLine, TheHelpGivesOneLineToEachOptionWithinEightyColumns) {
    std::string help = usageText();
    for (const char* option : {"-h, --help", "--version", "--fullscreen", "--window", "--scale N", "--volume N",
                               "--scaling MODE", "--language CODE"}) {
        SCOPED_TRACE(option);
        std::size_t at = help.find(option);
        ASSERT_NE(at, std::string::npos);
        std::size_t lineEnd = help.find('\n', at);
        EXPECT_GT(lineEnd - at, std::string_view(option).size() + 4) << "the option's line explains it";
    }
    EXPECT_NE(help.find("A Enter, B Esc"), std::string::npos) << "the gamepad's mapping";
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(versionText().rfind("zarvoni ", 0), 0u);
}

}  // namespace
}  // namespace zarvoni
