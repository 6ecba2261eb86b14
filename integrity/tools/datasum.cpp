// zarvoni-datasum: the sum the data-file check expects, worked out from the shipped data
// files at build time and written as a source file, so a changed picture can never leave a
// stale sum behind.
//
//     zarvoni-datasum DATA_DIR OUTPUT.cpp
//
// The sum is the check's own: the icons' first 766 bytes, the whole title picture, in the
// order of dataFileExtensions. The output is rewritten only when it changes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/whole_file.h"
#include "formats/crc32.h"
#include "formats/data_files.h"
#include "formats/icon_loader.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zarvoni-datasum DATA_DIR OUTPUT.cpp\n");
        return 2;
    }
    const std::string dir = argv[1], output = argv[2];
    zarvoni::Crc32 crc;
    for (std::string_view extension : zarvoni::dataFileExtensions) {
        const std::string path = dir + "/" + std::string(zarvoni::kDataFileStem) + std::string(extension);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "zarvoni-datasum: cannot read %s\n", path.c_str());
            return 1;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (extension != zarvoni::kTitleExtension && bytes.size() > zarvoni::kIconFileSize)
            bytes.resize(zarvoni::kIconFileSize);
        crc.update(bytes);
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  "// Made by zarvoni-datasum from assets/data.\n#include \"integrity/data_check.h\"\n\n"
                  "namespace zarvoni {\n\nconst std::uint32_t dataFilesCrc = 0x%08X;\n\n}  // namespace zarvoni\n",
                  static_cast<unsigned>(crc.value()));
    std::ifstream old(output, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (before == text) return 0;
    // Whole or not at all: a cut source file would stop the next build with a puzzle.
    if (std::string error = zarvoni::writeWholeFile(output, text, zarvoni::WholeFileMode::asCreated(0666));
        !error.empty()) {
        std::fprintf(stderr, "zarvoni-datasum: cannot write %s (%s)\n", output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
