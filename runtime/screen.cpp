/*
 * The program's screen operations: modes, colours, cursor, text, drawing, fills and pictures,
 * carried out directly on the machine's text memory and bit planes. The mode, the colours and a
 * pending line wrap are kept in one ScreenState per run, while the cursor's position and shape
 * live in the machine, so setScreenMode has to be the way modes change or the two disagree.
 * Callers count text rows and columns from 1, the machine from 0. Whatever writes to memory
 * without poke must mark the picture as changed afterwards.
 */
#include "runtime/screen.h"
#include "runtime/sprite_blit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/errors.h"
#include "platform/pc.h"
#include "platform/run_state.h"

namespace zarvoni {

namespace {

// On a text screen the foreground runs from 0 to 31, where 16 and up mean the same colours
// blinking. On a graphics screen it is the drawing colour, 0 to 15.
struct ScreenState {
    ScreenMode mode = ScreenMode::text80x25;
    int foreground = 7;
    int background = 0;
    // The cursor stands after the last column: the next character goes to a new line.
    bool pendingWrap = false;
};

ScreenState& state() { return runState<ScreenState>(); }

struct SpriteStore {
    std::array<Picture, kSpriteSlots> slots;
};

bool graphics() { return state().mode != ScreenMode::text80x25; }
int columns() { return pc().textColumns(); }
int rows() { return pc().textRows(); }

void requireGraphics(const char* what) {
    if (!graphics()) throw invalidArgument(std::string(what) + " needs a graphics screen");
}

// Foreground 30 on background 1 gives 0x9E: blink, blue, yellow. Only three background bits fit,
// so backgrounds 8 to 15 show as 0 to 7.
std::uint8_t textAttribute() {
    int fg = state().foreground;
    std::uint8_t blink = fg >= 16 ? 0x80 : 0;
    return static_cast<std::uint8_t>(blink | ((state().background & 7) << 4) | (fg & 15));
}

// Sets or clears the pixel's bit in each plane by the matching bit of colour. Column 10 is bit
// 0x20 of byte 1. There is no clipping here, so callers must keep x and y on the screen.
void putPlanarPixel(Pc& m, int x, int y, int colour) {
    std::size_t off = static_cast<std::size_t>(y * m.bytesPerLine() + (x >> 3));
    std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
        std::uint8_t& b = m.planes(p)[off];
        b = (colour >> p) & 1 ? (b | bit) : (b & ~bit);
    }
}

// Direct plane writes bypass Pc::poke; say the picture changed.
void touch(Pc& m) { m.markVideoChanged(); }

void scrollUp() {
    Pc& m = pc();
    if (!graphics()) {
        std::uint8_t* t = m.textMemory();
        std::memmove(t, t + 160, 160 * 24);
        // The new blank line takes the current colours without the blink bit.
        std::uint8_t attr = textAttribute() & 0x7F;
        for (int c = 0; c < 80; ++c) {
            t[24 * 160 + c * 2] = ' ';
            t[24 * 160 + c * 2 + 1] = attr;
        }
        m.markVideoChanged();
        return;
    }
    int bpl = m.bytesPerLine(), cell = m.cellHeight(), h = m.pixelHeight();
    for (int p = 0; p < 4; ++p) {
        std::uint8_t* plane = m.planes(p);
        // The planes move up by one character height, and the strip that comes free at the bottom
        // is cleared to colour 0.
        std::memmove(plane, plane + static_cast<std::size_t>(cell * bpl), static_cast<std::size_t>((h - cell) * bpl));
        std::memset(plane + static_cast<std::size_t>((h - cell) * bpl), 0, static_cast<std::size_t>(cell * bpl));
    }
    touch(m);
}

// Also settles a pending wrap, so a text that fills the line exactly and then ends it moves down
// one line, not two.
void newLine() {
    Pc& m = pc();
    state().pendingWrap = false;
    m.cursor().column = 0;
    if (m.cursor().row >= rows() - 1) {
        m.cursor().row = rows() - 1;
        scrollUp();
    } else {
        ++m.cursor().row;
    }
}

// Draws one character at the cursor and steps on. After the last column the wrap is only noted and
// happens when another character comes, so filling the bottom right corner does not scroll the
// screen by itself.
void putCharacter(std::uint8_t ch) {
    Pc& m = pc();
    if (state().pendingWrap) newLine();
    int r = m.cursor().row, c = m.cursor().column;
    if (!graphics()) {
        std::uint32_t at = Pc::kTextBase + static_cast<std::uint32_t>((r * 80 + c) * 2);
        if (isMonochrome(m.adapter())) at = Pc::kMonoTextBase + static_cast<std::uint32_t>((r * 80 + c) * 2);
        m.poke(at, ch);
        m.poke(at + 1, textAttribute());
    } else {
        int cell = m.cellHeight(), bpl = m.bytesPerLine();
        const std::uint8_t* glyph = cell == 16 ? &Pc::font8x16()[static_cast<std::size_t>(ch) * 16]
                                               : &Pc::font8x8()[static_cast<std::size_t>(ch) * 8];
        const int foreground = state().foreground;
        for (int y = 0; y < cell; ++y) {
            std::size_t off = static_cast<std::size_t>((r * cell + y) * bpl + c);
            // A character is one byte wide, so column c is also the byte offset in the line. The
            // whole cell is overwritten, and its background becomes colour 0.
            for (int p = 0; p < 4; ++p) m.planes(p)[off] = (foreground >> p) & 1 ? glyph[y] : 0;
        }
        touch(m);
    }
    if (c + 1 >= columns()) {
        m.cursor().column = columns() - 1;
        state().pendingWrap = true;
    } else {
        m.cursor().column = c + 1;
    }
}

}  // namespace

