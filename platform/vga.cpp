#include "platform/vga.h"

#include <algorithm>
#include <cmath>

namespace zarvoni {

namespace {

// The EGA's 64 colours, rgbRGB: high bits give 2/3 of full intensity, low bits 1/3.
Rgb6 egaColour(int v) {
    auto comp = [v](int hi, int lo) { return static_cast<std::uint8_t>(((v >> hi) & 1) * 42 + ((v >> lo) & 1) * 21); };
    return {comp(2, 5), comp(1, 4), comp(0, 3)};
}

}  // namespace

Vga::Vga(Memory& memory, Adapter adapter) : memory_(memory), adapter_(adapter) {
    for (std::size_t p = 0; p < 4; ++p) {
        planeStorage_[p].assign(kPlaneSize + kPlaneSlack, 0);
        const auto at = reinterpret_cast<std::uintptr_t>(planeStorage_[p].data());
        planes_[p] = planeStorage_[p].data() + ((16 - (at & 15)) & 15) + 4 * p;
    }
    memory_.setWord(bios::crtcPort, isMonochrome(adapter) ? vga_port::crtcMono : vga_port::crtcColour);
    setVideoMode(VideoMode::text80x25);
}

// ---- the A0000 window ------------------------------------------------------------------------

std::uint8_t Vga::readWindow(std::uint32_t offset) {
    if (mode_ == VideoMode::graphics320x200x256) {
        return planes_[offset & 3][(offset >> 2) & 0xFFFF];
    }
    for (int p = 0; p < 4; ++p) latches_[static_cast<std::size_t>(p)] = planes_[static_cast<std::size_t>(p)][offset];
    return latches_[readMap_ & 3];
}

void Vga::writeWindow(std::uint32_t offset, std::uint8_t value) {
    ++generation_;
    if (mode_ == VideoMode::graphics320x200x256) {
        planes_[offset & 3][(offset >> 2) & 0xFFFF] = value;
        return;
    }
    // Write mode 0 without set/reset or rotation: the bit mask picks bits from the CPU byte,
    // the rest come from the latches.
    for (int p = 0; p < 4; ++p) {
        if (!(mapMask_ & (1 << p))) continue;
        std::uint8_t* plane = planes_[static_cast<std::size_t>(p)];
        plane[offset] =
            static_cast<std::uint8_t>((value & bitMask_) | (latches_[static_cast<std::size_t>(p)] & ~bitMask_));
    }
}

int Vga::pixel(int x, int y) const {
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

std::uint8_t Vga::statusPort(double t) const {
    double line = t * kLineHz;
    double linePhase = line - std::floor(line);
    // 525 lines a frame at 60 Hz in 640 × 480, 449 at 70 Hz otherwise; the last few are the
    // vertical retrace.
    double linesPerFrame = mode_ == VideoMode::graphics640x480x16 ? 525.0 : 449.0;
    double frameLine = std::fmod(line, linesPerFrame);
    bool vertical = frameLine >= linesPerFrame - 45;
    std::uint8_t v = 0;
    // Bit 0 follows the horizontal retrace alone, so every line gives one retrace start.
    // kept on purpose: NOT-BUGS.md, «The status port's bit 0 is the horizontal retrace alone»
    if (linePhase >= 0.8) v |= 0x01;
    if (vertical) v |= 0x08;
    if (adapter_ == Adapter::hercules) {
        // The Hercules card's vertical-sync bit, at its 50 Hz frame rate.
        double f = t * 50.0;
        if (f - std::floor(f) < 0.1) v |= 0x80;
    }
    if (isMonochrome(adapter_)) v &= 0x81;
    return v;
}

std::uint8_t Vga::inPort(std::uint16_t port, double now_s) {
    using namespace vga_port;
    namespace reg = vga_register;
    switch (port) {
        case statusColour:
        case statusMono:
            if (!isStatusPort(port)) return 0xFF;  // no adapter answers there
            return statusPort(now_s);
        case sequencerData: return seqIndex_ == reg::mapMask ? mapMask_ : 0;
        case graphicsData: return gcIndex_ == reg::bitMask ? bitMask_ : gcIndex_ == reg::readMap ? readMap_ : 0;
        case dacData: {
            Rgb6& c = dac_[dacReadIndex_];
            std::uint8_t v = dacReadComponent_ == 0 ? c.r : dacReadComponent_ == 1 ? c.g : c.b;
            if (++dacReadComponent_ == 3) {
                dacReadComponent_ = 0;
                ++dacReadIndex_;
            }
            return v;
        }
        default: return 0xFF;
    }
}

void Vga::outPort(std::uint16_t port, std::uint8_t value) {
    using namespace vga_port;
    namespace reg = vga_register;
    switch (port) {
        case sequencerIndex: seqIndex_ = value; break;
        case sequencerData:
            if (seqIndex_ == reg::mapMask) mapMask_ = value & 0x0F;
            break;
        case graphicsIndex: gcIndex_ = value; break;
        case graphicsData:
            if (gcIndex_ == reg::bitMask) bitMask_ = value;
            else if (gcIndex_ == reg::readMap) readMap_ = value & 3;
            break;
        case dacReadIndex:
            dacReadIndex_ = value;
            dacReadComponent_ = 0;
            break;
        case dacWriteIndex:
            dacWriteIndex_ = value;
            dacComponent_ = 0;
            break;
        case dacData: {
            Rgb6& c = dac_[dacWriteIndex_];
            std::uint8_t v = value & 0x3F;
            if (dacComponent_ == 0) c.r = v;
            else if (dacComponent_ == 1) c.g = v;
            else c.b = v;
            if (++dacComponent_ == 3) {
                dacComponent_ = 0;
                ++dacWriteIndex_;
            }
            ++generation_;
            break;
        }
        default: break;
    }
}

// ---- video BIOS ----------------------------------------------------------------------------

void Vga::reset() {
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

void Vga::setVideoMode(VideoMode mode) {
    mode_ = mode;
    memory_[bios::videoMode] = static_cast<std::uint8_t>(mode);
    reset();
    for (std::uint8_t* p : planes_) std::fill(p, p + kPlaneSize, 0);
    std::uint8_t* text = textMemory();
    for (int i = 0; i < 0x4000; i += 2) {
        text[i] = 0x20;
        text[i + 1] = 0x07;
    }
    cursor_ = Cursor{};
    ++generation_;
}

int Vga::pixelWidth() const {
    switch (mode_) {
        case VideoMode::graphics640x480x16: return 640;
        case VideoMode::text80x25: return 720;
        default: return 320;
    }
}
int Vga::pixelHeight() const {
    switch (mode_) {
        case VideoMode::graphics640x480x16: return 480;
        case VideoMode::text80x25: return 400;
        default: return 200;
    }
}
int Vga::bytesPerLine() const {
    return mode_ == VideoMode::graphics640x480x16 ? 80 : mode_ == VideoMode::graphics320x200x16 ? 40 : 320;
}
int Vga::textColumns() const {
    return mode_ == VideoMode::text80x25 || mode_ == VideoMode::graphics640x480x16 ? 80 : 40;
}
int Vga::textRows() const { return mode_ == VideoMode::graphics640x480x16 ? 30 : 25; }
int Vga::cellHeight() const { return mode_ == VideoMode::text80x25 || mode_ == VideoMode::graphics640x480x16 ? 16 : 8; }

void Vga::setPaletteRegister(int index, std::uint8_t value) {
    palette_[static_cast<std::size_t>(index & 15)] = value & 0x3F;
    ++generation_;
}

void Vga::setDac(int index, Rgb6 c) {
    dac_[static_cast<std::size_t>(index & 255)] = {
        static_cast<std::uint8_t>(c.r & 63), static_cast<std::uint8_t>(c.g & 63), static_cast<std::uint8_t>(c.b & 63)};
    ++generation_;
}

void Vga::int10(Regs& r) {
    switch (r.ah()) {
        case 0x00: setVideoMode(static_cast<VideoMode>(r.al() & 0x7F)); break;
        case 0x0F:
            r.ax = static_cast<std::uint16_t>((textColumns() << 8) | static_cast<int>(mode_));
            r.bx &= 0x00FF;
            break;
        case 0x10:
            // Only BL 0 to 15 name palette registers; the attribute controller's other
            // registers are not emulated, so a higher number changes nothing.
            // kept on purpose: NOT-BUGS.md, «The palette call knows registers 0 to 15 only»
            if (r.al() == 0x00 && r.bl() < 16 && adapter_ != Adapter::cga && !isMonochrome(adapter_))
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

}  // namespace zarvoni
