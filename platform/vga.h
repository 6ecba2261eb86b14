// The VGA: four bit planes behind the A0000 window with their latches, map mask, bit mask
// and read map; the DAC and the palette registers; the video BIOS (interrupt 10h); the
// display status port; the text cursor. Text memory lies in the machine's RAM.
// The renderer, which turns all this into a picture, is in vga_render.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/memory.h"
#include "platform/registers.h"
#include "platform/vga_ports.h"

namespace zarvoni {

enum class VideoMode : std::uint8_t {
    text80x25 = 0x03,
    graphics320x200x16 = 0x0D,
    graphics640x480x16 = 0x12,
    graphics320x200x256 = 0x13,
};

// What kind of display adapter the emulated machine has; only a VGA runs the program, the
// others exist so that the adapter verdicts can be tried.
enum class Adapter : std::uint8_t { vga, ega, cga, hercules, mda };
// The Hercules card and the MDA: text at B000h, ports at 3B4h.
constexpr bool isMonochrome(Adapter a) { return a == Adapter::hercules || a == Adapter::mda; }

struct Rgb6 {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb6&) const = default;
};

// 6-bit DAC intensity to 8 bits, exactly: 0 → 0, 63 → 255.
constexpr std::uint8_t dacTo8(std::uint8_t c) { return static_cast<std::uint8_t>((c * 255 + 31) / 63); }

// The palette registers at power-on: colour number → EGA colour code (rgbRGB).
inline constexpr std::array<std::uint8_t, 16> kEgaPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                             0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// Where a graphics-mode or text-mode mouse pointer is drawn, if at all.
struct PointerView {
    bool shown = false;
    int x = 0, y = 0;  // driver virtual pixels
    bool operator==(const PointerView&) const = default;
};

// A rectangle of the shown picture, in its pixels.
struct PixelArea {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    // The smallest area holding both.
    PixelArea joined(const PixelArea& o) const;
    bool operator==(const PixelArea&) const = default;
};

class Vga {
public:
    static constexpr std::uint32_t kTextBase = 0xB8000;
    static constexpr std::uint32_t kMonoTextBase = 0xB0000;
    static constexpr std::uint32_t kGraphicsBase = 0xA0000;
    static constexpr std::size_t kPlaneSize = 0x10000;
    // The VGA's line rate: a horizontal retrace starts 31,469 times a second.
    static constexpr double kLineHz = 31'469.0;

    Vga(Memory& memory, Adapter adapter);
    Vga(const Vga&) = delete;
    Vga& operator=(const Vga&) = delete;

    Adapter adapter() const { return adapter_; }
    // The text page the adapter shows (B800h, or B000h on a monochrome adapter).
    std::uint8_t* textMemory() { return memory_.at(isMonochrome(adapter_) ? kMonoTextBase : kTextBase); }
    const std::uint8_t* textMemory() const { return const_cast<Vga*>(this)->textMemory(); }
    std::uint8_t* planes(int plane) { return planes_[static_cast<std::size_t>(plane)]; }

    // The A0000 window: a read loads the latches; a write obeys map mask and bit mask.
    std::uint8_t readWindow(std::uint32_t offset);
    void writeWindow(std::uint32_t offset, std::uint8_t value);

    // Its ports; 0xFF where it does not answer. The status port needs the time.
    std::uint8_t inPort(std::uint16_t port, double now_s);
    void outPort(std::uint16_t port, std::uint8_t value);
    // The display status port of this adapter (3DAh colour, 3BAh monochrome).
    bool isStatusPort(std::uint16_t port) const {
        return port == (isMonochrome(adapter_) ? vga_port::statusMono : vga_port::statusColour);
    }
    std::uint8_t mapMask() const { return mapMask_; }
    std::uint8_t bitMask() const { return bitMask_; }

    void int10(Regs& r);
    void setVideoMode(VideoMode mode);
    VideoMode videoMode() const { return mode_; }
    int pixelWidth() const;
    int pixelHeight() const;
    int bytesPerLine() const;
    int textColumns() const;
    int textRows() const;
    int cellHeight() const;
    const std::array<Rgb6, 256>& dac() const { return dac_; }
    const std::array<std::uint8_t, 16>& paletteRegisters() const { return palette_; }
    void setPaletteRegister(int index, std::uint8_t value);
    void setDac(int index, Rgb6 c);
    Rgb6 shownColour(int i) const { return dac_[palette_[static_cast<std::size_t>(i & 15)] & 0xFF]; }
    int pixel(int x, int y) const;

    struct Cursor {
        int row = 0, column = 0;
        bool shown = true;
        int firstLine = 13, lastLine = 14;
        bool operator==(const Cursor&) const = default;
    };
    Cursor& cursor() { return cursor_; }
    const Cursor& cursor() const { return cursor_; }

    // ROM fonts of code page 737: 8 × 16 and 8 × 8, one byte per scan line, top first.
    static const std::array<std::uint8_t, 256 * 16>& font8x16();
    static const std::array<std::uint8_t, 256 * 8>& font8x8();

    // The shown picture as 8-bit RGB, with the mouse pointer over it (vga_render.cpp).
    void render(std::vector<std::uint8_t>& rgb, int& width, int& height, bool blinkOn, bool cursorOn,
                PointerView pointer) const;
    // The same for one area of a picture of this mode's size (rgb holds all of it), widened
    // to whole text cells or whole plane bytes; the rest of rgb stays as it is.
    void renderArea(std::vector<std::uint8_t>& rgb, PixelArea area, bool blinkOn, bool cursorOn,
                    PointerView pointer) const;
    // Where a mouse pointer drawn at pointer covers the picture (empty: it draws none).
    PixelArea pointerArea(PointerView pointer) const;

    std::uint64_t generation() const { return generation_; }
    void markChanged() { ++generation_; }

private:
    void reset();
    std::uint8_t statusPort(double now_s) const;

    Memory& memory_;
    Adapter adapter_;
    std::array<std::uint8_t, 4> latches_{};
    std::uint8_t seqIndex_ = 0, gcIndex_ = 0;
    std::uint8_t mapMask_ = 0x0F, bitMask_ = 0xFF, readMap_ = 0;
    std::uint8_t dacReadIndex_ = 0, dacWriteIndex_ = 0, dacComponent_ = 0, dacReadComponent_ = 0;
    std::array<Rgb6, 256> dac_{};
    std::array<std::uint8_t, 16> palette_{};
    VideoMode mode_ = VideoMode::text80x25;
    Cursor cursor_{};
    std::uint64_t generation_ = 1;
    // Plane p starts 4 × p bytes past a 16-byte boundary. A sprite's five-byte plane rows cross
    // a 32-byte boundary (a store across one costs the processor a second pass) at a quarter of
    // the columns; with the planes staggered they do so in one plane at every column instead
    // of in all four at those, so no column costs more than another.
    static constexpr std::size_t kPlaneSlack = 32;
    std::array<std::vector<std::uint8_t>, 4> planeStorage_;
    std::array<std::uint8_t*, 4> planes_{};
};

}  // namespace zarvoni