std::array<Picture, kSpriteSlots>& spriteStore() { return runState<SpriteStore>().slots; }

// Colours do not survive a mode change: text starts with 7 on 0, graphics with 15.
void setScreenMode(ScreenMode mode) {
    Pc& m = pc();
    switch (mode) {
        case ScreenMode::text80x25: m.setVideoMode(VideoMode::text80x25); break;
        case ScreenMode::graphics320x200: m.setVideoMode(VideoMode::graphics320x200x16); break;
        case ScreenMode::graphics640x480: m.setVideoMode(VideoMode::graphics640x480x16); break;
    }
    state().mode = mode;
    state().pendingWrap = false;
    state().foreground = mode == ScreenMode::text80x25 ? 7 : 15;
    state().background = 0;
}

ScreenMode currentScreenMode() { return state().mode; }

// Without a background the old one stays. On a graphics screen a given background is ignored,
// without even a range check.
void setTextColors(int foreground, std::optional<int> background) {
    if (!graphics()) {
        if (foreground < 0 || foreground > 31) throw invalidArgument("foreground " + std::to_string(foreground));
        if (background && (*background < 0 || *background > 15))
            throw invalidArgument("background " + std::to_string(*background));
        state().foreground = foreground;
        if (background) state().background = *background;
        return;
    }
    if (foreground < 0 || foreground > 15) throw invalidArgument("drawing colour " + std::to_string(foreground));
    state().foreground = foreground;
}

int currentForeground() { return state().foreground; }
int currentBackground() { return state().background; }

// All arguments are checked before the first one is stored, so a call that throws leaves the
// cursor as it was. Absent ones keep their value.
void locateCursor(std::optional<int> row, std::optional<int> column, std::optional<int> shown,
                  std::optional<int> firstLine, std::optional<int> lastLine) {
    Pc& m = pc();
    if (row && (*row < 1 || *row > rows())) throw invalidArgument("cursor row " + std::to_string(*row));
    if (column && (*column < 1 || *column > columns()))
        throw invalidArgument("cursor column " + std::to_string(*column));
    if (shown && *shown != 0 && *shown != 1) throw invalidArgument("cursor visibility");
    if ((firstLine && (*firstLine < 0 || *firstLine > 31)) || (lastLine && (*lastLine < 0 || *lastLine > 31)))
        throw invalidArgument("cursor shape");
    if (row) m.cursor().row = *row - 1;
    if (column) m.cursor().column = *column - 1;
    // Placing the cursor cancels a pending wrap. Otherwise the next character would go to a new
    // line and not to the place asked for.
    if (row || column) state().pendingWrap = false;
    if (shown) m.cursor().shown = *shown == 1;
    if (firstLine) m.cursor().firstLine = *firstLine;
    if (lastLine) m.cursor().lastLine = *lastLine;
    // A first line given alone makes a cursor one scan line high.
    if (firstLine && !lastLine) m.cursor().lastLine = *firstLine;
    touch(m);
}

