#include "platform/pc.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <zlib.h>

#include "platform/cp737.h"
#include "platform/recording.h"

namespace zarvoni {

namespace {

Pc* currentPc = nullptr;

// The EGA's 64 colours, rgbRGB: high bits give 2/3 of full intensity, low bits 1/3.
Rgb6 egaColour(int v) {
    auto comp = [v](int hi, int lo) { return static_cast<std::uint8_t>(((v >> hi) & 1) * 42 + ((v >> lo) & 1) * 21); };
    return {comp(2, 5), comp(1, 4), comp(0, 3)};
}

constexpr std::array<std::uint8_t, 16> kEgaPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                      0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Where the interrupt-33h vector points when a driver or a dummy handler is installed.
constexpr std::uint32_t kMouseHandler = 0xFE000;
constexpr std::uint32_t kIretStub = 0xFFF53;

}  // namespace

Pc& pc() {
    if (!currentPc) throw std::logic_error("no emulated PC installed");
    return *currentPc;
}
bool hasPc() { return currentPc != nullptr; }
PcScope::PcScope(Pc& machine) : previous_(currentPc) { currentPc = &machine; }
PcScope::~PcScope() { currentPc = previous_; }

Pc::Pc(Backend& backend, Adapter adapter) : backend_(backend), adapter_(adapter), ram_(0x100000, 0) {
    for (auto& p : planes_) p.assign(kPlaneSize, 0);
    bool mono = adapter == Adapter::hercules || adapter == Adapter::mda;
    pokeWord(0x463, mono ? 0x3B4 : 0x3D4);
    ram_[kIretStub] = 0xCF;
    ram_[kMouseHandler] = 0x55;
    backend_.attach(*this);
    setVideoMode(VideoMode::text80x25);
}

Pc::~Pc() = default;

// ---- memory ------------------------------------------------------------------------------

std::uint8_t* Pc::textMemory() {
    bool mono = adapter_ == Adapter::hercules || adapter_ == Adapter::mda;
    return &ram_[mono ? kMonoTextBase : kTextBase];
}

std::uint8_t Pc::peek(std::uint32_t linear) {
    linear &= 0xFFFFF;
    if (linear >= kGraphicsBase && linear < kGraphicsBase + kPlaneSize) return readGraphics(linear - kGraphicsBase);
    if (linear >= 0x46C && linear < 0x470) {
        // Reading the tick count is how DOS programs wait: let time pass.
        idle(IdleKind::tickPoll);
        std::uint32_t t = ticks();
        return static_cast<std::uint8_t>(t >> (8 * (linear - 0x46C)));
    }
    return ram_[linear];
}

void Pc::poke(std::uint32_t linear, std::uint8_t value) {
    linear &= 0xFFFFF;
    if (linear >= kGraphicsBase && linear < kGraphicsBase + kPlaneSize) {
        writeGraphics(linear - kGraphicsBase, value);
        return;
    }
    if (linear >= 0xB0000 && linear < 0xC0000) ++videoGeneration_;
    ram_[linear] = value;
}

std::uint8_t Pc::readGraphics(std::uint32_t offset) {
    if (mode_ == VideoMode::graphics320x200x256) {
        return planes_[offset & 3][(offset >> 2) & 0xFFFF];
    }
    for (int p = 0; p < 4; ++p) latches_[static_cast<std::size_t>(p)] = planes_[static_cast<std::size_t>(p)][offset];
    return latches_[readMap_ & 3];
}

void Pc::writeGraphics(std::uint32_t offset, std::uint8_t value) {
    ++videoGeneration_;
    if (mode_ == VideoMode::graphics320x200x256) {
        planes_[offset & 3][(offset >> 2) & 0xFFFF] = value;
        return;
    }
    // Write mode 0 without set/reset or rotation: the bit mask picks bits from the CPU byte,
    // the rest come from the latches.
    for (int p = 0; p < 4; ++p) {
        if (!(mapMask_ & (1 << p))) continue;
        auto& plane = planes_[static_cast<std::size_t>(p)];
        plane[offset] = static_cast<std::uint8_t>((value & bitMask_) | (latches_[static_cast<std::size_t>(p)] & ~bitMask_));
    }
}

int Pc::pixel(int x, int y) const {
    if (mode_ == VideoMode::graphics320x200x256) {
        std::uint32_t a = static_cast<std::uint32_t>(y * 320 + x);
        return planes_[a & 3][a >> 2];
    }
    std::size_t off = static_cast<std::size_t>(y * bytesPerLine() + x / 8);
    int bit = 7 - (x & 7);
    int c = 0;
    for (int p = 0; p < 4; ++p) c |= ((planes_[static_cast<std::size_t>(p)][off] >> bit) & 1) << p;
    return c;
}

// ---- ports -------------------------------------------------------------------------------

std::uint8_t Pc::statusPort() {
    idle(IdleKind::busyPoll);
    double t = now_s();
    double line = t * kLineHz;
    double linePhase = line - std::floor(line);
    bool mono = adapter_ == Adapter::hercules || adapter_ == Adapter::mda;
    // 525 lines a frame at 60 Hz in 640 × 480, 449 at 70 Hz otherwise; the last few are the
    // vertical retrace.
    double linesPerFrame = mode_ == VideoMode::graphics640x480x16 ? 525.0 : 449.0;
    double frameLine = std::fmod(line, linesPerFrame);
    bool vertical = frameLine >= linesPerFrame - 45;
    std::uint8_t v = 0;
    // Bit 0 follows the horizontal retrace alone, so every line gives one retrace start.
    if (linePhase >= 0.8) v |= 0x01;
    if (vertical) v |= 0x08;
    if (adapter_ == Adapter::hercules) {
        // The Hercules card's vertical-sync bit, at its 50 Hz frame rate.
        double f = t * 50.0;
        if (f - std::floor(f) < 0.1) v |= 0x80;
    }
    if (mono) v &= 0x81;
    return v;
}

std::uint8_t Pc::inPort(std::uint16_t port) {
    switch (port) {
        case 0x3DA:
        case 0x3BA: {
            bool mono = adapter_ == Adapter::hercules || adapter_ == Adapter::mda;
            if ((port == 0x3BA) != mono) return 0xFF;  // no adapter answers there
            return statusPort();
        }
        case 0x3C5: return seqIndex_ == 2 ? mapMask_ : 0;
        case 0x3CF: return gcIndex_ == 8 ? bitMask_ : gcIndex_ == 4 ? readMap_ : 0;
        case 0x3C9: {
            Rgb6& c = dac_[dacReadIndex_];
            std::uint8_t v = dacReadComponent_ == 0 ? c.r : dacReadComponent_ == 1 ? c.g : c.b;
            if (++dacReadComponent_ == 3) { dacReadComponent_ = 0; ++dacReadIndex_; }
            return v;
        }
        default: return 0xFF;
    }
}

void Pc::outPort(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x3C4: seqIndex_ = value; break;
        case 0x3C5: if (seqIndex_ == 2) mapMask_ = value & 0x0F; break;
        case 0x3CE: gcIndex_ = value; break;
        case 0x3CF:
            if (gcIndex_ == 8) bitMask_ = value;
            else if (gcIndex_ == 4) readMap_ = value & 3;
            break;
        case 0x3C7: dacReadIndex_ = value; dacReadComponent_ = 0; break;
        case 0x3C8: dacWriteIndex_ = value; dacComponent_ = 0; break;
        case 0x3C9: {
            Rgb6& c = dac_[dacWriteIndex_];
            std::uint8_t v = value & 0x3F;
            if (dacComponent_ == 0) c.r = v; else if (dacComponent_ == 1) c.g = v; else c.b = v;
            if (++dacComponent_ == 3) { dacComponent_ = 0; ++dacWriteIndex_; }
            ++videoGeneration_;
            break;
        }
        default: break;
    }
}

