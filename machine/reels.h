// The reel strips, the reel windows and the rules of positions: which strip entries a
// position shows, and how a reel steps on. Plain data and functions, no screen: the
// evaluations, tests and tools read cells through here. Drawing is machine/reel_drawing.h.
//
// Reels are numbered 1 to 3 here, as on the machine; symbols 1 to 13, 0 an empty upper cell.
#pragma once

#include <array>
#include <cstdint>

namespace zarvoni {

inline constexpr int kReels = 3;
inline constexpr int kLowerCells = 25;  // cells of a lower strip; entries 0..25, 0 repeats 25
inline constexpr int kUpperCells = 20;  // cells of an upper strip; entries 0..20, 0 repeats 20
inline constexpr int kStakeLevels = 4;

using Symbol = std::int16_t;
// The symbol that pays times k, its factor drawn when it wins (drawK), on every reel and line.
inline constexpr Symbol kSymbolTimesK = 10;
using ReelSet = std::array<bool, kReels>;  // [reel − 1]: which reels
using LowerStrip = std::array<Symbol, kLowerCells + 1>;
using UpperStrip = std::array<Symbol, kUpperCells + 1>;

// The built-in strips.
inline constexpr std::array<LowerStrip, kReels> kLowerStripData = {{
    {2, 3, 12, 1, 10, 13, 7, 12, 5, 1, 8, 10, 12, 8, 1, 6, 9, 1, 4, 8, 12, 13, 1, 2, 12, 2},  // reel 1
    {8, 3, 6, 9, 2, 7, 12, 1, 9, 4, 7, 13, 7, 2, 9, 10, 2, 9, 5, 10, 2, 9, 7, 2, 7, 8},       // reel 2
    {1, 3, 2, 13, 1, 12, 6, 2, 1, 5, 12, 1, 2, 12, 13, 1, 7, 12, 4, 10, 2, 12, 8, 9, 2, 1},   // reel 3
}};

// [level − 1][reel − 1]. A higher stake fills empty cells; level 4 has none.
inline constexpr std::array<std::array<UpperStrip, kReels>, kStakeLevels> kUpperStripData = {{
    {{
        {0, 11, 0, 9, 9, 9, 0, 6, 0, 7, 0, 10, 2, 0, 2, 0, 10, 0, 2, 4, 0},  // level 1, reel 1
        {0, 11, 10, 0, 7, 6, 0, 2, 7, 0, 4, 0, 6, 2, 2, 0, 9, 0, 10, 0, 0},  // level 1, reel 2
        {0, 11, 2, 2, 2, 0, 9, 9, 9, 0, 10, 0, 4, 0, 10, 0, 7, 7, 0, 6, 0},  // level 1, reel 3
    }},
    {{
        {0, 11, 2, 9, 9, 9, 0, 6, 0, 7, 0, 10, 2, 2, 2, 9, 10, 9, 2, 4, 0},  // level 2, reel 1
        {9, 11, 10, 2, 7, 6, 9, 2, 7, 0, 4, 9, 6, 2, 2, 0, 9, 0, 10, 0, 9},  // level 2, reel 2
        {9, 11, 2, 2, 2, 0, 9, 9, 9, 0, 10, 2, 4, 2, 10, 0, 7, 7, 0, 6, 9},  // level 2, reel 3
    }},
    {{
        {6, 11, 2, 9, 9, 9, 0, 6, 7, 7, 0, 10, 2, 2, 2, 9, 10, 9, 2, 4, 6},  // level 3, reel 1
        {9, 11, 10, 2, 7, 6, 9, 2, 7, 7, 4, 9, 6, 2, 2, 6, 9, 0, 10, 6, 9},  // level 3, reel 2
        {9, 11, 2, 2, 2, 0, 9, 9, 9, 0, 10, 2, 4, 2, 10, 6, 7, 7, 6, 6, 9},  // level 3, reel 3
    }},
    {{
        {6, 11, 2, 9, 9, 9, 10, 6, 7, 7, 4, 10, 2, 2, 2, 9, 10, 9, 2, 4, 6},  // level 4, reel 1
        {9, 11, 10, 2, 7, 6, 9, 2, 7, 7, 4, 9, 6, 2, 2, 6, 9, 4, 10, 6, 9},   // level 4, reel 2
        {9, 11, 2, 2, 2, 4, 9, 9, 9, 11, 10, 2, 4, 2, 10, 6, 7, 7, 6, 6, 9},  // level 4, reel 3
    }},
}};

// The reel tables the game reads: [reel − 1] and [level][reel − 1]. Level 0 is storage
// that nothing uses. Empty until fillReelTables.
std::array<LowerStrip, kReels>& lowerStrip();
std::array<std::array<UpperStrip, kReels>, kStakeLevels + 1>& upperStrip();

// Fills the tables from the built-in strips, in the order they are stored: lower reels 1, 2,
// 3, then levels 1 to 4, each with upper reels 1, 2, 3. Called once at start-up.
void fillReelTables();

// ---- reel windows: top-left pixel of each visible cell ------------------------------------
inline constexpr std::array<int, kReels> kReelColumnX = {240, 280, 320};
inline constexpr std::array<int, 3> kLowerRowY = {340, 373, 406};  // top, middle, bottom
inline constexpr std::array<int, 3> kUpperRowY = {40, 73, 106};

// ---- positions --------------------------------------------------------------------------
// The strip entry that row offset 0, 1 or 2 (top, middle, bottom) shows at position p: an
// index past the last cell wraps round to the start. Positions 0..cells (cells only for
// the moment of a step).
constexpr int stripIndex(int p, int offset, int cells) {
    int i = p + offset;
    return i > cells ? i - cells : i;
}

// What lower reel `reel` shows in row `offset` at position p (0..25).
Symbol lowerCell(int reel, int p, int offset);
// The entry of upper reel `reel` at stake `level` in row `offset` at position p (0..20);
// 0 for an empty cell.
Symbol upperCell(int reel, int level, int p, int offset);

// An upper cell as the window shows it: an empty cell shows the symbol the highest stake
// would place there, inverted.
struct ShownCell {
    Symbol symbol = 0;
    bool inverted = false;
    bool operator==(const ShownCell&) const = default;
};
ShownCell upperShownCell(int reel, int level, int p, int offset);

// One step of a reel: on by one, drawn at the new position (which may be `cells` for this
// moment), then a reel at `cells` is put back to 0. Entry 0 repeats entry `cells`, so the
// reel shows and pays the same either way.
template <class Draw>
void stepReelPosition(std::int16_t& pos, int cells, Draw&& draw) {
    ++pos;
    draw(pos);
    if (pos == cells) pos = 0;
}

}  // namespace zarvoni
