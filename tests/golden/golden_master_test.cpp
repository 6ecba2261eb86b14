// Golden master: a scripted session of the whole program, with the CRC-32 of the picture at
// fixed points compared with stored results, so a change that moves one pixel is seen.
// When a change is meant, look at the pictures the test leaves in its directory and
// update tests/golden/golden_crcs.txt (golden_crcs_en.txt for the English run) with the
// values it prints.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/headless_pc.h"
#include "tests/support/run_program.h"

using zarvoni::testing::ProgramDir;

namespace {

// CRC-32 of the decoded RGB rows of a PNG, so the sum speaks of pixels, not of compression.
bool pixelCrc(const std::string& path, std::uint32_t& crc) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = false;
    if (!setjmp(png_jmpbuf(png))) {
        png_init_io(png, f);
        png_read_info(png, info);
        png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        std::vector<std::uint8_t> row(png_get_rowbytes(png, info));
        uLong c = crc32(0L, Z_NULL, 0);
        std::uint8_t size[8] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8)};
        c = crc32(c, size, 4);
        for (png_uint_32 y = 0; y < h; ++y) {
            png_read_row(png, row.data(), nullptr);
            c = crc32(c, row.data(), static_cast<uInt>(row.size()));
        }
        crc = static_cast<std::uint32_t>(c);
        ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The Greek run is the program's own; the English one is kept beside it, the same session
// with the English answer to the last question.
struct GoldenRun {
    const char* name;
    const char* script;
    const char* crcs;
    std::vector<std::string> args;
    const char* farewell;
};

class GoldenMaster : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenMaster, ScriptedSessionShowsTheStoredPictures) {
    const GoldenRun& golden = GetParam();
    const std::string folder = zarvoni::testing::sourceDir() + "/tests/golden/";
    ProgramDir dir;
    std::string script = slurp(folder + golden.script);
    // The pictures go into the program's directory.
    std::string placed;
    std::istringstream lines(script);
    std::vector<std::string> shots;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("shot ", 0) == 0) {
            shots.push_back(line.substr(5));
            line = "shot " + dir.file(line.substr(5));
        }
        placed += line + "\n";
    }
    auto run = dir.run(placed, golden.args);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.screen.find(golden.farewell), std::string::npos);

    std::map<std::string, std::string> expected;
    std::istringstream stored(slurp(folder + golden.crcs));
    for (std::string name, value; stored >> name >> value;) expected[name] = value;
    std::string actualTable;
    bool same = true;
    for (const auto& shot : shots) {
        std::uint32_t crc = 0;
        ASSERT_TRUE(pixelCrc(dir.file(shot), crc)) << shot;
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08X", crc);
        actualTable += shot + " " + hex + "\n";
        if (expected[shot] != hex) {
            same = false;
            ADD_FAILURE() << shot << ": picture changed (" << expected[shot] << " stored, " << hex << " now)";
        }
    }
    if (!same) {
        std::string keep = ::testing::TempDir() + "zarvoni-golden-" + golden.name;
        std::system(("rm -rf '" + keep + "' && cp -r '" + dir.path() + "' '" + keep + "'").c_str());
        std::printf("Pictures kept in %s. New table:\n%s", keep.c_str(), actualTable.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachLanguage, GoldenMaster,
    ::testing::Values(
        GoldenRun{"el", "golden_run.txt", "golden_crcs.txt", {}, "Ευχαριστώ που χρησιμοποιείτε το Zarvoni."},
        GoldenRun{
            "en", "golden_run_en.txt", "golden_crcs_en.txt", {"--language", "en"}, "Thank you for playing Zarvoni."}),
    [](const ::testing::TestParamInfo<GoldenRun>& info) { return std::string(info.param.name); });
