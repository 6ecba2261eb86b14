#include "platform/vga.h"

#include <algorithm>
#include <array>

namespace zarvoni {

namespace {

// A graphics-mode mouse driver's arrow: its size, and the picture's column of its tip (the
// driver counts 640 virtual pixels across a 320-pixel mode too).
constexpr int kArrowWidth = 6, kArrowHeight = 10;
int arrowLeft(PointerView pointer, int pictureWidth) { return pointer.x / (pictureWidth == 320 ? 2 : 1); }

// The text cell a text-mode pointer is drawn in (8 × 8 virtual pixels a cell).
int textPointerCell(PointerView pointer) { return (pointer.y / 8) * 80 + pointer.x / 8; }

}  // namespace

PixelArea PixelArea::joined(const PixelArea& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    int left = std::min(x, o.x), top = std::min(y, o.y);
    int right = std::max(x + width, o.x + o.width), bottom = std::max(y + height, o.y + o.height);
    return {left, top, right - left, bottom - top};
}

PixelArea Vga::pointerArea(PointerView pointer) const {
    if (!pointer.shown || mode_ == VideoMode::graphics320x200x256) return {};
    if (mode_ == VideoMode::text80x25) {
        // A mouse driver's text pointer is the cell it is in, its colours swapped.
        int cell = textPointerCell(pointer);
        if (cell < 0 || cell >= 80 * 25) return {};
        return {cell % 80 * 9, cell / 80 * 16, 9, 16};
    }
    int width = pixelWidth(), height = pixelHeight();
    int left = std::max(arrowLeft(pointer, width), 0), top = std::max(pointer.y, 0);
    int right = std::min(arrowLeft(pointer, width) + kArrowWidth, width);
    int bottom = std::min(pointer.y + kArrowHeight, height);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

void Vga::render(std::vector<std::uint8_t>& rgb, int& width, int& height, bool blinkOn, bool cursorOn,
                 PointerView pointer) const {
    width = pixelWidth();
    height = pixelHeight();
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    renderArea(rgb, {0, 0, width, height}, blinkOn, cursorOn, pointer);
}

void Vga::renderArea(std::vector<std::uint8_t>& rgb, PixelArea area, bool blinkOn, bool cursorOn,
                     PointerView pointer) const {
    const int width = pixelWidth(), height = pixelHeight();
    const int left = std::max(area.x, 0), top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, width), bottom = std::min(area.y + area.height, height);
    if (right <= left || bottom <= top || rgb.size() < static_cast<std::size_t>(width) * height * 3) return;
    std::array<std::array<std::uint8_t, 3>, 16> colours;
    for (int i = 0; i < 16; ++i) {
        Rgb6 c = shownColour(i);
        colours[static_cast<std::size_t>(i)] = {dacTo8(c.r), dacTo8(c.g), dacTo8(c.b)};
    }
    std::uint8_t* out = rgb.data();
    if (mode_ == VideoMode::text80x25) {
        const std::uint8_t* text = textMemory();
        const auto& font = font8x16();
        int pointerCell = -1;
        // kept on purpose: NOT-BUGS.md, «The mouse pointer shows in the text screens»
        if (pointer.shown) pointerCell = textPointerCell(pointer);
        // Copies, which the stores of bytes below cannot be taken to change.
        const Cursor cursor = cursor_;
        const std::array<std::array<std::uint8_t, 3>, 16> cellColours = colours;
        for (int row = top / 16; row < (bottom + 15) / 16; ++row) {
            for (int col = left / 9; col < (right + 8) / 9; ++col) {
                int cell = row * 80 + col;
                std::uint8_t ch = text[cell * 2];
                std::uint8_t attr = text[cell * 2 + 1];
                if (cell == pointerCell) attr ^= 0x77;  // a mouse driver's text pointer
                int fg = attr & 15, bg = (attr >> 4) & 7;
                bool hideGlyph = (attr & 0x80) && !blinkOn;
                bool cursorHere = cursorOn && cursor.shown && cursor.row == row && cursor.column == col &&
                                  cursor.firstLine <= cursor.lastLine;
                for (int y = 0; y < 16; ++y) {
                    std::uint8_t bits =
                        hideGlyph ? 0 : font[static_cast<std::size_t>(ch) * 16 + static_cast<std::size_t>(y)];
                    if (cursorHere && y >= cursor.firstLine && y <= cursor.lastLine) bits = 0xFF;
                    // The ninth dot repeats the eighth for the line-drawing characters.
                    bool ninth = (ch >= 0xC0 && ch <= 0xDF && (bits & 1)) ||
                                 (cursorHere && bits == 0xFF && y >= cursor.firstLine && y <= cursor.lastLine);
                    std::uint8_t* p = out + ((static_cast<std::size_t>(row) * 16 + static_cast<std::size_t>(y)) * 720 +
                                             static_cast<std::size_t>(col) * 9) *
                                                3;
                    for (int x = 0; x < 9; ++x) {
                        bool on = x < 8 ? (bits >> (7 - x)) & 1 : ninth;
                        const auto& c = cellColours[static_cast<std::size_t>(on ? fg : bg)];
                        p[0] = c[0];
                        p[1] = c[1];
                        p[2] = c[2];
                        p += 3;
                    }
                }
            }
        }
        return;
    }
    if (mode_ == VideoMode::graphics320x200x256) {
        for (int y = top; y < bottom; ++y) {
            std::uint8_t* p = out + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(left)) * 3;
            for (int x = left; x < right; ++x) {
                Rgb6 c = dac_[static_cast<std::size_t>(pixel(x, y))];
                *p++ = dacTo8(c.r);
                *p++ = dacTo8(c.g);
                *p++ = dacTo8(c.b);
            }
        }
        return;
    }
    // Each plane byte spread into eight one-byte lanes, leftmost pixel in the lowest byte:
    // four lookups and shifts give the colour numbers of eight pixels at once.
    static const std::array<std::uint64_t, 256> spread = [] {
        std::array<std::uint64_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            for (int bit = 0; bit < 8; ++bit)
                if (b & (0x80 >> bit)) t[static_cast<std::size_t>(b)] |= 1ull << (8 * bit);
        return t;
    }();
    int bpl = bytesPerLine();
    const std::uint8_t *q0 = planes_[0], *q1 = planes_[1], *q2 = planes_[2], *q3 = planes_[3];
    const int firstByte = left / 8, endByte = (right + 7) / 8;
    for (int y = top; y < bottom; ++y) {
        const std::size_t base = static_cast<std::size_t>(y * bpl);
        std::uint8_t* p = out + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(firstByte) * 8) * 3;
        for (int xb = firstByte; xb < endByte; ++xb) {
            std::size_t i = base + static_cast<std::size_t>(xb);
            std::uint64_t lanes = spread[q0[i]] | (spread[q1[i]] << 1) | (spread[q2[i]] << 2) | (spread[q3[i]] << 3);
            for (int px = 0; px < 8; ++px, lanes >>= 8) {
                const auto& rgb3 = colours[lanes & 15];
                p[0] = rgb3[0];
                p[1] = rgb3[1];
                p[2] = rgb3[2];
                p += 3;
            }
        }
    }
    PixelArea arrow = pointerArea(pointer);
    if (!arrow.empty()) {
        // A small arrow, as a graphics-mode mouse driver draws it.
        int ax = arrowLeft(pointer, width);
        for (int dy = 0; dy < kArrowHeight; ++dy)
            for (int dx = 0; dx <= dy / 2 + 1 && dx < kArrowWidth; ++dx) {
                int x = ax + dx, y = pointer.y + dy;
                if (x < firstByte * 8 || x >= endByte * 8 || y < top || y >= bottom || x >= width || y >= height)
                    continue;
                std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
                p[0] = p[1] = p[2] = 255;
            }
    }
}

}  // namespace zarvoni
