/*
 * Draws framed windows on the text screen and copies rectangles of it to and from a buffer.
 * openWindow measures the current colours, saves the background and then draws; drawFrame takes a
 * list of interiors from frameGrowth and paints one complete frame for each. Borders and titles
 * are printed through the shared cursor and text colours, while saving, restoring and shadows
 * address text memory directly. A window is closed by passing its buffer to restoreTextRect with
 * the row and column it was opened at.
 */
#include "ui/gen.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/cp737.h"
#include "platform/errors.h"
#include "runtime/adapter.h"
#include "runtime/pc_access.h"
#include "runtime/screen.h"

namespace zarvoni {

using namespace literals;

namespace {

constexpr int kRowBytes = 160;

// Save and restore go by the BIOS video mode: 7 is the monochrome text mode.
std::uint8_t* rectangleMemory() { return textMemoryAt(peekByte(0x449) == 7 ? kMonoTextBase : kColourTextBase); }

// Rows and columns count from 1 and a cell takes two bytes, character then attribute: row 2,
// column 3 gives 160 + 4 = 164.
std::size_t cellOffset(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kRowBytes + (column - 1) * 2);
}

// The frame characters by style number 1..5, as the box-drawing strings list them.
constexpr std::string_view kTopLeft = "┌╔╓╒█"_cp;
// Each string holds one code page byte per style, so style - 1 indexes it directly; a further
// style needs an entry in all five and a wider range check in frameLines.
constexpr std::string_view kTopRight = "┐╗╖╕█"_cp;
constexpr std::string_view kSide = "│║║│█"_cp;
constexpr std::string_view kBottomLeft = "└╚╙╘█"_cp;
constexpr std::string_view kBottomRight = "┘╝╜╛█"_cp;
constexpr char kSingleEdge = "─"_cp[0];
constexpr char kDoubleEdge = "═"_cp[0];
constexpr char kUpperHalf = "▀"_cp[0];
constexpr char kLowerHalf = "▄"_cp[0];

struct FrameLines {
    std::string top, middle, bottom;
};

// w is the number of inner columns, so each line is w + 2 characters long; w = 0 leaves just the
// two corners or sides.
FrameLines frameLines(int style, int w) {
    auto n = static_cast<std::size_t>(w);
    if (style < 1 || style > 5) {
        std::string blank(n + 2, ' ');
        return {blank, blank, blank};
    }
    auto i = static_cast<std::size_t>(style - 1);
    // Odd styles have single horizontal edges and even ones double, so style 3 joins single edges
    // to double sides; style 5 is odd too and must be tested first.
    char topEdge = style == 5 ? kUpperHalf : style % 2 ? kSingleEdge : kDoubleEdge;
    char bottomEdge = style == 5 ? kLowerHalf : style % 2 ? kSingleEdge : kDoubleEdge;
    return {kTopLeft[i] + std::string(n, topEdge) + kTopRight[i], kSide[i] + std::string(n, ' ') + kSide[i],
            kBottomLeft[i] + std::string(n, bottomEdge) + kBottomRight[i]};
}

void printAt(int row, int column, std::string_view text) {
    locateCursor(row, column);
    printText(text, false);
}

// ct, cl, cb and cr bound the interior; the border lies one cell outside it. The text colours are
// left at fore and back.
void drawFrameAt(int ct, int cl, int cb, int cr, int style, int fore, int back, int shadow, int titleColor,
                 std::string_view title, int page, int noWait) {
    int w = cr - cl + 1;
    FrameLines lines = frameLines(style, w);
    std::string shownTitle;
    // The corners and the brackets take four cells, so the title is cut to w - 2 characters: with
    // w = 5, "Help" becomes "[Hel]" and fills the edge exactly.
    bool titled = !title.empty() && lines.top.size() >= 4;
    if (titled) {
        shownTitle = std::string(title.substr(0, lines.top.size() - 4));
        std::string bracketed = "[" + shownTitle + "]";
        lines.top.replace(1, bracketed.size(), bracketed);
    }
    setTextColors(fore, back);
    printAt(ct - 1, cl - 1, lines.top);
    // The title is printed a second time in its own colour, over the copy in the top line, so the
    // brackets keep the frame's colour.
    if (titled) {
        setTextColors(titleColor, back);
        printAt(ct - 1, cl + 1, shownTitle);
        setTextColors(fore, back);
    }
    for (int row = ct; row <= cb; ++row) printAt(row, cl - 1, lines.middle);
    printAt(cb + 1, cl - 1, lines.bottom);

    if (shadow >= 0) return;
    // Attribute 0 is black on black and hides the text beneath; 8 is dark grey on black, so the
    // characters stay readable in the shadow.
    auto attribute = static_cast<std::int16_t>(shadow == -1 ? 0 : 8);
    auto fill = [&](int top, int left, int bottom, int right) {
        fillTextAttr(TextRect{static_cast<std::int16_t>(top), static_cast<std::int16_t>(left),
                              static_cast<std::int16_t>(bottom), static_cast<std::int16_t>(right)},
                     attribute, static_cast<std::int16_t>(page), static_cast<RetraceWait>(noWait));
    };
    // The border ends at column cr + 1 and row cb + 1, so the shadow takes the two columns and the
    // one row beyond. It starts one row below the frame's top and two columns in from its side,
    // which makes it look offset.
    if (shadow <= -3) {
        fill(ct, cr + 2, cb + 1, cr + 3);
        fill(cb + 2, cl + 1, cb + 2, cr + 3);
    } else {
        fill(ct, cl - 3, cb + 1, cl - 2);
        fill(cb + 2, cl - 3, cb + 2, cr - 1);
    }
}

}  // namespace

