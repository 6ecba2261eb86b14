#include "title_picture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "asset_error.h"
#include "asset_table.h"
#include "canvas.h"
#include "text_lines.h"

namespace assets {
namespace {

constexpr std::array<std::string_view, 16> colourNames{
    "black",    "blue",      "green",      "cyan",      "red",      "magenta",      "brown",  "lightgrey",
    "darkgrey", "lightblue", "lightgreen", "lightcyan", "lightred", "lightmagenta", "yellow", "white",
};

class Arguments {
public:
    Arguments(const std::vector<std::string>& words, std::string where) : where_(std::move(where)) {
        for (std::size_t i = 1; i < words.size(); ++i) {
            const auto eq = words[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                throw error("argument '" + words[i] + "' is not key=value");
            }
            if (!values_.emplace(words[i].substr(0, eq), words[i].substr(eq + 1)).second) {
                throw error("argument '" + words[i].substr(0, eq) + "' given twice");
            }
        }
    }

    [[nodiscard]] AssetError error(const std::string& what) const { return AssetError(where_ + ": " + what); }

    std::string text(const std::string& key) {
        const auto it = values_.find(key);
        if (it == values_.end()) {
            throw error("missing argument '" + key + "'");
        }
        used_.insert(key);
        return it->second;
    }

    bool has(const std::string& key) const { return values_.count(key) != 0; }

    int number(const std::string& key) { return toNumber(key, text(key)); }
    int number(const std::string& key, int fallback) { return has(key) ? number(key) : fallback; }

    std::uint8_t colour(const std::string& key) {
        const std::string value = text(key);
        for (std::size_t i = 0; i < colourNames.size(); ++i) {
            if (value == colourNames[i]) {
                return static_cast<std::uint8_t>(i);
            }
        }
        const int n = toNumber(key, value);
        if (n < 0 || n > 15) {
            throw error("colour '" + value + "' is neither a colour name nor 0-15");
        }
        return static_cast<std::uint8_t>(n);
    }
    std::uint8_t colour(const std::string& key, std::uint8_t fallback) { return has(key) ? colour(key) : fallback; }

    std::vector<Point> points(const std::string& key) {
        std::vector<Point> result;
        for (const auto& pair : splitWords(text(key))) {
            const auto comma = pair.find(',');
            if (comma == std::string::npos) {
                throw error("point '" + pair + "' is not x,y");
            }
            result.push_back({toNumber(key, pair.substr(0, comma)), toNumber(key, pair.substr(comma + 1))});
        }
        return result;
    }

    void checkAllUsed() const {
        for (const auto& [key, value] : values_) {
            if (!used_.count(key)) {
                throw error("unknown argument '" + key + "'");
            }
        }
    }

private:
    int toNumber(const std::string& key, const std::string& value) const {
        int n = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec != std::errc{} || ptr != value.data() + value.size()) {
            throw error("argument '" + key + "' is not a number: '" + value + "'");
        }
        return n;
    }

    std::string where_;
    std::map<std::string, std::string> values_;
    std::set<std::string> used_;
};

struct BannerStyle {
    int centreX = 0;
    int top = 0;
    int scale = 1;
    int gap_px = 0;
    std::uint8_t topColour = 15;
    std::uint8_t bottomColour = 15;
    std::uint8_t outlineColour = 0;
    int outline_px = 0;
    std::uint8_t shadowColour = 0;
    int shadow_px = 0;
    std::uint8_t glintColour = 15;
    int glint_px = 0;
};

std::vector<bool> dilate(const std::vector<bool>& mask, int width, int height, int radius_px) {
    if (radius_px <= 0) {
        return mask;
    }
    std::vector<bool> out(mask.size(), false);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!mask[static_cast<std::size_t>(y) * width + x]) {
                continue;
            }
            for (int dy = -radius_px; dy <= radius_px; ++dy) {
                for (int dx = -radius_px; dx <= radius_px; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (dx * dx + dy * dy <= radius_px * radius_px + radius_px && nx >= 0 && ny >= 0 && nx < width &&
                        ny < height) {
                        out[static_cast<std::size_t>(ny) * width + nx] = true;
                    }
                }
            }
        }
    }
    return out;
}

