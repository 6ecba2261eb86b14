// The window's own options file: what it reads, what makes it count as damaged, that it is
// written whole; where the options and the screenshots go.
#include "apps/window/window_options.h"

#include "apps/window/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "tests/support/temp_files.h"

namespace zarvoni {
namespace {

namespace fs = std::filesystem;
using testing::entriesIn;
using testing::readAll;
using testing::TempDir;

Environment table(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const char* name) -> const char* {
        auto it = values.find(name);
        return it == values.end() ? nullptr : it->second.c_str();
    };
}

TEST(WindowOptions, AGoodFileGivesItsValuesAndPassesOverNamesItDoesNotKnow) {
    std::string error;
    WindowOptions o = parseWindowOptions(
        "# a comment\r\n\nfullscreen = yes\nwidth=1280\n  height = 960  \nx = -20\ny = 40\nvolume = 35\n"
        "scaling = smooth\ncrt_shader = on\nlanguage = en\n",
        error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(o.fullScreen);
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 960);
    EXPECT_EQ(o.x, -20);
    EXPECT_EQ(o.y, 40);
    EXPECT_EQ(o.volume_percent, 35);
    EXPECT_EQ(o.scaling, Scaling::smooth);
    EXPECT_EQ(o.language, Language::english);
    EXPECT_EQ(parseWindowOptions("volume = 0\n", error).language, Language::greek);
    // What is not there keeps its default, and what the program writes it reads back.
    WindowOptions quiet;
    quiet.volume_percent = 0;
    EXPECT_EQ(parseWindowOptions("volume = 0\n", error), quiet);
    for (const WindowOptions& w : {WindowOptions{}, o, WindowOptions{false, 640, 480, 0, 0, 100, Scaling::sharp}}) {
        EXPECT_EQ(parseWindowOptions(formatWindowOptions(w), error), w);
        EXPECT_EQ(error, "");
    }
}

TEST(WindowOptions, ALineItCannotReadMakesTheWholeFileDamaged) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"fullscreen = yes\nvolume\n", "line 2: not \"name = value\""},
        {"fullscreen = maybe\n", "line 1: 'maybe' is no value for fullscreen"},
        {"volume = 101\n", "line 1: '101' is no value for volume"},
        {"volume = -1\n", "line 1: '-1' is no value for volume"},
        {"volume = 5x\n", "line 1: '5x' is no value for volume"},
        {"width = 10\n", "line 1: '10' is no value for width"},
        {"height = 99999999999\n", "line 1: '99999999999' is no value for height"},
        {"scaling = blurry\n", "line 1: 'blurry' is no value for scaling"},
        {"language = gr\n", "line 1: 'gr' is no value for language"},
        {"x = 10\n", "a place needs both x and y"},
        {"\xFF\xFE garbage\n", "line 1: not \"name = value\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(parseWindowOptions(c.text, error), WindowOptions{});
        EXPECT_EQ(error, c.error);
    }
}

TEST(WindowOptions, ACommandLineOptionHoldsForOneRunUnlessThePlayerChangesIt) {
    WindowOptions remembered{false, 1000, 750, 10, 20, 60, Scaling::sharp};
    CommandLine command;
    command.fullScreen = true;
    command.scale = 2;
    command.volume_percent = 30;
    command.scaling = Scaling::smooth;
    WindowOptions started = withCommandLine(remembered, command);
    EXPECT_EQ(started, (WindowOptions{true, 1280, 960, 10, 20, 30, Scaling::smooth}));
    // Left as the command line set them: the remembered values stay, the place as it ended.
    WindowOptions ended = started;
    ended.x = 50;
    EXPECT_EQ(optionsToRemember(remembered, started, ended, command),
              (WindowOptions{false, 1000, 750, 50, 20, 60, Scaling::sharp}));
    // Changed during the run (Alt+Enter, a resize, the volume keys): remembered as changed.
    ended = {false, 1100, 800, 50, 20, 40, Scaling::smooth};
    EXPECT_EQ(optionsToRemember(remembered, started, ended, command),
              (WindowOptions{false, 1100, 800, 50, 20, 40, Scaling::sharp}));
    // The language has no key to change it during a run: the command line's is remembered.
    CommandLine english;
    english.language = Language::english;
    started = withCommandLine(remembered, english);
    EXPECT_EQ(started.language, Language::english);
    EXPECT_EQ(optionsToRemember(remembered, started, started, english).language, Language::english);
    // Without a command line, the end of the run is what is remembered.
    EXPECT_EQ(optionsToRemember(remembered, remembered, ended, CommandLine{}), ended);
}