// ---- video BIOS ----------------------------------------------------------------------------

void Pc::resetVga() {
    mapMask_ = 0x0F;
    bitMask_ = 0xFF;
    readMap_ = 0;
    latches_ = {};
    for (int i = 0; i < 256; ++i) dac_[static_cast<std::size_t>(i)] = i < 64 ? egaColour(i) : Rgb6{};
    palette_ = kEgaPalette;
    if (mode_ == VideoMode::graphics640x480x16 || mode_ == VideoMode::graphics320x200x256) {
        // Here colour number i is DAC entry i, so a loaded colour table changes it directly.
        for (int i = 0; i < 16; ++i) {
            palette_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
            dac_[static_cast<std::size_t>(i)] = egaColour(kEgaPalette[static_cast<std::size_t>(i)]);
        }
    }
}

void Pc::setVideoMode(VideoMode mode) {
    mode_ = mode;
    ram_[0x449] = static_cast<std::uint8_t>(mode);
    resetVga();
    for (auto& p : planes_) std::fill(p.begin(), p.end(), 0);
    std::uint8_t* text = textMemory();
    for (int i = 0; i < 0x4000; i += 2) {
        text[i] = 0x20;
        text[i + 1] = 0x07;
    }
    cursor_ = Cursor{};
    ++videoGeneration_;
}

