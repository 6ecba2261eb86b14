// The program's screen as BASIC gave it: text at a cursor, simple drawing, pictures, the
// palette. Everything else draws through these operations (decoded pictures write video
// memory directly); keys are in runtime/keys.h, tones and music in runtime/sound.h. Works on
// the current emulated PC, `pc()`.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvoni {

enum class ScreenMode : std::uint8_t { text80x25, graphics320x200, graphics640x480 };

// A captured rectangle: width and height (16-bit little-endian), then for each row from the
// top four bit-plane strips of ceil(w / 8) bytes, plane 0 first, leftmost pixel in the
// most significant bit.
using Picture = std::vector<std::uint8_t>;

// A rectangle by its corners, both inside: pixels (x, y), or text cells (column, row).
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

enum class PutAction : std::uint8_t { orPixels = 0, andPixels = 1, invertedCopy = 2, copy = 3, xorPixels = 4 };
enum class LineShape : std::uint8_t { line, box, filledBox };

// The 17 small pictures of the game, filled once at start-up.
inline constexpr int kSpriteSlots = 17;
std::array<Picture, kSpriteSlots>& spriteStore();

void setScreenMode(ScreenMode mode);
ScreenMode currentScreenMode();
// In graphics modes only the foreground (the drawing colour of text) is used.
void setTextColors(int foreground, std::optional<int> background = std::nullopt);
int currentForeground();
int currentBackground();
void locateCursor(std::optional<int> row, std::optional<int> column = std::nullopt,
                  std::optional<int> shown = std::nullopt, std::optional<int> firstLine = std::nullopt,
                  std::optional<int> lastLine = std::nullopt);
int cursorRow();
int cursorColumn();
// what = 0: character code, what = 1: attribute byte of a text-mode cell.
int readTextCell(int row, int column, int what);
void printText(std::string_view text, bool lineEnd);
// " 5 ", "-5 ": sign position, digits, one trailing blank. Floating values hold whole numbers.
void printNumber(double value, bool lineEnd);
std::string numberText(double value);

void plotPixel(int x, int y, int colour);
void drawLine(int x1, int y1, int x2, int y2, int colour, LineShape shape);
void floodFill(int x, int y, int fillColour, std::optional<int> borderColour = std::nullopt);
void captureImage(int x1, int y1, int x2, int y2, Picture& target);
void putImage(int x, int y, const Picture& picture, PutAction action);
std::size_t pictureSize(int width, int height);
void setPaletteEntry(int colourNumber, int colour);

}  // namespace zarvoni
