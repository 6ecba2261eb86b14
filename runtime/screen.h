// The program's display, keyboard and sound layer: text at a cursor, simple drawing,
// pictures, the palette, the key poll, tones and music strings. Everything else draws,
// reads keys and sounds through these operations (decoded pictures write video memory
// directly). Works on the current emulated PC, `pc()`.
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

// The next waiting key: "" when none, one character, or "\0" + scan code for extended keys.
// Never waits (but lets the host sleep a moment when nothing is waiting, and services the
// trapped events).
std::string pollKey();

// Speaker. A clock tick is 1/18.2 s. Frequency 0 is silence for the duration.
void playTone(double frequency_hz, double duration_ticks);
void playMusic(std::string_view music);

// Extended-key scan codes as the second character of pollKey's two-character result.
namespace scan {
inline constexpr char up = 'H', down = 'P', left = 'K', right = 'M', home = 'G', end = 'O', insert = 'R',
                      del = 'S', f1 = ';', f2 = '<';
}  // namespace scan

}  // namespace zarvoni
