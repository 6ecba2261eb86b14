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
    return !shownOnce_ || pc.videoGeneration() != shownGeneration_ || pc.videoMode() != shownMode_ ||
           pc.cursor() != shownCursor_ || (pictureHasBlink_ && p.blinkOn != shownBlinkOn_) ||
           (pictureHasCursor_ && p.cursorOn != shownCursorOn_);
}

double ShownPicture::nextTurn_s(double now_s) const {
    auto frameNumber = static_cast<std::int64_t>(std::floor(now_s * kFrameHz));
    double next = HUGE_VAL;
    if (pictureHasCursor_) next = std::min(next, static_cast<double>((frameNumber / 8 + 1) * 8) / kFrameHz);
    if (pictureHasBlink_) next = std::min(next, static_cast<double>((frameNumber / 16 + 1) * 16) / kFrameHz);
    return next;
}

namespace {

// memcmp's equality, a word at a time (the browser's C library compares byte by byte).
bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    for (; n >= 8; n -= 8, a += 8, b += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return false;
    }
    for (; n > 0; --n)
        if (*a++ != *b++) return false;
    return true;
}

// The cell the cursor is drawn in when its phase is on, or -1.
int cursorCell(const Pc::Cursor& c) {
    if (!c.shown || c.firstLine > c.lastLine || c.row < 0 || c.row >= 25 || c.column < 0 || c.column >= 80) return -1;
    return c.row * 80 + c.column;
}

}  // namespace

ShownPicture::Colours ShownPicture::coloursShown(const Pc& pc) {
    Colours c{};
    if (pc.videoMode() == VideoMode::graphics320x200x256) return pc.dac();
    for (int i = 0; i < 16; ++i) c[static_cast<std::size_t>(i)] = pc.shownColour(i);
    return c;
}

void ShownPicture::renderWhole(Pc& pc, bool blinkOn, bool cursorOn) {
    // Compared with the last picture row by row, so new colours that touch a lamp are sent
    // on as its rows, not as the screen.
    int oldWidth = width_, oldHeight = height_;
    std::swap(rgb_, previous_);
    pc.render(rgb_, width_, height_, blinkOn, cursorOn);
    changed_ = {0, 0, width_, height_};
    if (shownOnce_ && width_ == oldWidth && height_ == oldHeight && previous_.size() == rgb_.size()) {
        auto rowBytes = static_cast<std::size_t>(width_) * 3;
        auto same = [&](int y) {
            return sameBytes(rgb_.data() + y * rowBytes, previous_.data() + y * rowBytes, rowBytes);
        };
        int first = 0, end = height_;
        while (first < end && same(first)) ++first;
        while (end > first && same(end - 1)) --end;
        changed_ = {0, first, width_, end - first};
    }
}

PixelArea ShownPicture::renderChangedCells(Pc& pc, bool blinkOn, bool cursorOn) {
    const std::uint8_t* cells = pc.textMemory();
    const Pc::Cursor& c = pc.cursor();
    bool blinkTurned = blinkOn != shownBlinkOn_;
    std::array<int, 4> alsoCells = {-1, -1, -1, -1};  // cells that look different for the cursor or the pointer
    if (cursorOn != shownCursorOn_ || c != shownCursor_) {
        alsoCells[0] = cursorCell(shownCursor_);
        alsoCells[1] = cursorCell(c);
    }
    PointerView pointer = pc.mousePointer();
    if (!(pointer == shownPointer_)) {
        for (int k = 0; k < 2; ++k) {
            PixelArea a = pc.pointerArea(k == 0 ? shownPointer_ : pointer);
            if (!a.empty()) alsoCells[static_cast<std::size_t>(2 + k)] = a.y / 16 * 80 + a.x / 9;
        }
    }
    PixelArea changed{};
    for (int row = 0; row < 25; ++row) {
        int first = 80, last = -1;
        for (int col = 0; col < 80; ++col) {
            int i = (row * 80 + col) * 2;
            bool differs = cells[i] != shownText_[static_cast<std::size_t>(i)] ||
                           cells[i + 1] != shownText_[static_cast<std::size_t>(i + 1)] ||
                           (blinkTurned && (cells[i + 1] & 0x80));
            if (!differs) continue;
            first = std::min(first, col);
            last = col;
        }
        for (int cell : alsoCells)
            if (cell >= 0 && cell / 80 == row) {
                first = std::min(first, cell % 80);
                last = std::max(last, cell % 80);
            }
        if (last < first) continue;
        PixelArea span{first * 9, row * 16, (last - first + 1) * 9, 16};
        pc.renderArea(rgb_, span, blinkOn, cursorOn);
        changed = changed.joined(span);
    }
    return changed;
}

