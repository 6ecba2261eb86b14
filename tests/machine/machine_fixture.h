// A PC on the 640 × 480 screen with the reel tables filled, the machine as at program
// start and plain test pictures in the sprite store: symbol s is a solid square of colour
// s, so a pixel tells which symbol a cell shows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/reels.h"
#include "platform/pc.h"
#include "runtime/screen.h"
#include "tests/support/headless_pc.h"

namespace zarvoni::testing {

inline Picture solidPicture(int width, int height, int colour) {
    Picture p(pictureSize(width, height), 0);
    p[0] = static_cast<std::uint8_t>(width);
    p[2] = static_cast<std::uint8_t>(height);
    int strip = (width + 7) / 8;
    for (int row = 0; row < height; ++row)
        for (int plane = 0; plane < 4; ++plane)
            for (int b = 0; b < strip; ++b) {
                int bits = std::min(8, width - b * 8);
                std::uint8_t full = static_cast<std::uint8_t>(0xFF00 >> bits);
                p[4 + static_cast<std::size_t>((row * 4 + plane) * strip + b)] = (colour >> plane) & 1 ? full : 0;
            }
    return p;
}

// Lamp pictures: colours that no lower symbol in the lamp column could be confused with.
inline constexpr int kLampColour[4] = {14, 15, 11, 12};  // slots 13, 14, 15, 16

inline void fillTestSprites() {
    for (int s = 1; s <= 13; ++s)
        spriteStore()[static_cast<std::size_t>(s - 1)] = solidPicture(s >= 12 ? 28 : 32, 32, s);
    for (int i = 0; i < 4; ++i) spriteStore()[static_cast<std::size_t>(13 + i)] = solidPicture(32, 32, kLampColour[i]);
}

class MachineTest : public PcTest {
protected:
    void SetUp() override {
        fillReelTables();
        fillTestSprites();
        seedRandom(1234);
        setScreenMode(ScreenMode::graphics640x480);
    }
    // The symbol a cell shows (the colour at its centre), or 15 − s for an inverted one.
    int shownColour(int x, int y) const { return machine.pixel(x + 12, y + 12); }

    // Whether text cell (row, column) of the 80 × 30 grid shows character c in colour.
    bool cellShows(int row, int column, std::uint8_t c, int colour) const {
        const auto& font = Pc::font8x16();
        for (int line = 0; line < 16; ++line)
            for (int bit = 0; bit < 8; ++bit) {
                bool on = font[static_cast<std::size_t>(c) * 16 + line] & (0x80 >> bit);
                int px = machine.pixel((column - 1) * 8 + bit, (row - 1) * 16 + line);
                if (px != (on ? colour : 0)) return false;
            }
        return true;
    }
    bool textShows(int row, int column, std::string_view text, int colour) const {
        for (std::size_t i = 0; i < text.size(); ++i)
            if (!cellShows(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), colour)) return false;
        return true;
    }
};

// A position at which lower reel `reel` shows `symbol` in its middle row (first found).
inline std::int16_t positionWithMiddle(int reel, Symbol symbol) {
    for (int p = 0; p < kLowerCells; ++p)
        if (lowerCell(reel, p, 1) == symbol) return static_cast<std::int16_t>(p);
    ADD_FAILURE() << "reel " << reel << " has no symbol " << symbol;
    return 0;
}

}  // namespace zarvoni::testing
