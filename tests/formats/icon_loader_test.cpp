// The icon loader: every shipped icon drawn by loadIconImage against an independent decode
// of the same file by Pillow, and the loader's edge cases on small made-up icons.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "formats/icon_loader.h"
#include "runtime/screen.h"
#include "tests/support/headless_pc.h"
#include "tests/support/temp_files.h"

using namespace zarvoni;
using zarvoni::testing::PcTest;

namespace {

namespace fs = std::filesystem;

// A 766-byte icon with the headers a viewer needs, every bitmap byte `bitmapByte` and every
// mask byte `maskByte`.
std::string makeIcon(unsigned char bitmapByte, unsigned char maskByte = 0x00) {
    std::string f(kIconFileSize, '\0');
    auto put16 = [&](std::size_t at, unsigned v) {
        f[at] = char(v & 0xFF);
        f[at + 1] = char(v >> 8);
    };
    auto put32 = [&](std::size_t at, unsigned v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    put16(2, 1);  // icon
    put16(4, 1);  // one image
    f[6] = 32;
    f[7] = 32;
    f[8] = 16;
    put16(10, 1);
    put16(12, 4);
    put32(14, 744);
    put32(18, 22);
    put32(22, 40);
    put32(26, 32);
    put32(30, 64);
    put16(34, 1);
    put16(36, 4);
    put32(42, 640);
    for (int i = 0; i < 512; ++i) f[126 + static_cast<std::size_t>(i)] = static_cast<char>(bitmapByte);
    for (int i = 0; i < 128; ++i) f[638 + static_cast<std::size_t>(i)] = static_cast<char>(maskByte);
    return f;
}

class IconLoader : public PcTest {
protected:
    IconLoader() { setScreenMode(ScreenMode::graphics320x200); }
    std::string write(const std::string& name, const std::string& bytes) { return temp.write(name, bytes); }
    std::int16_t load(const std::string& name, int x = 40, int y = 20) {
        std::int16_t status = 99;
        loadIconImage(name, static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), status);
        return status;
    }
    // Every pixel of the 32 × 32 square at (x, y) is black (nothing was drawn there).
    bool blank(int x = 40, int y = 20) {
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                if (machine.pixel(x + i, y + j) != 0) return false;
        return true;
    }
    zarvoni::testing::TempDir temp;
    std::string dir = temp.path();
};

std::string pillowPython() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        std::string probe = std::string(python) + " -c 'import PIL' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0) return python;
    }
    return "";
}

// Pillow's reading of an icon: the colour index of each pixel (its BMP decoder on the
// icon's bitmap) and the colour its ICO decoder shows, rows from the top.
struct PillowIcon {
    std::vector<int> index;
    std::vector<std::array<int, 3>> rgb;
};

PillowIcon decodeWithPillow(const std::string& python, const std::string& path) {
    static const char* script = R"PY(
import io, struct, sys
from PIL import Image
data = open(sys.argv[1], 'rb').read()
ico = Image.open(sys.argv[1])
assert ico.format == 'ICO' and ico.size == (32, 32), (ico.format, ico.size)
ico = ico.convert('RGBA')
# The icon's bitmap as a BMP of its own: the header says 32 rows instead of 64 (image and mask).
dib = bytearray(data[22:22 + 40 + 64 + 512])
struct.pack_into('<i', dib, 8, 32)
bmp = b'BM' + struct.pack('<IHHI', 14 + len(dib), 0, 0, 14 + 40 + 64) + bytes(dib)
idx = Image.open(io.BytesIO(bmp))
assert idx.mode == 'P', idx.mode
for y in range(32):
    for x in range(32):
        r, g, b, a = ico.getpixel((x, y))
        print(idx.getpixel((x, y)), r, g, b)
)PY";
    const std::string scriptPath =
        fs::temp_directory_path() / ("zarvoni-icon-decode-" + std::to_string(getpid()) + ".py");
    std::ofstream(scriptPath) << script;
    const std::string cmd = python + " " + scriptPath + " '" + path + "'";
    PillowIcon out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        int i, r, g, b;
        while (std::fscanf(p, "%d %d %d %d", &i, &r, &g, &b) == 4) {
            out.index.push_back(i);
            out.rgb.push_back({r, g, b});
        }
        pclose(p);
    }
    fs::remove(scriptPath);
    return out;
}

}  // namespace