void drawBanner(IndexedImage& image, const std::string& text, const BannerStyle& style, const GlyphSet& glyphs,
                const Arguments& args) {
    int totalWidth = 0;
    int glyphHeight = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto it = glyphs.find(text[i]);
        if (it == glyphs.end()) {
            throw args.error(std::string("no big letter for '") + text[i] + "'");
        }
        totalWidth += it->second.width_px * style.scale + (i ? style.gap_px : 0);
        glyphHeight = it->second.height_px;
    }
    const int height = glyphHeight * style.scale;
    const int w = image.width_px;
    const int h = image.height_px;
    std::vector<bool> ink(static_cast<std::size_t>(w) * h, false);
    int x = style.centreX - totalWidth / 2;
    for (const char letter : text) {
        const IndexedImage& glyph = glyphs.at(letter);
        for (int gy = 0; gy < glyph.height_px; ++gy) {
            for (int gx = 0; gx < glyph.width_px; ++gx) {
                if (!glyph.at(gx, gy)) {
                    continue;
                }
                for (int py = 0; py < style.scale; ++py) {
                    for (int px = 0; px < style.scale; ++px) {
                        const int ix = x + gx * style.scale + px;
                        const int iy = style.top + gy * style.scale + py;
                        if (image.contains(ix, iy)) {
                            ink[static_cast<std::size_t>(iy) * w + ix] = true;
                        }
                    }
                }
            }
        }
        x += glyph.width_px * style.scale + style.gap_px;
    }

    const auto outline = dilate(ink, w, h, style.outline_px);
    auto at = [&](const std::vector<bool>& mask, int px, int py) {
        return px >= 0 && py >= 0 && px < w && py < h && mask[static_cast<std::size_t>(py) * w + px];
    };
    if (style.shadow_px > 0) {
        for (int py = 0; py < h; ++py) {
            for (int px = 0; px < w; ++px) {
                if (at(outline, px - style.shadow_px, py - style.shadow_px)) {
                    image.set(px, py, style.shadowColour);
                }
            }
        }
    }
    constexpr int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            if (!at(outline, px, py)) {
                continue;
            }
            if (!at(ink, px, py)) {
                image.set(px, py, style.outlineColour);
                continue;
            }
            bool nearTopEdge = false;
            for (int k = 1; k <= style.glint_px && !nearTopEdge; ++k) {
                nearTopEdge = !at(ink, px, py - k);
            }
            if (nearTopEdge) {
                image.set(px, py, style.glintColour);
                continue;
            }
            // Solid top colour over the upper part, a dithered blend through
            // the middle, solid bottom colour below.
            const int rel = py - style.top;
            const int level = std::clamp((rel * 10 - height * 3) * 16 / std::max(1, height * 4), 0, 16);
            image.set(px, py, bayer4[py & 3][px & 3] < level ? style.bottomColour : style.topColour);
        }
    }
}

}  // namespace