int Pc::pixelWidth() const {
    switch (mode_) {
        case VideoMode::graphics640x480x16: return 640;
        case VideoMode::text80x25: return 720;
        default: return 320;
    }
}
int Pc::pixelHeight() const {
    switch (mode_) {
        case VideoMode::graphics640x480x16: return 480;
        case VideoMode::text80x25: return 400;
        default: return 200;
    }
}
int Pc::bytesPerLine() const { return mode_ == VideoMode::graphics640x480x16 ? 80 : mode_ == VideoMode::graphics320x200x16 ? 40 : 320; }
int Pc::textColumns() const { return mode_ == VideoMode::text80x25 || mode_ == VideoMode::graphics640x480x16 ? 80 : 40; }
int Pc::textRows() const { return mode_ == VideoMode::graphics640x480x16 ? 30 : 25; }
int Pc::cellHeight() const { return mode_ == VideoMode::text80x25 || mode_ == VideoMode::graphics640x480x16 ? 16 : 8; }

void Pc::setPaletteRegister(int index, std::uint8_t value) {
    palette_[static_cast<std::size_t>(index & 15)] = value & 0x3F;
    ++videoGeneration_;
}

void Pc::setDac(int index, Rgb6 c) {
    dac_[static_cast<std::size_t>(index & 255)] = {static_cast<std::uint8_t>(c.r & 63), static_cast<std::uint8_t>(c.g & 63),
                                                   static_cast<std::uint8_t>(c.b & 63)};
    ++videoGeneration_;
}

void Pc::int10(Regs& r) {
    switch (r.ah()) {
        case 0x00: setVideoMode(static_cast<VideoMode>(r.al() & 0x7F)); break;
        case 0x0F:
            r.ax = static_cast<std::uint16_t>((textColumns() << 8) | static_cast<int>(mode_));
            r.bx &= 0x00FF;
            break;
        case 0x10:
            // Only BL 0 to 15 name palette registers; the attribute controller's other
            // registers are not emulated, so a higher number changes nothing.
            if (r.al() == 0x00 && r.bl() < 16 && adapter_ != Adapter::cga && adapter_ != Adapter::mda &&
                adapter_ != Adapter::hercules)
                setPaletteRegister(r.bl(), r.bh());
            break;
        case 0x12:
            // EGA information: an EGA-class BIOS answers with BH = mono flag and BL = memory.
            if (r.bl() == 0x10 && (adapter_ == Adapter::vga || adapter_ == Adapter::ega)) {
                r.bx = 0x0003;  // colour, 256 KB
                r.cx = 0x0009;
            }
            break;
        case 0x1A:
            // Display combination: only a VGA BIOS knows this call.
            if (r.al() == 0x00 && adapter_ == Adapter::vga) {
                r.ax = 0x001A;
                r.bx = 0x0008;  // VGA with colour display
            }
            break;
        default: break;
    }
}

// ---- clock ---------------------------------------------------------------------------------

