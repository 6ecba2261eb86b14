#include "platform/pc.h"

#include <stdexcept>

#include "platform/cp737.h"
#include "platform/recording.h"

namespace zarvoni {

namespace {
Pc* currentPc = nullptr;
}

Pc& pc() {
    if (!currentPc) throw std::logic_error("no emulated PC installed");
    return *currentPc;
}
PcScope::PcScope(Pc& machine) : previous_(currentPc) { currentPc = &machine; }
PcScope::~PcScope() { currentPc = previous_; }

Pc::Pc(Backend& backend, Adapter adapter)
    : backend_(backend), vga_(memory_, adapter), timer_(backend), speaker_(backend), mouse_(memory_, vga_) {
    backend_.attach(*this);
}

std::uint8_t Pc::peek(std::uint32_t linear) {
    linear &= Memory::kSize - 1;
    if (linear >= kGraphicsBase && linear < kGraphicsBase + kPlaneSize) return vga_.readWindow(linear - kGraphicsBase);
    if (linear >= bios::tickCount && linear < bios::tickCount + 4) {
        idle(IdleKind::tickPoll);
        std::uint32_t t = ticks();
        return static_cast<std::uint8_t>(t >> (8 * (linear - bios::tickCount)));
    }
    return memory_[linear];
}

void Pc::poke(std::uint32_t linear, std::uint8_t value) {
    linear &= Memory::kSize - 1;
    if (linear >= kGraphicsBase && linear < kGraphicsBase + kPlaneSize) {
        vga_.writeWindow(linear - kGraphicsBase, value);
        return;
    }
    if (linear >= kMonoTextBase && linear < 0xC0000) vga_.markChanged();
    memory_[linear] = value;
}

std::uint8_t Pc::inPort(std::uint16_t port) {
    if (!vga_.isStatusPort(port)) return vga_.inPort(port, 0);
    // One turn of a busy-wait on the status port: microseconds pass.
    idle(IdleKind::busyPoll);
    return vga_.inPort(port, now_s());
}

bool Pc::pressKey(std::uint8_t ascii, std::uint8_t scan) {
    ++inputs_;
    if (recorder_) {
        RecordedInput in;
        in.ascii = ascii;
        in.scan = scan;
        recorder_->input(boundaries_, now_s(), in);
    }
    return keyboard_.press(ascii, scan);
}

bool Pc::pressText(char32_t unicode) {
    ++inputs_;
    if (recorder_) {
        RecordedInput in;
        in.kind = RecordedInput::Kind::text;
        in.unicode = unicode;
        recorder_->input(boundaries_, now_s(), in);
    }
    auto b = cp737FromUnicode(unicode);
    if (!b) return false;
    return keyboard_.press(*b, 0);
}

void Pc::recordMouse(int x, int y, int buttons) {
    RecordedInput in;
    in.kind = RecordedInput::Kind::mouse;
    in.x = x;
    in.y = y;
    in.buttons = buttons;
    recorder_->input(boundaries_, now_s(), in);
}

void Pc::mouseMoved(int x_virtual, int y_virtual) {
    const int x = mouse_.x(), y = mouse_.y();
    if (recorder_) recordMouse(x_virtual, y_virtual, mouse_.heldButtons());
    mouse_.moved(x_virtual, y_virtual);
    if (mouse_.x() != x || mouse_.y() != y) ++inputs_;
}

void Pc::mouseButtons(int buttonBits) {
    if (buttonBits != mouse_.heldButtons()) ++inputs_;
    if (recorder_ && buttonBits != mouse_.heldButtons()) recordMouse(mouse_.x(), mouse_.y(), buttonBits);
    mouse_.buttons(buttonBits);
}

// ---- recordings ----------------------------------------------------------------------------

void Pc::sessionBoundary(bool keyPoll) {
    if (recorder_) recorder_->boundary(*this, boundaries_, keyPoll);
    if (replay_) replay_->boundary(*this, boundaries_);
}

ProgramWaits Pc::waits() {
    ProgramWaits w;
    w.nextDue_s = nextDue_s_;
    w.clockDue_s = clockDue_s_;
    w.clockDueSaid_s = clockDueSaid_s_;
    w.lastClockRead_s = clockRead_s_;
    w.inputs = inputs_;
    if (replay_) w.replayEnd = replay_->pollEnd(boundaries_);
    return w;
}

bool Pc::replayPending() { return replay_ && replay_->pending(now_s()); }
bool Pc::replayTimedOut() const { return replay_ && replay_->timedOutBy(boundaries_); }

void Pc::quitRequested() {
    if (recorder_) {
        RecordedInput in;
        in.kind = RecordedInput::Kind::quit;
        recorder_->input(boundaries_, now_s(), in);
    }
    throw QuitRequested{};
}

std::string Pc::textScreenUtf8() {
    const std::uint8_t* text = textMemory();
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) {
        std::string row;
        for (int c = 0; c < 80; ++c) row += static_cast<char>(text[(r * 80 + c) * 2]);
        std::string u = cp737ToUtf8(row);
        while (!u.empty() && u.back() == ' ') u.pop_back();
        rows.push_back(u);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    std::string out;
    for (auto& r : rows) out += r + "\n";
    return out;
}

}  // namespace zarvoni
