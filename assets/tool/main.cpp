// zarvoni-assets: turns the source art in assets/art into the machine's 18
// data files (17 icons and the title picture). Output depends on the art only,
// so the shipped files can be checked against a fresh run.

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "asset_error.h"
#include "asset_table.h"
#include "big_letters.h"
#include "file_output.h"
#include "formats/crc32.h"
#include "formats/data_files.h"
#include "gif_check.h"
#include "gif_file.h"
#include "icon_file.h"
#include "icon_source.h"
#include "png_file.h"
#include "previews.h"
#include "text_lines.h"
#include "title_picture.h"

namespace {

struct Options {
    std::string artDir;
    std::string outDir;
    std::string iconPreview;
    std::string titlePreview;
    std::string appIcon;
    std::string pageIcons;
};

constexpr std::string_view usage =
    "usage: zarvoni-assets --art <art dir> --out <data dir> [--icon-preview <png>] [--title-preview <png>]\n"
    "                      [--app-icon <png>] [--page-icons <dir>]\n";

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--art") {
            options.artDir = value;
        } else if (arg == "--out") {
            options.outDir = value;
        } else if (arg == "--icon-preview") {
            options.iconPreview = value;
        } else if (arg == "--title-preview") {
            options.titlePreview = value;
        } else if (arg == "--app-icon") {
            options.appIcon = value;
        } else if (arg == "--page-icons") {
            options.pageIcons = value;
        } else {
            return false;
        }
    }
    return !options.artDir.empty() && !options.outDir.empty();
}

std::string join(const std::string& dir, std::string_view name) { return (std::filesystem::path(dir) / name).string(); }

int run(const Options& options) {
    using namespace assets;

    // Everything is built in memory first: bad art leaves the data files alone.
    IconArtSet icons;
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
    for (const IconAsset& asset : iconAssets) {
        const std::string source = join(options.artDir, std::string(asset.fileName) + ".txt");
        IndexedImage art = parseIconSource(readTextFile(source), source, asset.visibleWidth_px);
        files.emplace(asset.fileName, encodeIconFile(art));
        icons.emplace(asset.fileName, std::move(art));
    }
    const std::string lettersSource = join(options.artDir, "title-letters.txt");
    const GlyphSet glyphs = parseBigLetters(readTextFile(lettersSource), lettersSource);
    const std::string titleSource = join(options.artDir, std::string(titleFileName) + ".txt");
    const IndexedImage title = renderTitlePicture(readTextFile(titleSource), titleSource, glyphs, icons);
    std::vector<std::uint8_t> gif = encodeGifFile(title);
    checkGameCanDecode(gif, title);
    files.emplace(titleFileName, std::move(gif));

    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    if (ec) {
        throw AssetError(options.outDir + ": cannot create directory: " + ec.message());
    }
    for (const auto& [name, bytes] : files) {
        writeFileAtomically(join(options.outDir, name), bytes);
    }

    std::uint32_t sum = 0;
    for (const std::string_view extension : zarvoni::dataFileExtensions) {
        const auto& bytes = files.find(std::string(zarvoni::kDataFileStem) + std::string(extension))->second;
        sum = zarvoni::crc32OfBytes(bytes.data(), bytes.size(), sum);
    }
    std::printf("wrote %zu data files to %s; CRC-32 in check order: 0x%08X\n", files.size(), options.outDir.c_str(),
                static_cast<unsigned>(sum));

    if (!options.iconPreview.empty()) {
        writePreviewPng(options.iconPreview, composeIconSheet(icons), 4);
    }
    if (!options.titlePreview.empty()) {
        writePreviewPng(options.titlePreview, title, 1);
    }
    if (!options.appIcon.empty()) {
        // The desktop's icon of the installed game: the red seven, the top prize, at 128 x 128.
        writePreviewPng(options.appIcon, icons.at(std::string(appIconFileName)), 4);
    }
    if (!options.pageIcons.empty()) {
        // The installed page's icons, the same seven at the sizes a web app's manifest names.
        const IndexedImage& seven = icons.at(std::string(appIconFileName));
        for (int size : {192, 512})
            writePreviewPng(options.pageIcons + "/zarvoni-" + std::to_string(size) + ".png", seven,
                            size / seven.width_px);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fputs(usage.data(), stderr);
        return 2;
    }
    try {
        return run(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zarvoni-assets: %s\n", error.what());
        return 1;
    }
}
