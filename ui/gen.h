// Text-screen windows: saving and restoring rectangles of the 80 × 25 text screen, the
// attribute fill that casts shadows, the measurement of the current text colour, framed
// boxes that grow from their centre, and the window every dialog opens.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zarvoni {

// A saved rectangle: byte 0 = width − 1, byte 1 = height − 1, then the cells row by row
// (character, attribute), then two spare bytes. Empty: nothing was saved.
using TextImage = std::vector<std::uint8_t>;

// A rectangle of the text screen by its corner cells, rows and columns from 1.
struct TextRect {
    std::int16_t top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const TextRect&) const = default;
};

// Frame styles; any other number draws blanks.
enum class FrameStyle : std::int16_t {
    single = 1,       // single lines
    doubled = 2,      // double lines
    doubleSides = 3,  // double sides with single edges
    singleSides = 4,  // single sides with double edges
    solid = 5,        // solid block
};
// The shadow a frame casts; a number ≥ 0 casts none, ≤ −3 as greyRight.
enum class Shadow : std::int16_t { none = 0, blackLeft = -1, greyLeft = -2, greyRight = -3 };
struct FrameColours {
    std::int16_t fore = 0, back = 0, title = 0;
};
// Writing to text memory: on a colour adapter only at the start of a horizontal retrace (so
// a CGA does not snow), or at once everywhere.
enum class RetraceWait : std::int16_t { onColourAdapter = 0, never = 1 };

// Copies the rectangle into buffer; does nothing (buffer unchanged) unless
// 1 ≤ top ≤ bottom ≤ 25 and 1 ≤ left ≤ right ≤ 80.
// The original's order: saveTextRect(top, left, bottom, right, buffer).
void saveTextRect(TextRect rect, TextImage& buffer);
// Puts the saved cells back with their top-left cell at (row, col). Does nothing for an
// empty buffer or a position off the screen; does not clip.
void restoreTextRect(std::int16_t row, std::int16_t col, const TextImage& buffer);
// Sets the attribute of every cell of the rectangle, characters unchanged. Not clipped.
// The original's order: fillTextAttr(top, left, bottom, right, attribute, page, noWait).
void fillTextAttr(TextRect rect, std::int16_t attribute, std::int16_t page, RetraceWait wait);
// The current text colour, measured on cell (1, 1): foreground 0..31 (16.. blinking) and
// background 0..15. Leaves the cell and the cursor as they were.
void queryTextColor(std::int16_t& foreground, std::int16_t& background);

// A frame with its border on the rectangle's edges. delay > 0 grows it from the centre,
// waitRetraces(delay) between steps.
// The original's order: drawFrame(top, left, bottom, right, style, fore, back, delay, shadow,
// titleColor, title, page, noWait).
void drawFrame(TextRect outer, FrameStyle style, FrameColours colours, std::int16_t delay, Shadow shadow,
               std::string_view title, std::int16_t page, RetraceWait wait);
// The interiors a growing frame is drawn at, one per step, the last the full interior
// (t, l)–(b, r). delay ≤ 0, or an interior without rows or columns: the full one only.
// The original's order: frameGrowth(t, l, b, r, delay).
std::vector<TextRect> frameGrowth(TextRect interior, std::int16_t delay);

// Saves the background (frame plus shadow: rows row..row + height + 1, columns
// col..col + width + 2) into buffer, then draws a growing, right-shadowed frame in the
// current colours with its border on rows row, row + height and columns col, col + width.
void openWindow(std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width, FrameStyle style,
                TextImage& buffer);

}  // namespace zarvoni
