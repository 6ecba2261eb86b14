#include "icon_source.h"

#include <array>
#include <charconv>
#include <optional>

#include "asset_error.h"
#include "asset_table.h"
#include "colours.h"
#include "text_lines.h"

namespace assets {
namespace {

std::optional<int> parseNumber(std::string_view word) {
    int value = 0;
    const auto* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

IndexedImage parseIconSource(std::string_view text, const std::string& sourceName, int keptWidth_px) {
    const auto lines = splitLines(text);
    auto fail = [&](std::size_t lineIndex, const std::string& what) -> AssetError {
        return AssetError(sourceName + ":" + std::to_string(lineIndex + 1) + ": " + what);
    };

    std::array<int, 256> legend{};
    legend.fill(-1);
    std::optional<int> declaredWidth;
    IndexedImage image(iconSize_px, iconSize_px);

    std::size_t i = 0;
    bool pixelsSeen = false;
    for (; i < lines.size(); ++i) {
        if (isCommentOrBlank(lines[i])) {
            continue;
        }
        const auto words = splitWords(lines[i]);
        if (words[0] == "pixels" && words.size() == 1) {
            pixelsSeen = true;
            ++i;
            break;
        }
        if (words[0] == "width" && words.size() == 2) {
            declaredWidth = parseNumber(words[1]);
            if (!declaredWidth) {
                throw fail(i, "width is not a number");
            }
            continue;
        }
        if (words[0] == "colour" && words.size() >= 3) {
            if (words[1].size() != 1) {
                throw fail(i, "a legend entry names exactly one character");
            }
            const auto ch = static_cast<unsigned char>(words[1][0]);
            const auto colour = parseNumber(words[2]);
            if (!colour || *colour < 0 || *colour > 15) {
                throw fail(i, "colour must be a number from 0 to 15");
            }
            if (*colour == brownColour) {
                throw fail(i, "brown (6) cannot be shown: no icon index maps to it");
            }
            if (legend[ch] != -1) {
                throw fail(i, std::string("character '") + words[1] + "' is in the legend twice");
            }
            legend[ch] = *colour;
            continue;
        }
        throw fail(i, "expected 'colour <char> <0-15>', 'width <n>' or 'pixels'");
    }
    if (!pixelsSeen) {
        throw AssetError(sourceName + ": no 'pixels' section");
    }
    if (!declaredWidth || *declaredWidth != keptWidth_px) {
        throw AssetError(sourceName + ": must declare 'width " + std::to_string(keptWidth_px) +
                         "', the width of its picture slot");
    }

    int row = 0;
    for (; i < lines.size() && row < iconSize_px; ++i, ++row) {
        const auto& line = lines[i];
        if (line.size() != static_cast<std::size_t>(iconSize_px)) {
            throw fail(i, "a pixel row must be exactly 32 characters, found " + std::to_string(line.size()));
        }
        for (int x = 0; x < iconSize_px; ++x) {
            const int colour = legend[static_cast<unsigned char>(line[x])];
            if (colour < 0) {
                throw fail(i, std::string("column ") + std::to_string(x + 1) + ": character '" + line[x] +
                                  "' is not in the legend");
            }
            if (x >= keptWidth_px && colour != 0) {
                throw fail(i, "column " + std::to_string(x + 1) + " lies beyond the kept width " +
                                  std::to_string(keptWidth_px) + " and must be black");
            }
            image.set(x, row, static_cast<std::uint8_t>(colour));
        }
    }
    if (row != iconSize_px) {
        throw AssetError(sourceName + ": needs 32 pixel rows, found " + std::to_string(row));
    }
    for (; i < lines.size(); ++i) {
        if (!isCommentOrBlank(lines[i])) {
            throw fail(i, "text after the 32 pixel rows");
        }
    }
    return image;
}

}  // namespace assets
