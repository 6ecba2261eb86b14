// The shipped data files: their formats as the game's loaders read them, and
// that the asset tool rebuilds exactly these bytes from the source art.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the 17 shipped icons and the title picture at fixed byte offsets, then runs the asset
// tool as a separate process to see that the source art gives the same bytes. The slot table
// drives the icon tests and the list of files compared after a tool run. Icon pixels pass through
// the colour map and then the standard palette, so the tests judge screen colours rather than raw
// indices. Reading a file gives its bytes or nothing, and the decoders trust their offsets, so a
// test must assert the size first. Tool runs write only into temporary directories that vanish
// with their scope.
struct IconSlot {
    const char* fileName;
    // Columns from this one rightwards must be black: a width of 27 leaves columns 0 to 26 for the
    // art.
    int keptWidth_px;
};

// Slot order of the start-up picture loader, with the captured widths.
// clang-format off
constexpr std::array<IconSlot, 17> iconSlots{{
    {"ZARVONI.O10", 32}, {"ZARVONI.OV3", 32}, {"ZARVONI.OV7", 32}, {"ZARVONI.OV5", 32}, {"ZARVONI.OV6", 32},
    {"ZARVONI.OV2", 32}, {"ZARVONI.OV4", 32}, {"ZARVONI.O11", 32}, {"ZARVONI.OV9", 32}, {"ZARVONI.OV8", 32},
    {"ZARVONI.OV1", 32}, {"ZARVONI.O12", 30}, {"ZARVONI.O13", 31}, {"ZARVONI.O15", 30}, {"ZARVONI.O14", 29},
    {"ZARVONI.O16", 28}, {"ZARVONI.O17", 27},
}};
// clang-format on