void saveTextRect(TextRect rect, TextImage& buffer) {
    const int top = rect.top, left = rect.left, bottom = rect.bottom, right = rect.right;
    if (top < 1 || bottom > 25 || top > bottom || left < 1 || right > 80 || left > right) return;
    int w = right - left + 1, h = bottom - top + 1;
    auto rowBytes = static_cast<std::size_t>(2 * w);
    buffer.assign(rowBytes * static_cast<std::size_t>(h) + 4, 0);
    // The range check above keeps w within 80 and h within 25, so both fit a byte.
    buffer[0] = static_cast<std::uint8_t>(w - 1);
    buffer[1] = static_cast<std::uint8_t>(h - 1);
    const std::uint8_t* screen = rectangleMemory();
    // Rows are packed without gaps in the buffer but lie 160 bytes apart on the screen, so each is
    // copied separately.
    for (int k = 0; k < h; ++k)
        std::memcpy(&buffer[2 + rowBytes * static_cast<std::size_t>(k)], screen + cellOffset(top + k, left), rowBytes);
}

void restoreTextRect(std::int16_t row, std::int16_t col, const TextImage& buffer) {
    if (row < 1 || row > 25 || col < 1 || col > 80 || buffer.size() < 2) return;
    std::size_t w = buffer[0] + 1u, h = buffer[1] + 1u;
    // Callers may narrow the width byte to draw part of an image; one that claims more
    // cells than the buffer holds is refused rather than read past its end.
    // kept on purpose: NOT-BUGS.md, «Frames, restores and menus stop short of bad data»
    if (buffer.size() < 2 + 2 * w * h) return;
    std::uint8_t* screen = rectangleMemory();
    for (std::size_t k = 0; k < h; ++k)
        std::memcpy(screen + cellOffset(row + static_cast<int>(k), col), &buffer[2 + 2 * w * k], 2 * w);
    // The cells were written straight into memory, past printText, so the change has to be
    // reported here.
    markScreenChanged();
}

void fillTextAttr(TextRect rect, std::int16_t attribute, std::int16_t page, RetraceWait wait) {
    const int top = rect.top, left = rect.left, bottom = rect.bottom, right = rect.right;
    std::uint16_t controller = peekWord(0x463);
    bool mono = controller == 0x3B4;
    std::uint32_t base = mono ? kMonoTextBase : kColourTextBase + static_cast<std::uint32_t>(page) * 4096u;
    // Writing only at the start of a horizontal retrace keeps a CGA from snowing.
    bool retrace = wait == RetraceWait::onColourAdapter && !mono;
    // The adapter's status port lies six above its controller port: 3DAh for 3D4h.
    auto status = static_cast<std::uint16_t>(controller + 6);
    for (int row = top; row <= bottom; ++row)
        for (int column = left; column <= right; ++column) {
            if (retrace) {
                // The first loop lets a retrace already under way end and the second waits for the
                // next to begin, so the write gets a whole retrace and not the remainder of one.
                while (inPort(status) & 1) {}
                while (!(inPort(status) & 1)) {}
            }
            auto at = base + static_cast<std::uint32_t>((row - 1) * kRowBytes + (column - 1) * 2 + 1);
            pokeByte(at, static_cast<std::uint8_t>(attribute));
        }
}

