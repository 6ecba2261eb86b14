// Build-time tool: takes the 8 × 16 and 8 × 8 console fonts (PSF, gzip'd, with a Unicode
// table) and writes the two code page 737 ROM fonts of the emulated VGA as C++ arrays.
// A code page character that a font lacks stops the build: the screen must never show a
// wrong glyph for a Greek letter or a frame piece.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp737.h"
#include "platform/whole_file.h"

namespace {

std::vector<std::uint8_t> readGzip(const char* path) {
    gzFile f = gzopen(path, "rb");
    if (!f) throw std::runtime_error(std::string("cannot open ") + path);
    std::vector<std::uint8_t> data;
    std::uint8_t buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    gzclose(f);
    return data;
}

struct Font {
    int height = 0;
    std::vector<std::uint8_t> glyphs;  // count × height bytes
    std::map<char32_t, int> glyphOf;   // Unicode → glyph index
};

Font parse(const std::vector<std::uint8_t>& d, const char* path) {
    Font font;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        int mode = d[2];
        font.height = d[3];
        int count = (mode & 1) ? 512 : 256;
        std::size_t at = 4;
        std::size_t bytes = static_cast<std::size_t>(count) * font.height;
        if (d.size() < at + bytes) throw std::runtime_error("short font");
        font.glyphs.assign(d.begin() + at, d.begin() + at + bytes);
        at += bytes;
        if (!(mode & 2)) throw std::runtime_error(std::string(path) + ": no Unicode table");
        int glyph = 0;
        bool inSequence = false;
        while (at + 1 < d.size() && glyph < count) {
            unsigned v = d[at] | (d[at + 1] << 8);
            at += 2;
            if (v == 0xFFFF) {
                ++glyph;
                inSequence = false;
                continue;
            }
            if (v == 0xFFFE) {
                inSequence = true;
                continue;
            }
            if (!inSequence && !font.glyphOf.count(v)) font.glyphOf[v] = glyph;
        }
        return font;
    }
    if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86) {
        auto u32 = [&](std::size_t o) {
            return d[o] | (d[o + 1] << 8) | (d[o + 2] << 16) | (static_cast<std::uint32_t>(d[o + 3]) << 24);
        };
        std::uint32_t header = u32(8), flags = u32(12), count = u32(16), size = u32(20), height = u32(24),
                      width = u32(28);
        if (width != 8) throw std::runtime_error("font is not 8 dots wide");
        font.height = static_cast<int>(height);
        font.glyphs.assign(d.begin() + header, d.begin() + header + count * size);
        std::size_t at = header + count * size;
        if (!(flags & 1)) throw std::runtime_error("no Unicode table");
        std::uint32_t glyph = 0;
        bool inSequence = false;
        while (at < d.size() && glyph < count) {
            std::uint8_t c = d[at];
            if (c == 0xFF) {
                ++glyph;
                ++at;
                inSequence = false;
                continue;
            }
            if (c == 0xFE) {
                inSequence = true;
                ++at;
                continue;
            }
            std::size_t i = at;
            char32_t u = zarvoni::cp737detail::decodeUtf8(reinterpret_cast<const char*>(d.data()), d.size(), i);
            at = i;
            if (!inSequence && !font.glyphOf.count(u)) font.glyphOf[u] = static_cast<int>(glyph);
        }
        return font;
    }
    throw std::runtime_error(std::string(path) + ": not a PSF font");
}

// The same picture under another code point, where fonts differ in which one they list.
char32_t alternative(char32_t u) {
    switch (u) {
        case 0x25BA: return 0x25B6;  // ► black right-pointing pointer / triangle
        case 0x25C4: return 0x25C0;  // ◄
        case 0x2219: return 0x00B7;  // ∙ bullet operator / middle dot
        case 0x00A0: return 0x0020;
        default: return 0;
    }
}

void emit(std::ostringstream& out, const Font& font, const char* name, int height) {
    if (font.height != height) throw std::runtime_error("unexpected font height");
    out << "const std::array<std::uint8_t, 256 * " << height << ">& Vga::" << name << "() {\n"
        << "    static const std::array<std::uint8_t, 256 * " << height << "> glyphs = {\n";
    for (int b = 0; b < 256; ++b) {
        char32_t u = zarvoni::cp737ToUnicode[static_cast<std::size_t>(b)];
        int g = -1;
        if (b == 0) {
            g = -2;  // the VGA's character 0 is blank
        } else if (auto it = font.glyphOf.find(u); it != font.glyphOf.end()) {
            g = it->second;
        } else if (auto alt = font.glyphOf.find(alternative(u)); alt != font.glyphOf.end()) {
            g = alt->second;
        } else if (b == 0xFF) {
            g = -2;  // no-break space
        }
        if (g == -1) {
            char msg[64];
            std::snprintf(msg, sizeof msg, "font lacks code page character 0x%02X (U+%04X)", b,
                          static_cast<unsigned>(u));
            throw std::runtime_error(msg);
        }
        out << "        ";
        for (int line = 0; line < height; ++line) {
            unsigned v = g < 0 ? 0 : font.glyphs[static_cast<std::size_t>(g) * height + line];
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02X,", v);
            out << hex;
        }
        out << "\n";
    }
    out << "    };\n    return glyphs;\n}\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s font8x16.psf.gz font8x8.psf.gz out.cpp\n", argv[0]);
        return 2;
    }
    try {
        Font f16 = parse(readGzip(argv[1]), argv[1]);
        Font f8 = parse(readGzip(argv[2]), argv[2]);
        std::ostringstream out;
        out << "// Generated at build time from the console fonts; do not edit.\n"
            << "#include \"platform/vga.h\"\n\nnamespace zarvoni {\n\n";
        emit(out, f16, "font8x16", 16);
        emit(out, f8, "font8x8", 8);
        out << "}  // namespace zarvoni\n";
        std::string why = zarvoni::writeWholeFile(argv[3], out.str(), zarvoni::WholeFileMode::asCreated(0666).orKept());
        if (!why.empty()) throw std::runtime_error(std::string("cannot write ") + argv[3] + ": " + why);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
