// The VGA's I/O ports, and the indexed registers behind them, by name: one set for the
// emulated card (platform/vga.cpp) and for the code that programs it (formats/).
#pragma once

#include <cstdint>

namespace zarvoni::vga_port {

inline constexpr std::uint16_t sequencerIndex = 0x3C4, sequencerData = 0x3C5;
inline constexpr std::uint16_t dacReadIndex = 0x3C7, dacWriteIndex = 0x3C8, dacData = 0x3C9;
inline constexpr std::uint16_t graphicsIndex = 0x3CE, graphicsData = 0x3CF;
// Input status 1 (the retrace bits) and the CRT controller, on colour and monochrome cards.
inline constexpr std::uint16_t statusColour = 0x3DA, statusMono = 0x3BA;
inline constexpr std::uint16_t crtcColour = 0x3D4, crtcMono = 0x3B4;

}  // namespace zarvoni::vga_port

namespace zarvoni::vga_register {

inline constexpr std::uint8_t mapMask = 2;  // sequencer: the planes a write reaches
inline constexpr std::uint8_t readMap = 4;  // graphics controller: the plane a read gives
inline constexpr std::uint8_t bitMask = 8;  // graphics controller: the bits a write changes

}  // namespace zarvoni::vga_register
