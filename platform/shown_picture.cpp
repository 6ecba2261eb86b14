#include "platform/shown_picture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>

namespace zarvoni {

namespace {

struct Phases {
    bool cursorOn, blinkOn;
};

// The VGA blinks the cursor every 16 frames and blinking characters every 32.
Phases phasesAt(double now_s) {
    auto frameNumber = static_cast<std::int64_t>(std::floor(now_s * ShownPicture::kFrameHz));
    return {(frameNumber / 8) % 2 == 0, (frameNumber / 16) % 2 == 0};
}

}  // namespace

bool ShownPicture::stale(const Pc& pc, double now_s) const {
    Phases p = phasesAt(now_s);
    const Pc::Cursor& c = pc.cursor();
    bool cursorMoved = c.row != shownCursor_.row || c.column != shownCursor_.column || c.shown != shownCursor_.shown ||
                       c.firstLine != shownCursor_.firstLine || c.lastLine != shownCursor_.lastLine;
    return !shownOnce_ || pc.videoGeneration() != shownGeneration_ || pc.videoMode() != shownMode_ || cursorMoved ||
           (pictureHasBlink_ && p.blinkOn != shownBlinkOn_) || (pictureHasCursor_ && p.cursorOn != shownCursorOn_);
}

double ShownPicture::nextTurn_s(double now_s) const {
    auto frameNumber = static_cast<std::int64_t>(std::floor(now_s * kFrameHz));
    double next = HUGE_VAL;
    if (pictureHasCursor_) next = std::min(next, static_cast<double>((frameNumber / 8 + 1) * 8) / kFrameHz);
    if (pictureHasBlink_) next = std::min(next, static_cast<double>((frameNumber / 16 + 1) * 16) / kFrameHz);
    return next;
}

bool ShownPicture::refresh(Pc& pc, double now_s) {
    if (!stale(pc, now_s)) return false;
    Phases p = phasesAt(now_s);
    const Pc::Cursor& c = pc.cursor();
    bool onlyTheCursorTurned = shownOnce_ && pc.videoGeneration() == shownGeneration_ && pc.videoMode() == shownMode_ &&
                               c.row == shownCursor_.row && c.column == shownCursor_.column &&
                               c.shown == shownCursor_.shown && c.firstLine == shownCursor_.firstLine &&
                               c.lastLine == shownCursor_.lastLine && !pictureHasBlink_ && pictureHasCursor_;
    std::vector<std::uint8_t>& phase = phases_[p.cursorOn ? 1 : 0];
    if (!onlyTheCursorTurned) {
        phases_[0].clear();
        phases_[1].clear();
    }
    if (onlyTheCursorTurned && phase.size() == rgb_.size()) {
        int top = std::clamp(c.row, 0, 24) * 16;
        std::size_t from = static_cast<std::size_t>(top) * width_ * 3, count = static_cast<std::size_t>(16) * width_ * 3;
        std::copy_n(phase.begin() + static_cast<std::ptrdiff_t>(from), count, rgb_.begin() + static_cast<std::ptrdiff_t>(from));
        changedRows_ = {top, top + 16};
    } else {
        // Rendered anew and compared with the last picture row by row, so a lamp that lights
        // is sent on as its rows, not as the screen.
        int oldWidth = width_, oldHeight = height_;
        std::swap(rgb_, previous_);
        pc.render(rgb_, width_, height_, p.blinkOn, p.cursorOn);
        changedRows_ = {0, height_};
        if (shownOnce_ && width_ == oldWidth && height_ == oldHeight && previous_.size() == rgb_.size()) {
            auto rowBytes = static_cast<std::size_t>(width_) * 3;
            auto same = [&](int y) {
                return std::memcmp(rgb_.data() + y * rowBytes, previous_.data() + y * rowBytes, rowBytes) == 0;
            };
            int first = 0, end = height_;
            while (first < end && same(first)) ++first;
            while (end > first && same(end - 1)) --end;
            changedRows_ = {first, end};
        }
        if (pc.videoMode() == VideoMode::text80x25) phase = rgb_;
    }
    shownOnce_ = true;
    shownGeneration_ = pc.videoGeneration();
    shownMode_ = pc.videoMode();
    shownCursor_ = c;
    shownBlinkOn_ = p.blinkOn;
    shownCursorOn_ = p.cursorOn;
    bool text = shownMode_ == VideoMode::text80x25;
    pictureHasCursor_ = text && c.shown && c.firstLine <= c.lastLine;
    pictureHasBlink_ = false;
    if (text) {
        const std::uint8_t* cells = pc.textMemory();
        for (int i = 0; i < 80 * 25 && !pictureHasBlink_; ++i) pictureHasBlink_ = (cells[i * 2 + 1] & 0x80) != 0;
    }
    return true;
}

bool movePointerTo(Pc& pc, double fractionX, double fractionY, bool move) {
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
    if (vx == pc.mouseX() && vy == pc.mouseY()) return false;
    if (move) pc.mouseMoved(vx, vy);
    return true;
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