IndexedImage renderTitlePicture(std::string_view description, const std::string& sourceName, const GlyphSet& glyphs,
                                const IconArtSet& icons) {
    IndexedImage image(titleWidth_px, titleHeight_px);
    std::vector<std::pair<int, int>> calmRows;
    const auto lines = splitLines(description);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isCommentOrBlank(lines[i])) {
            continue;
        }
        const auto words = splitWords(lines[i]);
        const std::string& command = words[0];
        Arguments a(words, sourceName + ":" + std::to_string(i + 1));
        if (command == "clear") {
            fillRect(image, 0, 0, image.width_px - 1, image.height_px - 1, a.colour("colour"));
        } else if (command == "rect") {
            fillRect(image, a.number("x0"), a.number("y0"), a.number("x1"), a.number("y1"), a.colour("colour"));
        } else if (command == "frame") {
            frameRect(image, a.number("x0"), a.number("y0"), a.number("x1"), a.number("y1"), a.number("thickness", 1),
                      a.colour("colour"));
        } else if (command == "roundrect") {
            fillRoundRect(image, a.number("x0"), a.number("y0"), a.number("x1"), a.number("y1"), a.number("radius"),
                          a.colour("colour"));
        } else if (command == "ellipse") {
            fillEllipse(image, a.number("cx"), a.number("cy"), a.number("rx"), a.number("ry"), a.colour("colour"));
        } else if (command == "disc") {
            const int r = a.number("r");
            fillEllipse(image, a.number("cx"), a.number("cy"), r, r, a.colour("colour"));
        } else if (command == "line") {
            drawLine(image, {a.number("x0"), a.number("y0")}, {a.number("x1"), a.number("y1")},
                     a.number("thickness", 1), a.colour("colour"));
        } else if (command == "polygon") {
            const auto corners = a.points("points");
            if (corners.size() < 3) {
                throw a.error("a polygon needs at least three points");
            }
            fillPolygon(image, corners, a.colour("colour"));
        } else if (command == "dither") {
            ditherRect(image, a.number("x0"), a.number("y0"), a.number("x1"), a.number("y1"), a.colour("colour0"),
                       a.colour("colour1"));
        } else if (command == "gradient") {
            verticalGradient(image, a.number("x0"), a.number("y0"), a.number("x1"), a.number("y1"), a.colour("top"),
                             a.colour("bottom"));
        } else if (command == "sunburst") {
            const int step = a.number("step");
            if (step < 1) {
                throw a.error("step must be at least 1");
            }
            sunburst(image, {a.number("cx"), a.number("cy")}, step, a.colour("colour0"), a.colour("colour1"),
                     a.number("x0"), a.number("y0"), a.number("x1"), a.number("y1"));
        } else if (command == "lamps") {
            const int step = a.number("step");
            if (step < 1) {
                throw a.error("step must be at least 1");
            }
            lampBorder(image, a.number("x0"), a.number("y0"), a.number("x1"), a.number("y1"), step, a.number("radius"),
                       a.colour("colour0"), a.colour("colour1"), a.colour("glint", 15));
        } else if (command == "icon") {
            const std::string name = a.text("file");
            const auto it = icons.find(name);
            if (it == icons.end()) {
                throw a.error("no icon art named '" + name + "'");
            }
            const int scale = a.number("scale", 1);
            if (scale < 1) {
                throw a.error("scale must be at least 1");
            }
            drawScaled(image, it->second, a.number("x"), a.number("y"), scale,
                       a.has("skip") ? static_cast<int>(a.colour("skip")) : -1);
        } else if (command == "banner") {
            BannerStyle style;
            const std::string text = a.text("text");
            style.centreX = a.number("cx");
            style.top = a.number("y");
            style.scale = a.number("scale");
            if (style.scale < 1) {
                throw a.error("scale must be at least 1");
            }
            style.gap_px = a.number("gap", 0);
            style.topColour = a.colour("top");
            style.bottomColour = a.colour("bottom", style.topColour);
            style.outlineColour = a.colour("outline", 0);
            style.outline_px = a.number("outline-px", 0);
            style.shadowColour = a.colour("shadow", 0);
            style.shadow_px = a.number("shadow-px", 0);
            style.glintColour = a.colour("glint", 15);
            style.glint_px = a.number("glint-px", 0);
            drawBanner(image, text, style, glyphs, a);
        } else if (command == "calm") {
            const int y0 = a.number("y0");
            const int y1 = a.number("y1");
            if (y0 < 0 || y1 >= image.height_px || y0 > y1) {
                throw a.error("calm rows must lie inside the picture");
            }
            calmRows.emplace_back(y0, y1);
        } else {
            throw a.error("unknown command '" + command + "'");
        }
        a.checkAllUsed();
    }

    for (const auto& [y0, y1] : calmRows) {
        const std::uint8_t plain = image.at(0, y0);
        for (int y = y0; y <= y1; ++y) {
            for (int x = 0; x < image.width_px; ++x) {
                if (image.at(x, y) != plain) {
                    throw AssetError(sourceName + ": rows " + std::to_string(y0) + "-" + std::to_string(y1) +
                                     " must stay one plain colour, but pixel (" + std::to_string(x) + ", " +
                                     std::to_string(y) + ") differs");
                }
            }
        }
    }
    return image;
}

}  // namespace assets