constexpr std::array<std::uint8_t, 16> iconColourMap{0, 4, 2, 14, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Six-bit components, 0 to 63. File bytes are shifted right by 2 before they are compared, so 42
// matches any byte from 168 to 171.
struct Rgb {
    int red, green, blue;
};
// clang-format off
constexpr std::array<Rgb, 16> standardColours6{{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},   {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};
// clang-format on

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives an empty result rather than an error, so callers assert a
// size or non-emptiness before relying on the bytes.
Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian, with no bounds check: at + 1 must lie inside b. Bytes 0x80 0x02 give 0x0280,
// which is 640.
unsigned u16(const Bytes& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t u32(const Bytes& b, std::size_t at) {
    return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

const fs::path dataDir{ZARVONI_ASSETS_DATA_DIR};
const fs::path artDir{ZARVONI_ASSETS_ART_DIR};

std::vector<std::string> shippedFileNames() {
    std::vector<std::string> names;
    for (const IconSlot& slot : iconSlots) {
        names.emplace_back(slot.fileName);
    }
    // The title picture is not an icon slot, so it is added here, which makes 18 names.
    names.emplace_back("ZARVONI.OVL");
    return names;
}

class TempDir {
public:
    TempDir() {
        // mkdtemp needs the six X characters at the very end and overwrites them in place, so the
        // string holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "zarvoni-assets-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        path_ = pattern;
    }
    ~TempDir() {
        // With an error code, remove_all reports failure without a filesystem exception, which
        // must not escape a destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A copy would remove the same directory a second time, possibly while the other object still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs the tool; returns its exit status and leaves its error output in `errors`.
int runTool(const fs::path& art, const fs::path& out, const fs::path& errors, const std::string& more = "") {
    // The shell needs the quotes for paths with blanks; a path must not contain a single quote
    // itself. The extra text goes in unquoted because it may hold several arguments, so the caller
    // quotes its own paths.
    const std::string command = std::string("'") + ZARVONI_ASSETS_TOOL + "' --art '" + art.string() + "' --out '" +
                                out.string() + "' " + more + " >/dev/null 2>'" + errors.string() + "'";
    // system returns a wait status, not an exit code: a tool that exits with 1 gives WEXITSTATUS
    // 1, while a shell that did not exit normally gives -1.
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ShippedIcons, AreWholeFourBitIconsTheLoaderCanRead) {
    for (const IconSlot& slot : iconSlots) {
        SCOPED_TRACE(slot.fileName);
        const Bytes b = readFile(dataDir / slot.fileName);
        // The parts add up as 6 + 16 bytes of directory, 40 of header, 64 of colour table, 512 of
        // pixels and 128 of mask. A wrong size ends the test here, before the fixed offsets below
        // could run past the end.
        ASSERT_EQ(b.size(), 766u);
        EXPECT_EQ(u16(b, 0), 0u);
        EXPECT_EQ(u16(b, 2), 1u) << "type icon";
        EXPECT_EQ(u16(b, 4), 1u) << "one image";
        EXPECT_EQ(b[6], 32);
        EXPECT_EQ(b[7], 32);
        EXPECT_EQ(b[8], 16);
        EXPECT_EQ(u16(b, 12), 4u);
        // The 744 bytes after the 22-byte directory are header, colour table, pixels and mask, so
        // offset and length together reach exactly 766.
        EXPECT_EQ(u32(b, 14), 744u) << "image bytes";
        EXPECT_EQ(u32(b, 18), 22u) << "image offset";
        EXPECT_EQ(u32(b, 22), 40u);
        EXPECT_EQ(u32(b, 26), 32u);
        // An icon's header counts both bitmaps in its height, so 32 rows of picture are stored as
        // 64.
        EXPECT_EQ(u32(b, 30), 64u) << "colour bitmap and mask";
        EXPECT_EQ(u16(b, 36), 4u);
        EXPECT_EQ(u32(b, 38), 0u) << "uncompressed";
    }
}

TEST(ShippedIcons, ColourTableShowsWhatTheGameShows) {
    for (const IconSlot& slot : iconSlots) {
        SCOPED_TRACE(slot.fileName);
        const Bytes b = readFile(dataDir / slot.fileName);
        ASSERT_EQ(b.size(), 766u);
        for (std::size_t index = 0; index < 16; ++index) {
            const Rgb shown = standardColours6[iconColourMap[index]];
            // The table starts after 22 + 40 bytes and has four bytes per entry, in the order
            // blue, green, red, unused. Index 1 is at 66 and maps to colour 4, {42, 0, 0}, so
            // b[68] >> 2 must be 42.
            const std::size_t at = 62 + 4 * index;
            EXPECT_EQ(b[at + 0] >> 2, shown.blue) << "index " << index;
            EXPECT_EQ(b[at + 1] >> 2, shown.green) << "index " << index;
            EXPECT_EQ(b[at + 2] >> 2, shown.red) << "index " << index;
        }
    }
}

TEST(ShippedIcons, KeepTheirArtInsideTheSlotOnABlackBackground) {
    std::vector<Bytes> bitmaps;
    for (const IconSlot& slot : iconSlots) {
        SCOPED_TRACE(slot.fileName);
        const Bytes b = readFile(dataDir / slot.fileName);
        ASSERT_EQ(b.size(), 766u);
        auto screenColour = [&](int x, int y) {
            // Rows are stored bottom up, 16 bytes each, with the left pixel of a pair in the high
            // half. Pixel (5, 31) is in byte 126 + 0 + 2 = 128, low half; row 0 starts at 622.
            const std::uint8_t pair = b[126 + (31 - y) * 16 + x / 2];
            return iconColourMap[x % 2 ? pair & 15 : pair >> 4];
        };
        int inked = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                if (x >= slot.keptWidth_px) {
                    EXPECT_EQ(screenColour(x, y), 0) << "dropped column " << x << ", row " << y;
                }
                inked += screenColour(x, y) != 0;
            }
        }
        EXPECT_EQ(screenColour(0, 0), 0);
        EXPECT_EQ(screenColour(0, 31), 0);
        EXPECT_GT(inked, 100) << "a picture, not an empty tile";
        // Bytes 126 to 637 are the colour pixels alone, so two icons that differ only in colour
        // table or mask would count as equal below.
        bitmaps.emplace_back(b.begin() + 126, b.begin() + 638);
    }
    // Each pair is compared once. A failed size check ends the test earlier, so position i here is
    // still slot i.
    for (std::size_t i = 0; i < bitmaps.size(); ++i) {
        for (std::size_t j = i + 1; j < bitmaps.size(); ++j) {
            EXPECT_NE(bitmaps[i], bitmaps[j]) << iconSlots[i].fileName << " and " << iconSlots[j].fileName;
        }
    }
}

TEST(ShippedTitlePicture, IsASixteenColourGif87aTheGameAccepts) {
    const Bytes b = readFile(dataDir / "ZARVONI.OVL");
    // Header 13, colour table 48 and image descriptor with code size 11 make 72 bytes; the last
    // fixed offset read below is 71.
    ASSERT_GT(b.size(), 13u + 48u + 11u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "GIF87a");
    EXPECT_EQ(u16(b, 6), 640u);
    EXPECT_EQ(u16(b, 8), 480u);
    const std::uint8_t flags = b[10];
    EXPECT_TRUE(flags & 0x80) << "global colour table";
    // The low three bits hold the exponent less one: 3 means 2 to the power 4, or 16 entries.
    EXPECT_EQ((flags & 7) + 1, 4) << "16 entries";
    EXPECT_EQ(b[12], 0) << "pixel aspect";
    for (std::size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE("colour " + std::to_string(i));
        // Entries here are three bytes in the order red, green, blue, unlike the icon tables, and
        // appear in standard colour order without a map.
        EXPECT_EQ(b[13 + 3 * i] >> 2, standardColours6[i].red);
        EXPECT_EQ(b[14 + 3 * i] >> 2, standardColours6[i].green);
        EXPECT_EQ(b[15 + 3 * i] >> 2, standardColours6[i].blue);
    }
    const std::size_t descriptor = 13 + 48;
    EXPECT_EQ(b[descriptor], ',') << "the image follows the colour table directly";
    EXPECT_EQ(u16(b, descriptor + 1), 0u);
    EXPECT_EQ(u16(b, descriptor + 3), 0u);
    EXPECT_EQ(u16(b, descriptor + 5), 640u);
    EXPECT_EQ(u16(b, descriptor + 7), 480u);
    EXPECT_EQ(b[descriptor + 9], 0) << "no local table, not interlaced";
    EXPECT_EQ(b[descriptor + 10], 4) << "LZW minimum code size";
    EXPECT_EQ(b.back(), ';');
}

TEST(ShippedTitlePicture, LeavesTheGreetingRowsPlain) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName((dataDir / "ZARVONI.OVL").c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 1);
    // One byte per pixel, a colour index, in rows of 640. The memory belongs to gif and is gone
    // once it is closed.
    const GifByteType* pixels = gif->SavedImages[0].RasterBits;
    // Text rows 28 and 29 of the 80 x 30 screen (pixel rows 432-463), where
    // the greeting is printed; the picture is shown one pixel down.
    const GifByteType plain = pixels[431 * 640];
    int differing = 0;
    // These 33 rows cover the text rows both with the one-pixel shift (431 to 462) and without it
    // (432 to 463).
    for (int y = 431; y < 464; ++y) {
        for (int x = 0; x < 640; ++x) {
            differing += pixels[y * 640 + x] != plain;
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_LE(plain, 8) << "dark, so light text reads on it";
    DGifCloseFile(gif, &error);
}

TEST(AssetTool, RebuildsTheShippedFilesByteForByte) {
    TempDir out;
    const fs::path errors = out.path() / "errors.txt";
    const fs::path icon = out.path() / "zarvoni.png";
    ASSERT_EQ(runTool(artDir, out.path(), errors,
                      "--app-icon '" + icon.string() + "' --page-icons '" + out.path().string() + "'"),
              0)
        << fs::file_size(errors) << " bytes of errors";
    for (const std::string& name : shippedFileNames()) {
        SCOPED_TRACE(name);
        const Bytes shipped = readFile(dataDir / name);
        // Without this, a file missing on both sides would compare as two empty results and pass.
        ASSERT_FALSE(shipped.empty());
        EXPECT_TRUE(readFile(out.path() / name) == shipped);
    }
    const Bytes shippedIcon = readFile(ZARVONI_ASSETS_ICON);
    ASSERT_FALSE(shippedIcon.empty());
    EXPECT_TRUE(readFile(icon) == shippedIcon) << "the desktop icon is not the tool's picture of its art";
    for (const char* name : {"zarvoni-192.png", "zarvoni-512.png"}) {
        SCOPED_TRACE(name);
        // The page icons are shipped beside the desktop icon, not in the data directory.
        const Bytes shippedPageIcon = readFile(fs::path(ZARVONI_ASSETS_ICON).parent_path() / name);
        ASSERT_FALSE(shippedPageIcon.empty());
        EXPECT_TRUE(readFile(out.path() / name) == shippedPageIcon) << "the page's icon is not the tool's picture";
    }
}

struct BadArt {
    const char* what;
    const char* file;
    // Takes the whole source text and returns the spoiled version; a plain function pointer, so
    // the lambdas in the table cannot capture anything.
    std::string (*edit)(std::string);
    const char* messagePart;
};

std::string replaceFirst(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    // Text without a match comes back unchanged, which the refusal test catches by requiring a
    // difference.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The last pixel row, whichever file it is.
std::string editLastRow(std::string text, char at, char with) {
    // Trailing newlines are skipped first. In "ab\ncd\n\n" end is 4 and start is 3, so column 1 is
    // the d. With no newline before the row, npos + 1 wraps to 0, the start of the text.
    const auto end = text.find_last_not_of('\n');
    const auto start = text.rfind('\n', end) + 1;
    // Here at is a column number, not a character, and must lie within the row. Column 30 of
    // ZARVONI.O17 is past its kept width of 27.
    text[start + static_cast<std::size_t>(at)] = with;
    return text;
}

// clang-format off
const BadArt badArt[] = {
    {"brown in the legend", "ZARVONI.OV7.txt",
     [](std::string t) { return replaceFirst(t, "colour r  4", "colour r  6"); }, "brown"},
    {"ink beyond the kept width", "ZARVONI.O17.txt", [](std::string t) { return editLastRow(t, 30, 'W'); },
     "kept width"},
    {"a short pixel row", "ZARVONI.OV1.txt",
     [](std::string t) { return t.substr(0, t.find_last_not_of('\n')) + "\n"; }, "32 characters"},
    {"a character missing from the legend", "ZARVONI.O10.txt", [](std::string t) { return editLastRow(t, 3, '%'); },
     "not in the legend"},
    {"detail in the greeting rows", "ZARVONI.OVL.txt",
     [](std::string t) { return t + "rect x0=10 y0=440 x1=20 y1=441 colour=white\n"; }, "plain colour"},
    {"an unknown drawing command", "ZARVONI.OVL.txt", [](std::string t) { return t + "sparkle x=1\n"; },
     "unknown command"},
};
// clang-format on

TEST(AssetTool, RefusesBadArtAndLeavesTheDataFilesAlone) {
    for (const BadArt& bad : badArt) {
        SCOPED_TRACE(bad.what);
        TempDir work;
        const fs::path art = work.path() / "art";
        const fs::path out = work.path() / "data";
        // Creates the target directory too. The tool works on copies, so neither the art nor the
        // shipped files are touched.
        fs::copy(artDir, art);
        fs::copy(dataDir, out);
        const fs::path source = art / bad.file;
        const Bytes original = readFile(source);
        const std::string edited = bad.edit(std::string(original.begin(), original.end()));
        ASSERT_NE(edited, std::string(original.begin(), original.end())) << "the edit must change the file";
        // The temporary stream closes at the end of this statement, so the edit is on disk before
        // the tool starts.
        std::ofstream(source, std::ios::binary | std::ios::trunc) << edited;

        // Exactly 1, not just non-zero: through the shell, a tool that cannot be found gives 127
        // and one killed by a signal gives more than 128.
        EXPECT_EQ(runTool(art, out, work.path() / "errors.txt"), 1);
        const Bytes errorBytes = readFile(work.path() / "errors.txt");
        const std::string errors(errorBytes.begin(), errorBytes.end());
        // The message must name both the faulty file and the cause, so a refusal for some other
        // reason does not pass.
        EXPECT_NE(errors.find(bad.file), std::string::npos) << errors;
        EXPECT_NE(errors.find(bad.messagePart), std::string::npos) << errors;
        for (const std::string& name : shippedFileNames()) {
            EXPECT_TRUE(readFile(out / name) == readFile(dataDir / name)) << name;
        }
    }
}

}  // namespace