void queryTextColor(std::int16_t& foreground, std::int16_t& background) {
    // The screen layer's colour is not read back: it is measured on the screen, the way the
    // text output really paints it.
    int row = cursorRow(), column = cursorColumn();
    // Character and attribute must both be read before the "O" overwrites them.
    auto character = static_cast<char>(readTextCell(1, 1, 0));
    int saved = readTextCell(1, 1, 1);
    // Splits an attribute byte: 30 (1Eh) gives foreground 14 on background 1; with the blink bit,
    // 158 gives 30 on 9.
    auto colours = [](int a, int& fore, int& back) {
        fore = a > 127 ? a % 16 + 16 : a % 16;
        // kept on purpose: NOT-BUGS.md, «`queryTextColor` reads the blink bit into the background»
        back = a / 16;
    };
    printAt(1, 1, "O");
    int fore = 0, back = 0;
    colours(readTextCell(1, 1, 1), fore, back);
    int savedFore = 0, savedBack = 0;
    colours(saved, savedFore, savedBack);
    setTextColors(savedFore, savedBack);
    printAt(1, 1, std::string(1, character));
    locateCursor(row, column);
    // Repainting the cell switched to its old colours, so the measured ones are set again for the
    // caller's next output.
    setTextColors(fore, back);
    foreground = static_cast<std::int16_t>(fore);
    background = static_cast<std::int16_t>(back);
}

void drawFrame(TextRect outer, FrameStyle style, FrameColours colours, std::int16_t delay, Shadow shadow,
               std::string_view title, std::int16_t page, RetraceWait wait) {
    int t = outer.top + 1, l = outer.left + 1, b = outer.bottom - 1, r = outer.right - 1;
    int w = r - l + 1, h = b - t + 1;
    // Zero inner rows or columns are allowed and give a frame that is all border; only an outer
    // rectangle less than two cells high or wide throws.
    if (w < 0 || h < 0) throw invalidArgument("frame smaller than its border");
    const TextRect interior{static_cast<std::int16_t>(t), static_cast<std::int16_t>(l), static_cast<std::int16_t>(b),
                            static_cast<std::int16_t>(r)};
    // Nothing is erased between steps: the interiors only grow, so each frame and shadow covers
    // the one before.
    for (const TextRect& step : frameGrowth(interior, delay)) {
        drawFrameAt(step.top, step.left, step.bottom, step.right, static_cast<int>(style), colours.fore, colours.back,
                    static_cast<int>(shadow), colours.title, title, page, static_cast<int>(wait));
        if (delay > 0) waitRetraces(delay);
    }
}

std::vector<TextRect> frameGrowth(TextRect interior, std::int16_t delay) {
    const std::int16_t t = interior.top, l = interior.left, b = interior.bottom, r = interior.right;
    int w = r - l + 1, h = b - t + 1;
    // A frame without inner rows or columns has no centre to grow from.
    // kept on purpose: NOT-BUGS.md, «Frames, restores and menus stop short of bad data»
    if (delay <= 0 || w <= 0 || h <= 0) return {TextRect{t, l, b, r}};
    // An even side starts with its bounds crossed, an odd one on its middle cell: rows 3..22 start
    // at ct = 13, cb = 12, and the first step makes them 12..13.
    int ct = t + h / 2, cb = b - h / 2, cl = l + w / 2, cr = r - w / 2;
    // The longer side grows by its ratio to the shorter one, so both reach full size together.
    int rowStep = 1, columnStep = 1;
    // Adding half the divisor rounds the ratio to the nearest integer: 72 columns by 20 rows give
    // (10 + 72) / 20 = 4 columns per row step, so the columns finish in 9 steps and the rows in
    // 10.
    if (w < h) rowStep = std::max(1, (w / 2 + h) / w);
    else columnStep = std::max(1, (h / 2 + w) / h);
    std::vector<TextRect> steps;
    do {
        // Clamping stops a side that finishes early at its edge, and steps of at least 1 guarantee
        // that the loop ends, with the full interior as its last entry.
        ct = std::max<int>(t, ct - rowStep);
        cb = std::min<int>(b, cb + rowStep);
        cl = std::max<int>(l, cl - columnStep);
        cr = std::min<int>(r, cr + columnStep);
        steps.push_back(TextRect{static_cast<std::int16_t>(ct), static_cast<std::int16_t>(cl),
                                 static_cast<std::int16_t>(cb), static_cast<std::int16_t>(cr)});
    } while (ct != t || cb != b || cl != l || cr != r);
    return steps;
}

void openWindow(std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width, FrameStyle style,
                TextImage& buffer) {
    std::int16_t fore = 0, back = 0;
    queryTextColor(fore, back);
    // The extra row and two columns are the ones greyRight darkens. The save must precede
    // drawFrame, or the buffer would hold the window itself.
    saveTextRect({row, col, static_cast<std::int16_t>(row + height + 1), static_cast<std::int16_t>(col + width + 2)},
                 buffer);
    drawFrame({row, col, static_cast<std::int16_t>(row + height), static_cast<std::int16_t>(col + width)}, style,
              {fore, back, 0}, 10, Shadow::greyRight, "", 0, RetraceWait::never);
}

}  // namespace zarvoni
