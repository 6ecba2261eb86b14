// The emulated screen as the decoder's five layouts see it, for comparing pictures.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formats/gif_decoder.h"
#include "tests/formats/gif_files.h"
#include "tests/support/headless_pc.h"

namespace zarvoni::testing {

// The PC mode that holds a layout's memory: chain-4 for linear 256 colours, planar otherwise
// (360 × 480 and 640 × 350 have no mode of their own here; their planes are the same).
inline VideoMode pcModeFor(int gifMode) {
    switch (gifMode) {
        case 0: return VideoMode::graphics320x200x256;
        case 3: return VideoMode::graphics320x200x16;
        default: return VideoMode::graphics640x480x16;
    }
}

inline int pixelBitsFor(int gifMode) { return gifMode <= 1 ? 0xFF : 0x0F; }

inline int screenPixel(Pc& m, int gifMode, int x, int y) {
    if (gifMode == 1) return m.planes(x & 3)[static_cast<std::size_t>(y * 90 + x / 4)];
    return m.pixel(x, y);
}

inline void setScreenPixel(Pc& m, int gifMode, int x, int y, int v) {
    const int bpl = gifScreenMode[static_cast<std::size_t>(gifMode)].bytesPerLine;
    if (gifMode == 0) {
        const int a = y * 320 + x;
        m.planes(a & 3)[static_cast<std::size_t>(a >> 2)] = static_cast<std::uint8_t>(v);
        return;
    }
    if (gifMode == 1) {
        m.planes(x & 3)[static_cast<std::size_t>(y * 90 + x / 4)] = static_cast<std::uint8_t>(v);
        return;
    }
    const std::size_t off = static_cast<std::size_t>(y * bpl + x / 8);
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < 4; ++p) {
        std::uint8_t& b = m.planes(p)[off];
        b = (v >> p) & 1 ? (b | bit) : (b & ~bit);
    }
}

// Something on the screen before a picture comes, so that what it must not touch is seen.
inline int backdrop(int x, int y) { return (x * 7 + y * 3) % 13 + 1; }

inline void fillBackdrop(Pc& m, int gifMode) {
    const GifScreenLayout& s = gifScreenMode[static_cast<std::size_t>(gifMode)];
    for (int y = 0; y < s.height_px; ++y)
        for (int x = 0; x < s.width_px; ++x) setScreenPixel(m, gifMode, x, y, backdrop(x, y));
}

// Every pixel of the layout's screen: the picture where `expected` says so, else the backdrop.
// Reports the first few differences.
inline ::testing::AssertionResult screenMatches(Pc& m, int gifMode, const std::function<int(int, int)>& expected) {
    const GifScreenLayout& s = gifScreenMode[static_cast<std::size_t>(gifMode)];
    const int bits = pixelBitsFor(gifMode);
    int wrong = 0;
    std::string report;
    for (int y = 0; y < s.height_px; ++y)
        for (int x = 0; x < s.width_px; ++x) {
            int want = expected(x, y);
            if (want < 0) want = backdrop(x, y);
            want &= bits;
            const int got = screenPixel(m, gifMode, x, y);
            if (got != want) {
                if (++wrong <= 5)
                    report += " (" + std::to_string(x) + "," + std::to_string(y) + "): " + std::to_string(got) +
                              " not " + std::to_string(want);
            }
        }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels differ:" << report;
}

// A picture placed at (left, top) at 1:1 on an otherwise untouched screen.
inline std::function<int(int, int)> placedAt(const IndexedPicture& p, int left, int top) {
    return [&p, left, top](int x, int y) {
        const int px = x - left, py = y - top;
        if (px < 0 || py < 0 || px >= p.width || py >= p.height) return -1;
        return static_cast<int>(p.at(px, py));
    };
}

class GifTest : public PcTest {
protected:
    GifResult decode(const std::string& path, int gifMode, int paletteTiming = 0, int xOffset = 0, int yOffset = 0,
                     std::int16_t xScale = 256, std::int16_t yScale = 256) {
        std::string name = path;
        lastXScale = xScale;
        lastYScale = yScale;
        return loadGifImage(name, static_cast<std::int16_t>(gifMode), static_cast<std::int16_t>(paletteTiming),
                            static_cast<std::int16_t>(xOffset), static_cast<std::int16_t>(yOffset), lastXScale,
                            lastYScale);
    }
    void prepareScreen(int gifMode) {
        machine.setVideoMode(pcModeFor(gifMode));
        fillBackdrop(machine, gifMode);
    }
    TempDir dir;
    std::int16_t lastXScale = 0, lastYScale = 0;
};

}  // namespace zarvoni::testing