int cursorRow() { return pc().cursor().row + 1; }
int cursorColumn() { return pc().cursor().column + 1; }

int readTextCell(int row, int column, int what) {
    if (row < 1 || row > 25 || column < 1 || column > 80) throw invalidArgument("text cell");
    if (what != 0 && what != 1) throw invalidArgument("text cell part");
    // Two bytes a cell, the character (what = 0) before its attribute (1): row 2, column 3 starts
    // at byte 164.
    return pc().textMemory()[((row - 1) * 80 + (column - 1)) * 2 + what];
}

void printText(std::string_view text, bool lineEnd) {
    // Each byte is drawn as a character, control codes included. A carriage return or line feed in
    // text does not move the cursor.
    for (char ch : text) putCharacter(static_cast<std::uint8_t>(ch));
    if (lineEnd) newLine();
}

std::string numberText(double value) {
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
    // A space stands in for the plus sign and another follows the digits: 5 gives " 5 " and -5
    // gives "-5 ".
    return std::string(value < 0 ? "-" : " ") + digits + " ";
}

void printNumber(double value, bool lineEnd) { printText(numberText(value), lineEnd); }

void plotPixel(int x, int y, int colour) {
    requireGraphics("plotPixel");
    Pc& m = pc();
    if (x < 0 || y < 0 || x >= m.pixelWidth() || y >= m.pixelHeight()) return;  // clipped, as on screen
    putPlanarPixel(m, x, y, colour & 15);
    touch(m);
}

void drawLine(int x1, int y1, int x2, int y2, int colour, LineShape shape) {
    requireGraphics("drawLine");
    Pc& m = pc();
    int w = m.pixelWidth(), h = m.pixelHeight();
    // Clips pixel by pixel, so the ends of a line or box may lie off the screen.
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h) putPlanarPixel(m, x, y, colour & 15);
    };
    if (shape == LineShape::line) {
        // Bresenham's line with one error term for all directions. From (0,0) to (2,1) err starts
        // at 1. The first step moves both x and y, the second only x, and the pixels are (0,0),
        // (1,1) and (2,1).
        int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1), sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        int err = dx + dy, x = x1, y = y1;
        for (;;) {
            put(x, y);
            // Tested after drawing, so a line whose ends coincide still gives one pixel.
            if (x == x2 && y == y2) break;
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    } else {
        int left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (shape == LineShape::filledBox || y == top || y == bottom || x == left || x == right) put(x, y);
    }
    touch(m);
}

// Fills run by run from a stack of seeds, out to pixels of the border colour, which is the fill
// colour if none is given. Other colours inside are painted over. A start off the screen or on the
// border does nothing.
void floodFill(int x, int y, int fillColour, std::optional<int> borderColour) {
    requireGraphics("floodFill");
    Pc& m = pc();
    int w = m.pixelWidth(), h = m.pixelHeight();
    int border = borderColour.value_or(fillColour) & 15;
    fillColour &= 15;
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    if (m.pixel(x, y) == border) return;
    // When the border differs from the fill colour, a filled pixel still looks open. Without this
    // record it would be filled again without end.
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * h, 0);
    std::vector<std::pair<int, int>> todo{{x, y}};
    auto open = [&](int px, int py) {
        return !seen[static_cast<std::size_t>(py) * w + px] && m.pixel(px, py) != border;
    };
    while (!todo.empty()) {
        auto [sx, sy] = todo.back();
        todo.pop_back();
        // Another run may have covered this seed since it was put on the stack.
        if (!open(sx, sy)) continue;
        int l = sx, r = sx;
        while (l > 0 && open(l - 1, sy)) --l;
        while (r < w - 1 && open(r + 1, sy)) ++r;
        for (int px = l; px <= r; ++px) {
            seen[static_cast<std::size_t>(sy) * w + px] = 1;
            putPlanarPixel(m, px, sy, fillColour);
        }
        // Leaves one seed for each open stretch in the lines above and below. Under a run from 3
        // to 9 with border at column 6, the seeds are 3 and 7.
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h) continue;
            for (int px = l; px <= r; ++px)
                if (open(px, ny) && (px == l || !open(px - 1, ny))) todo.emplace_back(px, ny);
        }
    }
    touch(m);
}

