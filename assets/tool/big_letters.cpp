#include "big_letters.h"

#include <vector>

#include "asset_error.h"
#include "text_lines.h"

namespace assets {

GlyphSet parseBigLetters(std::string_view text, const std::string& sourceName) {
    const auto lines = splitLines(text);
    auto fail = [&](std::size_t lineIndex, const std::string& what) {
        return AssetError(sourceName + ":" + std::to_string(lineIndex + 1) + ": " + what);
    };
    GlyphSet glyphs;
    int height = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isCommentOrBlank(lines[i])) {
            continue;
        }
        const auto words = splitWords(lines[i]);
        if (words.size() != 2 || words[0] != "glyph" || words[1].size() != 1) {
            throw fail(i, "expected 'glyph <letter>'");
        }
        const char letter = words[1][0];
        if (glyphs.count(letter)) {
            throw fail(i, std::string("glyph '") + letter + "' is defined twice");
        }
        const std::size_t first = i + 1;
        std::vector<std::string> rows;
        for (++i; i < lines.size() && lines[i] != "end"; ++i) {
            if (!rows.empty() && lines[i].size() != rows[0].size()) {
                throw fail(i, "all rows of a glyph must be equally long");
            }
            if (lines[i].empty() || lines[i].find_first_not_of("#.") != std::string::npos) {
                throw fail(i, "glyph rows hold only '#' and '.'");
            }
            rows.push_back(lines[i]);
        }
        if (i >= lines.size()) {
            throw fail(first - 1, "glyph without 'end'");
        }
        if (rows.empty()) {
            throw fail(first - 1, "empty glyph");
        }
        if (height >= 0 && static_cast<int>(rows.size()) != height) {
            throw fail(first - 1, "all glyphs must have the same height");
        }
        height = static_cast<int>(rows.size());
        IndexedImage glyph(static_cast<int>(rows[0].size()), height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < glyph.width_px; ++x) {
                glyph.set(x, y, rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? 1 : 0);
            }
        }
        glyphs.emplace(letter, std::move(glyph));
    }
    return glyphs;
}

}  // namespace assets
