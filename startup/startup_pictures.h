// The start-up pictures: the 17 small pictures captured into spriteStore, the title picture
// with its greeting, and the opening curtain that pushes the start-up log apart to uncover
// the shaded desktop the main menu stands on.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "ui/gen.h"

namespace zarvoni {

// 80 × 25 cells of "░" (0xB0), blue on light grey: the desktop behind the main menu.
TextImage& desktopImage();
inline constexpr std::uint8_t kDesktopCharacter = 0xB0;
inline constexpr std::uint8_t kDesktopAttribute = 0x71;

// Which icon file fills which slot, where it is drawn and what is captured of it (32 rows
// high, x from `x` to `right`). Slots 11 to 16 leave out the rightmost columns of their icons.
struct SpriteSlot {
    std::string_view extension;
    std::int16_t x = 0, y = 0;
    std::int16_t right = 0;
};
// clang-format off
inline constexpr std::array<SpriteSlot, 17> spriteSlots = {{
    //  file    drawn at    captured to x
    {".o10", 1, 1, 32},      // reel symbol 1
    {".ov3", 34, 1, 65},     // reel symbol 2
    {".ov7", 67, 1, 98},     // reel symbol 3
    {".ov5", 100, 1, 131},   // reel symbol 4
    {".ov6", 133, 1, 164},   // reel symbol 5
    {".ov2", 166, 1, 197},   // reel symbol 6
    {".ov4", 199, 1, 230},   // reel symbol 7
    {".o11", 232, 1, 263},   // reel symbol 8
    {".ov9", 265, 1, 296},   // reel symbol 9
    {".ov8", 1, 34, 32},     // reel symbol 10
    {".ov1", 34, 34, 65},    // reel symbol 11
    // kept on purpose: NOT-BUGS.md, «Some sprites are captured narrower than their icons»
    {".o12", 67, 34, 96},    // reel symbol 12, 30 wide
    {".o13", 100, 34, 130},  // reel symbol 13, 31 wide
    {".o15", 133, 34, 162},  // gamble lamp, 30 wide
    {".o14", 166, 34, 194},  // gamble lamp, 29 wide
    {".o16", 199, 34, 226},  // gamble lamp, 28 wide
    {".o17", 232, 34, 258},  // gamble lamp, 27 wide
}};
// clang-format on

// The greeting over the title picture: our own line at row 28, column 13, then the
// original's at row 29, column 18.
std::string_view titleGreeting();
inline constexpr std::string_view kTitleDedication = "and to all CRAZY people with ZARVONI!!!!";

// Fills desktopImage: width byte 79, height byte 24.
void buildDesktopImage();
// Draws the icons on a blacked-out 320 × 200 screen and captures them into spriteStore;
// leaves that screen set with palette attributes 1 to 15 black.
void loadSpriteStore();
// The title picture on the 640 × 480 screen, the greeting, three seconds, then 29 line ends
// that scroll it away. Leaves the 640 × 480 screen set.
void showTitlePicture();
// On the text screen with the start-up log: 39 steps that move the log's halves outwards and
// widen a band of desktop between them, then the whole desktop.
void playOpeningCurtain();

}  // namespace zarvoni