// Four bytes for width and height, then for each line four plane strips of whole bytes. A picture
// of 10 × 3 takes 4 + 3 * 4 * 2 = 28 bytes.
std::size_t pictureSize(int width, int height) {
    return 4 + static_cast<std::size_t>(height) * 4 * static_cast<std::size_t>((width + 7) / 8);
}

// The corners may come in any order and both belong to the picture. An area partly off the screen
// throws before target is touched.
void captureImage(int x1, int y1, int x2, int y2, Picture& target) {
    requireGraphics("captureImage");
    Pc& m = pc();
    int left = std::min(x1, x2), right = std::max(x1, x2), top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (left < 0 || top < 0 || right >= m.pixelWidth() || bottom >= m.pixelHeight())
        throw invalidArgument("capture outside the screen");
    int w = right - left + 1, h = bottom - top + 1, strip = (w + 7) / 8, bpl = m.bytesPerLine();
    target.assign(pictureSize(w, h), 0);
    // Width and height are stored low byte first: 320 becomes 0x40, 0x01.
    target[0] = static_cast<std::uint8_t>(w & 0xFF);
    target[1] = static_cast<std::uint8_t>(w >> 8);
    target[2] = static_cast<std::uint8_t>(h & 0xFF);
    target[3] = static_cast<std::uint8_t>(h >> 8);
    // Pictures start at bit 7 of a byte wherever they are captured. With left = 10 the shift is 2,
    // and each stored byte joins six bits of one screen byte to the top two of the next.
    int shift = left & 7;
    for (int row = 0; row < h; ++row) {
        for (int p = 0; p < 4; ++p) {
            const std::uint8_t* src = m.planes(p) + static_cast<std::size_t>((top + row) * bpl + (left >> 3));
            std::uint8_t* dst = &target[4 + static_cast<std::size_t>((row * 4 + p) * strip)];
            for (int b = 0; b < strip; ++b) {
                unsigned v = static_cast<unsigned>(src[b] << shift);
                // At the right edge there is no next byte in the line, and the bits that would
                // come from it lie past the width.
                if (shift && (left >> 3) + b + 1 < bpl) v |= src[b + 1] >> (8 - shift);
                dst[b] = static_cast<std::uint8_t>(v);
            }
            int spare = strip * 8 - w;  // the bits past the width are 0
            // A width of 10 fills 2 bytes with 6 bits to spare, so the last byte is masked with
            // 0xC0.
            if (spare) dst[strip - 1] &= static_cast<std::uint8_t>(0xFF << spare);
        }
    }
}

void putImage(int x, int y, const Picture& picture, PutAction action) {
    requireGraphics("putImage");
    Pc& m = pc();
    if (picture.size() < 4) throw invalidArgument("empty picture");
    int w = picture[0] | (picture[1] << 8), h = picture[2] | (picture[3] << 8);
    // The size must cover what the header claims before the planes are read. A longer buffer is
    // accepted.
    if (w == 0 || h == 0 || picture.size() < pictureSize(w, h)) throw invalidArgument("damaged picture");
    // Unlike plotPixel and drawLine, a picture is not clipped: it fits entirely or the call
    // throws.
    if (x < 0 || y < 0 || x + w > m.pixelWidth() || y + h > m.pixelHeight())
        throw invalidArgument("picture does not fit the screen");
    blitPicture(m, x, y, picture, action);
    touch(m);
}

void setPaletteEntry(int colourNumber, int colour) {
    if (colourNumber < 0 || colourNumber > 15 || colour < 0 || colour > 15) throw invalidArgument("palette entry");
    Pc& m = pc();
    if (state().mode == ScreenMode::graphics640x480) {
        // Copies the DAC entry as it is now, so an earlier change to entry colour carries over.
        // The other modes point a palette register at a fixed EGA colour.
        m.setDac(colourNumber, m.dac()[static_cast<std::size_t>(colour)]);
        return;
    }
    m.setPaletteRegister(colourNumber, kEgaPalette[static_cast<std::size_t>(colour)]);
}

}  // namespace zarvoni
