#include "platform/shown_picture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace zarvoni {

bool ShownPicture::refresh(Pc& pc, double now_s) {
    // The VGA blinks the cursor every 16 frames and blinking characters every 32.
    auto frameNumber = static_cast<std::int64_t>(std::floor(now_s * kFrameHz));
    bool cursorOn = (frameNumber / 8) % 2 == 0;
    bool blinkOn = (frameNumber / 16) % 2 == 0;
    const Pc::Cursor& c = pc.cursor();
    bool cursorMoved = c.row != shownCursor_.row || c.column != shownCursor_.column || c.shown != shownCursor_.shown ||
                       c.firstLine != shownCursor_.firstLine || c.lastLine != shownCursor_.lastLine;
    bool changed = !shownOnce_ || pc.videoGeneration() != shownGeneration_ || pc.videoMode() != shownMode_ ||
                   cursorMoved || (pictureHasBlink_ && blinkOn != shownBlinkOn_) ||
                   (pictureHasCursor_ && cursorOn != shownCursorOn_);
    if (!changed) return false;
    pc.render(rgb_, width_, height_, blinkOn, cursorOn);
    shownOnce_ = true;
    shownGeneration_ = pc.videoGeneration();
    shownMode_ = pc.videoMode();
    shownCursor_ = c;
    shownBlinkOn_ = blinkOn;
    shownCursorOn_ = cursorOn;
    bool text = shownMode_ == VideoMode::text80x25;
    pictureHasCursor_ = text && c.shown && c.firstLine <= c.lastLine;
    pictureHasBlink_ = false;
    if (text) {
        const std::uint8_t* cells = pc.textMemory();
        for (int i = 0; i < 80 * 25 && !pictureHasBlink_; ++i) pictureHasBlink_ = (cells[i * 2 + 1] & 0x80) != 0;
    }
    return true;
}

void movePointerTo(Pc& pc, double fractionX, double fractionY) {
    double fx = std::clamp(fractionX, 0.0, 0.999999);
    double fy = std::clamp(fractionY, 0.0, 0.999999);
    // Emulated screen pixels → the driver's virtual pixels.
    int screenX = static_cast<int>(fx * pc.pixelWidth());
    int screenY = static_cast<int>(fy * pc.pixelHeight());
    int vx = screenX, vy = screenY;
    switch (pc.videoMode()) {
        case VideoMode::text80x25:
            // 9 × 16 dots a cell on the screen, 8 × 8 virtual pixels a cell for the driver.
            vx = screenX / 9 * 8 + screenX % 9 * 8 / 9;
            vy = screenY / 16 * 8 + screenY % 16 / 2;
            break;
        case VideoMode::graphics320x200x16:
        case VideoMode::graphics320x200x256: vx = screenX * 2; break;
        case VideoMode::graphics640x480x16: break;
    }
    if (vx != pc.mouseX() || vy != pc.mouseY()) pc.mouseMoved(vx, vy);
}

double localSecondsSinceMidnight() {
    auto now = std::chrono::system_clock::now();
    std::time_t whole = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&whole, &local);
    double fraction = std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(whole)).count();
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::clamp(fraction, 0.0, 0.999999);
}

}  // namespace zarvoni