PixelArea ShownPicture::renderChangedPlanes(Pc& pc, bool blinkOn, bool cursorOn) {
    const auto bpl = static_cast<std::size_t>(pc.bytesPerLine()), planeBytes = bpl * static_cast<std::size_t>(height_);
    PixelArea changed{};
    for (int y = 0; y < height_; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * bpl;
        int first = static_cast<int>(bpl), last = -1;
        for (int p = 0; p < 4; ++p) {
            const std::uint8_t* now = pc.planes(p) + at;
            const std::uint8_t* was = shownPlanes_.data() + static_cast<std::size_t>(p) * planeBytes + at;
            if (sameBytes(now, was, bpl)) continue;
            int f = 0, l = static_cast<int>(bpl) - 1;
            while (now[f] == was[f]) ++f;
            while (now[l] == was[l]) --l;
            first = std::min(first, f);
            last = std::max(last, l);
        }
        if (last >= first) changed = changed.joined({first * 8, y, (last - first + 1) * 8, 1});
    }
    PointerView pointer = pc.mousePointer();
    if (!(pointer == shownPointer_))
        changed = changed.joined(pc.pointerArea(shownPointer_)).joined(pc.pointerArea(pointer));
    if (!changed.empty()) pc.renderArea(rgb_, changed, blinkOn, cursorOn);
    return changed;
}

void ShownPicture::keepScreen(Pc& pc) {
    shownColours_ = coloursShown(pc);
    shownPointer_ = pc.mousePointer();
    if (shownMode_ == VideoMode::text80x25) {
        std::copy_n(pc.textMemory(), shownText_.size(), shownText_.begin());
        return;
    }
    if (shownMode_ == VideoMode::graphics320x200x256) return;  // rendered whole at every change
    const auto planeBytes = static_cast<std::size_t>(pc.bytesPerLine()) * static_cast<std::size_t>(pc.pixelHeight());
    shownPlanes_.resize(planeBytes * 4);
    for (int p = 0; p < 4; ++p)
        std::copy_n(pc.planes(p), planeBytes,
                    shownPlanes_.begin() + static_cast<std::ptrdiff_t>(planeBytes * static_cast<std::size_t>(p)));
}

bool ShownPicture::refresh(Pc& pc, double now_s) {
    if (!stale(pc, now_s)) return false;
    Phases p = phasesAt(now_s);
    const VideoMode mode = pc.videoMode();
    bool whole = !shownOnce_ || mode != shownMode_ || pc.pixelWidth() != width_ || pc.pixelHeight() != height_ ||
                 mode == VideoMode::graphics320x200x256 || coloursShown(pc) != shownColours_;
    // kept on purpose: NOT-BUGS.md, «The page sleeps to the end of a timed wait»
    if (whole) renderWhole(pc, p.blinkOn, p.cursorOn);
    else if (mode == VideoMode::text80x25) changed_ = renderChangedCells(pc, p.blinkOn, p.cursorOn);
    else changed_ = renderChangedPlanes(pc, p.blinkOn, p.cursorOn);
    const Pc::Cursor& c = pc.cursor();
    shownOnce_ = true;
    shownGeneration_ = pc.videoGeneration();
    shownMode_ = mode;
    shownCursor_ = c;
    shownBlinkOn_ = p.blinkOn;
    shownCursorOn_ = p.cursorOn;
    keepScreen(pc);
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