TEST(WindowOptions, TheFileLivesInTheDesktopsConfigurationFolder) {
    const struct {
        std::map<std::string, std::string> env;
        const char* path;
    } cases[] = {
        {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/p"}}, "/cfg/zarvoni/window.conf"},
        {{{"XDG_CONFIG_HOME", "relative/cfg"}, {"HOME", "/home/p"}}, "/home/p/.config/zarvoni/window.conf"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/p"}}, "/home/p/.config/zarvoni/window.conf"},
        {{{"HOME", "/home/p"}}, "/home/p/.config/zarvoni/window.conf"},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(windowOptionsPath(table(c.env)), c.path);
}

TEST(WindowOptions, SavingWritesTheFileWholeAndLoadingIgnoresADamagedOne) {
    TempDir dir;
    std::string path = dir.file("config/zarvoni/window.conf");
    std::string message;
    EXPECT_EQ(loadWindowOptions(path, message), WindowOptions{});  // none yet: silently the defaults
    EXPECT_EQ(message, "");
    WindowOptions o{true, 1000, 750, 5, 6, 40, Scaling::smooth};
    ASSERT_TRUE(saveWindowOptions(path, o, message)) << message;  // its folders made
    EXPECT_EQ(loadWindowOptions(path, message), o);
    o.volume_percent = 90;
    ASSERT_TRUE(saveWindowOptions(path, o, message)) << message;
    EXPECT_EQ(loadWindowOptions(path, message), o);
    // Nothing but the file itself is left in its folder.
    EXPECT_EQ(entriesIn(dir.file("config/zarvoni")), 1u);

    dir.write("config/zarvoni/window.conf", "volume = loud\n");
    EXPECT_EQ(loadWindowOptions(path, message), WindowOptions{});
    EXPECT_EQ(message, "zarvoni: ignoring the damaged options file " + path +
                           " (line 1: 'loud' is no value for volume), left as it is");
    EXPECT_EQ(message.find('\n'), std::string::npos);

    // A folder in the file's place: read as damaged, and not written over.
    std::string blocked = dir.file("blocked/window.conf");
    fs::create_directories(blocked);
    EXPECT_EQ(loadWindowOptions(blocked, message), WindowOptions{});
    EXPECT_NE(message, "");
    EXPECT_FALSE(saveWindowOptions(blocked, o, message));
    EXPECT_NE(message.find("cannot save"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(blocked));
}

// What stands at the options file's name is the player's: a FIFO is refused at once, a
// read-only file kept as it is, a huge bad value quoted in part.
TEST(WindowOptions, TheFileIsReadWithoutWaitingAndAReadOnlyOneIsKept) {
    TempDir dir;
    std::string message;
    const std::string fifo = dir.file("fifo.conf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(loadWindowOptions(fifo, message), WindowOptions{});
    EXPECT_EQ(message, "zarvoni: cannot read the options file " + fifo + " (not a regular file); using the defaults");

    const std::string kept = dir.write("kept.conf", "volume = 30\n");
    ASSERT_EQ(chmod(kept.c_str(), 0444), 0);
    WindowOptions o;
    o.volume_percent = 80;
    EXPECT_FALSE(saveWindowOptions(kept, o, message));
    EXPECT_EQ(message,
              "zarvoni: the options file " + kept + " is read-only; the window's options of this run are not saved");
    EXPECT_EQ(readAll(kept), "volume = 30\n");
    struct stat st {};
    ASSERT_EQ(stat(kept.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);

    // A file the player made private stays private.
    const std::string own = dir.write("own.conf", "volume = 30\n");
    ASSERT_EQ(chmod(own.c_str(), 0600), 0);
    ASSERT_TRUE(saveWindowOptions(own, o, message)) << message;
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    dir.write("huge.conf", "volume = " + std::string(60000, '9') + "\n");
    EXPECT_EQ(loadWindowOptions(dir.file("huge.conf"), message), WindowOptions{});
    EXPECT_LT(message.size(), 200u + dir.path().size()) << message.substr(0, 300);
}

TEST(WindowOptions, ScreenshotsGoToThePicturesFolderElseHome) {
    TempDir dir;
    std::string home = dir.file("home"), pictures = dir.file("home/Bilder"), other = dir.file("elsewhere");
    fs::create_directories(pictures);
    fs::create_directories(other);
    dir.write("cfg/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    dir.write("badcfg/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Missing\"\n");
    const struct {
        std::map<std::string, std::string> env;
        std::string folder;
    } cases[] = {
        {{{"HOME", home}, {"XDG_PICTURES_DIR", other}, {"XDG_CONFIG_HOME", dir.file("cfg")}}, other},
        {{{"HOME", home}, {"XDG_PICTURES_DIR", dir.file("nowhere")}, {"XDG_CONFIG_HOME", dir.file("cfg")}}, pictures},
        {{{"HOME", home}, {"XDG_CONFIG_HOME", dir.file("cfg")}}, pictures},
        {{{"HOME", home}, {"XDG_CONFIG_HOME", dir.file("badcfg")}}, home},
        {{{"HOME", home}}, home},
        // A Pictures folder in the home without any user-dirs.dirs, as a fresh account has.
        {{{"HOME", dir.file("fresh")}, {"XDG_CONFIG_HOME", dir.file("fresh/.config")}}, dir.file("fresh/Pictures")},
        {{{"HOME", dir.file("fresh")}, {"XDG_CONFIG_HOME", dir.file("badcfg")}}, dir.file("fresh/Pictures")},
    };
    fs::create_directories(dir.file("fresh/Pictures"));
    for (const auto& c : cases) EXPECT_EQ(picturesDirectory(table(c.env)), c.folder);
}

TEST(WindowOptions, AWindowOpensWhereAllOfItCanBeSeen) {
    using Rect = DisplayArea::Rect;
    // 1280 × 1024 with a panel of 30 at the bottom, and a second display right of it.
    const std::vector<DisplayArea> two = {{{0, 0, 1280, 1024}, {0, 0, 1280, 994}},
                                          {{1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}}};
    // clang-format off
    const struct {
        int width, height;
        std::optional<int> x, y;
        Rect placed;  // x, y of -1: centred
    } cases[] = {
        {1280, 960, 321, 273, {0, 34, 1280, 960}},       // a default run's place, then --scale 2
        {960, 720, 100, 50, {100, 50, 960, 720}},         // fits: kept
        {960, 720, 500, 600, {320, 274, 960, 720}},       // partly off the first display
        {960, 720, 2800, 500, {2240, 360, 960, 720}},     // mostly on the second: onto the second
        {960, 720, 5000, 5000, {-1, -1, 960, 720}},       // on no display any more: centred
        {1920, 1440, 10, 10, {0, 10, 1280, 960}},         // too large: the largest 640 × 480 multiple
        {1920, 1440, std::nullopt, std::nullopt, {-1, -1, 1280, 960}},
    };
    // clang-format on
    for (const auto& c : cases) {
        WindowOptions o;
        o.width = c.width;
        o.height = c.height;
        o.x = c.x;
        o.y = c.y;
        WindowOptions placed = placedOnDisplays(o, two);
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " +
                     std::to_string(c.x.value_or(-1)));
        EXPECT_EQ(placed.width, c.placed.w);
        EXPECT_EQ(placed.height, c.placed.h);
        EXPECT_EQ(placed.x.value_or(-1), c.placed.x);
        EXPECT_EQ(placed.y.value_or(-1), c.placed.y);
    }
    WindowOptions anywhere;
    anywhere.x = 7000;
    EXPECT_EQ(placedOnDisplays(anywhere, {}), anywhere);
}

TEST(WindowOptions, AScreenshotNeverWritesOverAFile) {
    TempDir dir;
    std::string message;
    const long long when = 1'800'000'000;
    std::string first = reserveScreenshotName(dir.path(), when, message);
    ASSERT_NE(first, "") << message;
    EXPECT_EQ(first.rfind(dir.path() + "/zarvoni-", 0), 0u);
    EXPECT_EQ(first.size(), (dir.path() + "/zarvoni-2027-01-15-080000.png").size());
    dir.write(fs::path(first).filename(), "the player's own picture");
    std::string second = reserveScreenshotName(dir.path(), when, message);
    std::string third = reserveScreenshotName(dir.path(), when, message);
    EXPECT_EQ(second, first.substr(0, first.size() - 4) + "-2.png");
    EXPECT_EQ(third, first.substr(0, first.size() - 4) + "-3.png");
    EXPECT_EQ(readAll(first), "the player's own picture");
    EXPECT_EQ(reserveScreenshotName(dir.file("missing"), when, message), "");
    EXPECT_NE(message, "");
}

}  // namespace
}  // namespace zarvoni
