// What a backend with a real display shows of the emulated screen: the picture as last
// rendered, redrawn only where it would look different (new contents, a cursor that moved,
// a blink phase that turned), with the VGA's blink phases taken from the 70 Hz frame count.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc.h"

namespace zarvoni {

class ShownPicture {
public:
    static constexpr double kFrameHz = 70.0;  // the VGA's refresh in the text and 320 × 200 modes

    // Renders the picture into rgb() when it differs from the one last rendered; returns
    // whether it did, and changedArea() what it may have changed. The emulated screen is
    // compared with what the last picture showed of it (text cells, plane bytes, colours,
    // cursor, pointer), and only what differs is rendered again: a blink's turn redraws the
    // blinking cells, a lamp that lights its own rectangle. New colours or a new mode render
    // the whole picture, which is then compared with the last one row by row.
    bool refresh(Pc& pc, double now_s);
    PixelArea changedArea() const { return changed_; }
    // Whether refresh would render now.
    bool stale(const Pc& pc, double now_s) const;
    // When a blink phase of the picture next turns by itself (infinity: it has none).
    double nextTurn_s(double now_s) const;
    const std::vector<std::uint8_t>& rgb() const { return rgb_; }  // 3 bytes a pixel
    int width() const { return width_; }
    int height() const { return height_; }

private:
    using Colours = std::array<Rgb6, 256>;
    static Colours coloursShown(const Pc& pc);
    void renderWhole(Pc& pc, bool blinkOn, bool cursorOn);
    PixelArea renderChangedCells(Pc& pc, bool blinkOn, bool cursorOn);
    PixelArea renderChangedPlanes(Pc& pc, bool blinkOn, bool cursorOn);
    void keepScreen(Pc& pc);

    std::vector<std::uint8_t> rgb_;
    int width_ = 0, height_ = 0;
    bool shownOnce_ = false;
    std::uint64_t shownGeneration_ = 0;
    Pc::Cursor shownCursor_{};
    VideoMode shownMode_ = VideoMode::text80x25;
    bool shownBlinkOn_ = true, shownCursorOn_ = true;
    bool pictureHasBlink_ = false, pictureHasCursor_ = false;
    // The emulated screen as the picture shows it.
    Colours shownColours_{};
    PointerView shownPointer_{};
    std::array<std::uint8_t, 80 * 25 * 2> shownText_{};
    std::vector<std::uint8_t> shownPlanes_;  // the shown bytes of the four planes, one after another
    std::vector<std::uint8_t> previous_;     // the picture before the last whole render
    PixelArea changed_{};
};

// The pointer at a point of the shown picture (fractions of its width and height, 0 to 1)
// in the mouse driver's virtual pixels for the current mode. False when it is there already;
// with move false only says so.
bool movePointerTo(Pc& pc, double fractionX, double fractionY, bool move = true);

// Seconds since local midnight now, from the system's wall clock.
double localSecondsSinceMidnight();

}  // namespace zarvoni
