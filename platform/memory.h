// The machine's first megabyte: RAM with the interrupt vectors, the BIOS data area and the
// text pages. The VGA's window (A0000-AFFFF) and the tick count are the bus's business
// (Pc::peek, Pc::poke); this is the plain store behind them.
#pragma once

#include <cstdint>
#include <vector>

namespace zarvoni {

// Addresses in the BIOS data area (segment 40h) and beside it.
namespace bios {
inline constexpr std::uint32_t videoMode = 0x449;   // 0040:0049
inline constexpr std::uint32_t crtcPort = 0x463;    // 0040:0063, 3D4h colour, 3B4h monochrome
inline constexpr std::uint32_t tickCount = 0x46C;   // 0040:006C, four bytes
inline constexpr std::uint32_t mouseVector = 0xCC;  // 0000:00CC, interrupt 33h
}  // namespace bios

class Memory {
public:
    static constexpr std::uint32_t kSize = 0x100000;
    Memory() : ram_(kSize, 0) {}

    std::uint8_t& operator[](std::uint32_t linear) { return ram_[linear & (kSize - 1)]; }
    std::uint8_t operator[](std::uint32_t linear) const { return ram_[linear & (kSize - 1)]; }
    void setWord(std::uint32_t linear, std::uint16_t v) {
        (*this)[linear] = static_cast<std::uint8_t>(v & 0xFF);
        (*this)[linear + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    std::uint8_t* at(std::uint32_t linear) { return &ram_[linear & (kSize - 1)]; }

private:
    std::vector<std::uint8_t> ram_;
};

}  // namespace zarvoni