TEST_F(IconLoader, EveryShippedIconMatchesAnIndependentDecode) {
    const std::string python = pillowPython();
    if (python.empty()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
    std::vector<std::string> names;
    for (int n = 1; n <= 9; ++n) names.push_back("ZARVONI.OV" + std::to_string(n));
    for (int n = 10; n <= 17; ++n) names.push_back("ZARVONI.O" + std::to_string(n));
    for (const auto& name : names) {
        const std::string path = zarvoni::testing::sourceDir() + "/assets/data/" + name;
        const PillowIcon expected = decodeWithPillow(python, path);
        ASSERT_EQ(expected.index.size(), 1024u) << name << ": Pillow could not read it";
        const int x = 100, y = 60;
        ASSERT_EQ(load(path, x, y), 0) << name;
        for (int j = 0; j < 32; ++j) {
            for (int i = 0; i < 32; ++i) {
                const std::size_t k = static_cast<std::size_t>(j * 32 + i);
                const int colour = machine.pixel(x + i, y + j);
                ASSERT_EQ(colour, iconColourMap[static_cast<std::size_t>(expected.index[k])])
                    << name << " pixel (" << i << ", " << j << ")";
                // What the player sees is what a viewer shows from the icon's own colours.
                const Rgb6 shown = machine.shownColour(colour);
                ASSERT_EQ((std::array<int, 3>{dacTo8(shown.r), dacTo8(shown.g), dacTo8(shown.b)}), expected.rgb[k])
                    << name << " pixel (" << i << ", " << j << ")";
            }
        }
    }
}

TEST_F(IconLoader, OnlyExactly766BytesAreDrawn) {
    const std::string icon = makeIcon(0x3B);
    struct Case {
        std::string bytes;
        std::int16_t status;
    } cases[] = {{icon.substr(0, 765), -1}, {icon + '\0', -1}, {"", -1}, {icon, 0}};
    for (const auto& c : cases) {
        setScreenMode(ScreenMode::graphics320x200);  // cleared
        const std::string name = write("SIZE.ICO", c.bytes);
        EXPECT_EQ(load(name), c.status) << c.bytes.size() << " bytes";
        EXPECT_EQ(blank(), c.status != 0) << c.bytes.size() << " bytes";
    }
    EXPECT_EQ(load(dir + "/MISSING.ICO"), -1);
}

TEST_F(IconLoader, Byte3BIsTwoYellowPixels) {
    ASSERT_EQ(load(write("Y.ICO", makeIcon(0x3B)), 40, 20), 0);
    EXPECT_EQ(machine.pixel(40, 20), 14);
    EXPECT_EQ(machine.pixel(41, 20), 14);
    EXPECT_EQ(machine.pixel(71, 51), 14);
    EXPECT_EQ(machine.pixel(72, 51), 0);  // nothing beyond the square
    EXPECT_EQ(machine.pixel(40, 52), 0);
}

TEST_F(IconLoader, FirstStoredRowIsDrawnAtTheBottom) {
    std::string icon = makeIcon(0x00);
    for (int i = 0; i < 16; ++i) icon[126 + static_cast<std::size_t>(i)] = static_cast<char>(0x41);  // red, blue
    ASSERT_EQ(load(write("ROW.ICO", icon), 40, 20), 0);
    for (int i = 0; i < 32; i += 2) {
        EXPECT_EQ(machine.pixel(40 + i, 51), iconColourMap[4]);
        EXPECT_EQ(machine.pixel(41 + i, 51), iconColourMap[1]);
        EXPECT_EQ(machine.pixel(40 + i, 20), 0);
    }
}

TEST_F(IconLoader, MaskHasNoEffect) {
    ASSERT_EQ(load(write("OPAQUE.ICO", makeIcon(0x7C, 0x00)), 40, 20), 0);
    ASSERT_EQ(load(write("CLEAR.ICO", makeIcon(0x7C, 0xFF)), 80, 20), 0);
    for (int j = 0; j < 32; ++j)
        for (int i = 0; i < 32; ++i) ASSERT_EQ(machine.pixel(40 + i, 20 + j), machine.pixel(80 + i, 20 + j));
    EXPECT_EQ(machine.pixel(80, 20), iconColourMap[7]);
    EXPECT_EQ(machine.pixel(81, 20), iconColourMap[12]);
}

TEST_F(IconLoader, ANameWithoutADotGetsIco) {
    write("PLAIN.ICO", makeIcon(0x3B));
    EXPECT_EQ(load(dir + "/PLAIN"), 0);
    // Any dot counts, even one in a directory name: the name is then used as it is.
    fs::create_directory(dir + "/art.d");
    write("art.d/PLAIN.ICO", makeIcon(0x3B));
    EXPECT_EQ(load(dir + "/art.d/PLAIN"), -1);
}

TEST_F(IconLoader, OpenAndReadFailuresGiveTheirCodesAndDrawNothing) {
    const std::string name = write("BUSY.ICO", makeIcon(0x3B));
    // Someone is writing the file: the loader's deny-write open fails.
    std::int16_t writer = 0, error = 0;
    fileOpen(name, fileAccess::write, fileSharing::denyNone, writer, error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(load(name), dosError::sharingViolation);
    EXPECT_TRUE(blank());
    fileClose(writer);

    injectFileFault(FileOperation::read, EIO);
    EXPECT_EQ(load(name), dosError::readFault);
    EXPECT_TRUE(blank());
    // The file was closed again: an opener that denies everything gets it.
    std::int16_t exclusive = 0;
    fileOpen(name, fileAccess::readWrite, fileSharing::denyBoth, exclusive, error);
    EXPECT_EQ(error, 0);
    fileClose(exclusive);
}

TEST_F(IconLoader, IconsAtTheEdgeAreClipped) {
    ASSERT_EQ(load(write("EDGE.ICO", makeIcon(0x3B)), 300, 180), 0);
    EXPECT_EQ(machine.pixel(319, 199), 14);
    ASSERT_EQ(load(write("EDGE2.ICO", makeIcon(0x3B)), -16, -16), 0);
    EXPECT_EQ(machine.pixel(0, 0), 14);
    EXPECT_EQ(machine.pixel(16, 16), 0);
}