std::uint32_t Pc::ticks() {
    // Whole ticks since midnight from the timer chip's constants, so nothing drifts.
    // The count starts again at midnight, as the BIOS resets it when the day rolls over.
    double t = std::fmod(backend_.timeOfDayAtStart_s() + now_s(), 86400.0);
    auto ns = static_cast<__int128>(t * 1e9);
    auto count = static_cast<std::int64_t>(ns * kPitHz / (static_cast<__int128>(65536) * 1'000'000'000));
    return static_cast<std::uint32_t>(std::min<std::int64_t>(count, kTicksPerDay - 1));
}

double Pc::secondsSinceMidnight() { return ticks() / (static_cast<double>(kPitHz) / 65536.0); }

// ---- keyboard ------------------------------------------------------------------------------

bool Pc::pressKey(std::uint8_t ascii, std::uint8_t scan) {
    if (recorder_) {
        RecordedInput in;
        in.ascii = ascii;
        in.scan = scan;
        recorder_->input(boundaries_, now_s(), in);
    }
    return pushKey(ascii, scan);
}

bool Pc::pushKey(std::uint8_t ascii, std::uint8_t scan) {
    if (ascii == 0 && (scan == 0x3B || scan == 0x3C)) {
        Event e = scan == 0x3B ? Event::f1 : Event::f2;
        if (eventState(e) != EventState::off) {
            latchEvent(e);
            return true;
        }
    }
    if (keyCount_ == kKeyBufferSize) return false;
    keys_[static_cast<std::size_t>((keyHead_ + keyCount_) % kKeyBufferSize)] = static_cast<std::uint16_t>(ascii | (scan << 8));
    ++keyCount_;
    return true;
}

bool Pc::pressText(char32_t unicode) {
    if (recorder_) {
        RecordedInput in;
        in.kind = RecordedInput::Kind::text;
        in.unicode = unicode;
        recorder_->input(boundaries_, now_s(), in);
    }
    auto b = cp737FromUnicode(unicode);
    if (!b) return false;
    return pushKey(*b, 0);
}

bool Pc::takeKey(std::uint8_t& ascii, std::uint8_t& scan) {
    if (keyCount_ == 0) return false;
    std::uint16_t k = keys_[static_cast<std::size_t>(keyHead_)];
    keyHead_ = (keyHead_ + 1) % kKeyBufferSize;
    --keyCount_;
    ascii = k & 0xFF;
    scan = k >> 8;
    return true;
}

// ---- events --------------------------------------------------------------------------------

void Pc::bindEvent(Event e, std::function<void()> handler) { events_[static_cast<std::size_t>(e)].handler = std::move(handler); }

void Pc::setEventState(Event e, EventState s) {
    EventSlot& slot = events_[static_cast<std::size_t>(e)];
    if (e == Event::timer && s == EventState::on && slot.state == EventState::off) nextTimer_s_ = now_s() + 1.0;
    if (s == EventState::off) slot.latched = false;
    slot.state = s;
}

void Pc::latchEvent(Event e) {
    EventSlot& slot = events_[static_cast<std::size_t>(e)];
    if (slot.state != EventState::off) slot.latched = true;
}

void Pc::serviceEvents() {
    boundary(false);
    backend_.pump();
    EventSlot& timer = events_[static_cast<std::size_t>(Event::timer)];
    if (timer.state != EventState::off) {
        double t = now_s();
        if (t >= nextTimer_s_) {
            timer.latched = true;
            nextTimer_s_ += 1.0;
            if (nextTimer_s_ <= t) nextTimer_s_ = t + 1.0;
        }
    }
    for (bool ran = true; ran;) {
        ran = false;
        for (auto& slot : events_) {
            if (slot.state != EventState::on || !slot.latched || slot.running || !slot.handler) continue;
            slot.latched = false;
            slot.running = true;
            struct Done {
                EventSlot& s;
                ~Done() { s.running = false; }
            } done{slot};
            slot.handler();
            ran = true;
        }
    }
}

// ---- speaker -------------------------------------------------------------------------------

double Pc::speakerFrequency(double frequency_hz) {
    if (frequency_hz <= 0) return 0;
    double divisor = std::clamp(std::round(kPitHz / frequency_hz), 1.0, 65535.0);
    return kPitHz / divisor;
}

void Pc::sound(double frequency_hz, double duration_s, bool foreground) {
    if (duration_s <= 0) return;
    if (!foreground) {
        // BASIC's music buffer: with 32 notes waiting, the program waits for the oldest.
        while (!queuedTones_.empty() && backend_.toneDone(queuedTones_.front())) queuedTones_.pop_front();
        while (backend_.tonesPending() >= kMusicQueue && !queuedTones_.empty()) {
            backend_.waitTone(queuedTones_.front());
            queuedTones_.pop_front();
        }
        queuedTones_.push_back(backend_.queueTone(speakerFrequency(frequency_hz), duration_s));
        return;
    }
    backend_.waitTone(backend_.queueTone(speakerFrequency(frequency_hz), duration_s));
}

// ---- mouse ---------------------------------------------------------------------------------

void Pc::installMouse(MouseDriver kind) {
    mouseKind_ = kind;
    std::uint32_t target = kind == MouseDriver::none ? 0 : kind == MouseDriver::iretStub ? kIretStub : kMouseHandler;
    pokeWord(0xCC, static_cast<std::uint16_t>(target & 0xF));
    pokeWord(0xCE, static_cast<std::uint16_t>(target == 0 ? 0 : (target - (target & 0xF)) >> 4));
    mouseShowCount_ = 0;
    mouseShown_ = true;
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
    if (recorder_) recordMouse(x_virtual, y_virtual, mouseButtons_);
    setMousePosition(x_virtual, y_virtual);
}

void Pc::mouseButtons(int buttonBits) {
    if (recorder_ && buttonBits != mouseButtons_) recordMouse(mouseX_, mouseY_, buttonBits);
    mouseButtons_ = buttonBits;
}

void Pc::setMousePosition(int x_virtual, int y_virtual) {
    int maxX = 639, maxY = mode_ == VideoMode::graphics640x480x16 ? 479 : 199;
    mouseX_ = std::clamp(x_virtual, 0, maxX);
    mouseY_ = std::clamp(y_virtual, 0, maxY);
    if (mode_ == VideoMode::text80x25) {
        mouseX_ &= ~7;
        mouseY_ &= ~7;
    }
    ++videoGeneration_;
}

void Pc::int33(Regs& r) {
    if (mouseKind_ != MouseDriver::present && mouseKind_ != MouseDriver::answersZero) return;
    if (mouseKind_ == MouseDriver::answersZero) {
        r.ax = 0;
        return;
    }
    switch (r.ax) {
        case 0: r.ax = 0xFFFF; r.bx = 2; mouseShowCount_ = -1; break;
        case 1: if (mouseShowCount_ < 0) ++mouseShowCount_; mouseShown_ = true; ++videoGeneration_; break;
        case 2: --mouseShowCount_; ++videoGeneration_; break;
        case 3:
            r.bx = static_cast<std::uint16_t>(mouseButtons_);
            r.cx = static_cast<std::uint16_t>(mouseX_);
            r.dx = static_cast<std::uint16_t>(mouseY_);
            break;
        case 4: setMousePosition(r.cx, r.dx); break;
        default: break;
    }
}

// ---- recordings ----------------------------------------------------------------------------

void Pc::sessionBoundary(bool keyPoll) {
    if (recorder_) recorder_->boundary(*this, boundaries_, keyPoll);
    if (replay_) replay_->boundary(*this, boundaries_, keyPoll);
}

bool Pc::replayPending() const { return replay_ && replay_->pending(); }

void Pc::quitRequested() {
    if (recorder_) {
        RecordedInput in;
        in.kind = RecordedInput::Kind::quit;
        recorder_->input(boundaries_, now_s(), in);
    }
    throw QuitRequested{};
}

std::uint32_t Pc::screenCrc() {
    uLong crc = crc32(0L, Z_NULL, 0);
    auto add = [&crc](const void* data, std::size_t size) { crc = crc32(crc, static_cast<const Bytef*>(data), static_cast<uInt>(size)); };
    std::uint8_t mode = static_cast<std::uint8_t>(mode_);
    add(&mode, 1);
    if (mode_ == VideoMode::text80x25) {
        add(textMemory(), 80 * 25 * 2);
        int cursor[4] = {cursor_.row, cursor_.column, cursor_.shown ? 1 : 0, cursor_.firstLine * 32 + cursor_.lastLine};
        add(cursor, sizeof cursor);
    } else {
        for (const auto& p : planes_) add(p.data(), p.size());
    }
    add(palette_.data(), palette_.size());
    for (const auto& c : dac_) {
        std::uint8_t rgb[3] = {c.r, c.g, c.b};
        add(rgb, 3);
    }
    int pointer[3] = {mousePointerShown() ? 1 : 0, mouseX_, mouseY_};
    add(pointer, sizeof pointer);
    return static_cast<std::uint32_t>(crc);
}

// ---- the picture ---------------------------------------------------------------------------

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

void Pc::render(std::vector<std::uint8_t>& rgb, int& width, int& height, bool blinkOn, bool cursorOn) {
    width = pixelWidth();
    height = pixelHeight();
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    std::array<std::array<std::uint8_t, 3>, 16> colours;
    for (int i = 0; i < 16; ++i) {
        Rgb6 c = shownColour(i);
        colours[static_cast<std::size_t>(i)] = {dacTo8(c.r), dacTo8(c.g), dacTo8(c.b)};
    }
    std::uint8_t* out = rgb.data();
    if (mode_ == VideoMode::text80x25) {
        const std::uint8_t* text = textMemory();
        const auto& font = font8x16();
        int pointerCell = -1;
        if (mousePointerShown()) pointerCell = (mouseY_ / 8) * 80 + mouseX_ / 8;
        for (int row = 0; row < 25; ++row) {
            for (int col = 0; col < 80; ++col) {
                int cell = row * 80 + col;
                std::uint8_t ch = text[cell * 2];
                std::uint8_t attr = text[cell * 2 + 1];
                if (cell == pointerCell) attr ^= 0x77;  // a mouse driver's text pointer
                int fg = attr & 15, bg = (attr >> 4) & 7;
                bool hideGlyph = (attr & 0x80) && !blinkOn;
                bool cursorHere = cursorOn && cursor_.shown && cursor_.row == row && cursor_.column == col &&
                                  cursor_.firstLine <= cursor_.lastLine;
                for (int y = 0; y < 16; ++y) {
                    std::uint8_t bits = hideGlyph ? 0 : font[static_cast<std::size_t>(ch) * 16 + static_cast<std::size_t>(y)];
                    if (cursorHere && y >= cursor_.firstLine && y <= cursor_.lastLine) bits = 0xFF;
                    // The ninth dot repeats the eighth for the line-drawing characters.
                    bool ninth = (ch >= 0xC0 && ch <= 0xDF && (bits & 1)) || (cursorHere && bits == 0xFF && y >= cursor_.firstLine && y <= cursor_.lastLine);
                    std::uint8_t* p = out + ((static_cast<std::size_t>(row) * 16 + static_cast<std::size_t>(y)) * 720 + static_cast<std::size_t>(col) * 9) * 3;
                    for (int x = 0; x < 9; ++x) {
                        bool on = x < 8 ? (bits >> (7 - x)) & 1 : ninth;
                        const auto& c = colours[static_cast<std::size_t>(on ? fg : bg)];
                        p[0] = c[0];
                        p[1] = c[1];
                        p[2] = c[2];
                        p += 3;
                    }
                }
            }
        }
        return;
    }
    if (mode_ == VideoMode::graphics320x200x256) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Rgb6 c = dac_[static_cast<std::size_t>(pixel(x, y))];
                *out++ = dacTo8(c.r);
                *out++ = dacTo8(c.g);
                *out++ = dacTo8(c.b);
            }
        return;
    }
    // Each plane byte spread into eight one-byte lanes, leftmost pixel in the lowest byte:
    // four lookups and shifts give the colour numbers of eight pixels at once.
    static const std::array<std::uint64_t, 256> spread = [] {
        std::array<std::uint64_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            for (int bit = 0; bit < 8; ++bit)
                if (b & (0x80 >> bit)) t[static_cast<std::size_t>(b)] |= 1ull << (8 * bit);
        return t;
    }();
    int bpl = bytesPerLine();
    const std::uint8_t *q0 = planes_[0].data(), *q1 = planes_[1].data(), *q2 = planes_[2].data(), *q3 = planes_[3].data();
    for (int y = 0; y < height; ++y) {
        const std::size_t base = static_cast<std::size_t>(y * bpl);
        for (int xb = 0; xb < bpl; ++xb) {
            std::size_t i = base + static_cast<std::size_t>(xb);
            std::uint64_t lanes = spread[q0[i]] | (spread[q1[i]] << 1) | (spread[q2[i]] << 2) | (spread[q3[i]] << 3);
            for (int px = 0; px < 8; ++px, lanes >>= 8) {
                const auto& rgb3 = colours[lanes & 15];
                out[0] = rgb3[0];
                out[1] = rgb3[1];
                out[2] = rgb3[2];
                out += 3;
            }
        }
    }
    if (mousePointerShown()) {
        // A small arrow, as a graphics-mode mouse driver draws it.
        for (int dy = 0; dy < 10; ++dy)
            for (int dx = 0; dx <= dy / 2 + 1 && dx < 6; ++dx) {
                int x = mouseX_ / (width == 320 ? 2 : 1) + dx, y = mouseY_ + dy;
                if (x >= width || y >= height) continue;
                std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
                p[0] = p[1] = p[2] = 255;
            }
    }
}

}  // namespace zarvoni
