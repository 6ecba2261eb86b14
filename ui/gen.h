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

// Copies the rectangle into buffer; does nothing (buffer unchanged) unless
// 1 ≤ top ≤ bottom ≤ 25 and 1 ≤ left ≤ right ≤ 80.
void saveTextRect(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, TextImage& buffer);
// Puts the saved cells back with their top-left cell at (row, col). Does nothing for an
// empty buffer or a position off the screen; does not clip.
void restoreTextRect(std::int16_t row, std::int16_t col, const TextImage& buffer);
// Sets the attribute of every cell of the rectangle, characters unchanged. noWait = 0 on a
// colour adapter writes each byte at the start of a horizontal retrace. Not clipped.
void fillTextAttr(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right,
                  std::int16_t attribute, std::int16_t page, std::int16_t noWait);
// The current text colour, measured on cell (1, 1): foreground 0..31 (16.. blinking) and
// background 0..15. Leaves the cell and the cursor as they were.
void queryTextColor(std::int16_t& foreground, std::int16_t& background);

// Frame styles: 1 single line, 2 double, 3 double sides with single edges, 4 single sides
// with double edges, 5 solid block; anything else draws blanks.
// delay > 0 grows the frame from the centre, waitRetraces(delay) between steps.
// shadow: ≥ 0 none, −1 black on the left, −2 dark grey on the left, ≤ −3 dark grey on the right.
void drawFrame(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right, std::int16_t style,
               std::int16_t fore, std::int16_t back, std::int16_t delay, std::int16_t shadow, std::int16_t titleColor,
               std::string_view title, std::int16_t page, std::int16_t noWait);
// The interiors a growing frame is drawn at, one per step, the last the full interior
// (t, l)–(b, r). delay ≤ 0, or an interior without rows or columns: the full one only.
struct TextRect {
    std::int16_t top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const TextRect&) const = default;
};
std::vector<TextRect> frameGrowth(std::int16_t t, std::int16_t l, std::int16_t b, std::int16_t r, std::int16_t delay);

// Saves the background (frame plus shadow: rows row..row + height + 1, columns
// col..col + width + 2) into buffer, then draws a growing, right-shadowed frame in the
// current colours with its border on rows row, row + height and columns col, col + width.
void openWindow(std::int16_t row, std::int16_t col, std::int16_t height, std::int16_t width, std::int16_t style,
                TextImage& buffer);

}  // namespace zarvoni
