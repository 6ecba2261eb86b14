// What a backend with a real display shows of the emulated screen: the picture as last
// rendered, redrawn only when it would look different (new contents, a cursor that moved,
// a blink phase that turned), with the VGA's blink phases taken from the 70 Hz frame count.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc.h"

namespace zarvoni {

class ShownPicture {
public:
    static constexpr double kFrameHz = 70.0;  // the VGA's refresh in the text and 320 × 200 modes

    // Renders the picture into rgb() when it differs from the one last rendered; returns
    // whether it did, and changedRows() which rows it may have changed. A turn of the cursor's
    // blink alone takes the cursor's row from that phase's picture when it has been rendered
    // once, so a waiting screen with a blinking cursor costs a row, not a screen.
    bool refresh(Pc& pc, double now_s);
    struct Rows {
        int first = 0, end = 0;  // [first, end) in pixel rows
    };
    Rows changedRows() const { return changedRows_; }
    // Whether refresh would render now.
    bool stale(const Pc& pc, double now_s) const;
    // When a blink phase of the picture next turns by itself (infinity: it has none).
    double nextTurn_s(double now_s) const;
    const std::vector<std::uint8_t>& rgb() const { return rgb_; }  // 3 bytes a pixel
    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::vector<std::uint8_t> rgb_;
    int width_ = 0, height_ = 0;
    bool shownOnce_ = false;
    std::uint64_t shownGeneration_ = 0;
    Pc::Cursor shownCursor_{};
    VideoMode shownMode_ = VideoMode::text80x25;
    bool shownBlinkOn_ = true, shownCursorOn_ = true;
    bool pictureHasBlink_ = false, pictureHasCursor_ = false;
    std::vector<std::uint8_t> previous_;  // the picture before the last full render
    std::vector<std::uint8_t> phases_[2];  // the same contents with the cursor off, on
    Rows changedRows_{};
};

// The pointer at a point of the shown picture (fractions of its width and height, 0 to 1)
// in the mouse driver's virtual pixels for the current mode. False when it is there already;
// with move false only says so.
bool movePointerTo(Pc& pc, double fractionX, double fractionY, bool move = true);

// Seconds since local midnight now, from the system's wall clock.
double localSecondsSinceMidnight();

}  // namespace zarvoni
