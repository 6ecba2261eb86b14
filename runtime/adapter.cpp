#include "runtime/adapter.h"

#include "platform/pc.h"

namespace zarvoni {

namespace {

constexpr std::uint32_t kCrtcPortAddress = 0x463;  // 0040:0063
constexpr std::uint32_t kTickByteAddress = 0x46C;  // 0040:006C

std::uint16_t statusPortAddress() { return static_cast<std::uint16_t>(pc().peekWord(kCrtcPortAddress) + 6); }

}  // namespace

std::int16_t isColorCrtc() { return (pc().peek(kCrtcPortAddress) == 0xD4) ? -1 : 0; }

std::int16_t hasVgaBios() {
    Regs r;
    r.ax = 0x1A00;
    pc().int10(r);
    return r.al() == 0x1A ? -1 : 0;
}

std::int16_t getEgaInfo() {
    Regs r;
    r.ax = 0x1200;
    r.bx = 0x0010;
    pc().int10(r);
    if (r.bl() <= 3) return static_cast<std::int16_t>(r.bh() + 1);
    return 0;
}

std::int16_t isHerculesCard() {
    Pc& m = pc();
    Regs r;
    r.ax = 0x1A00;
    m.int10(r);
    if (r.al() == 0x1A) {
        if (r.bl() != 1) return 0;
    } else {
        Regs e;
        e.ax = 0x1200;
        e.bx = 0x0010;
        m.int10(e);
        if (e.bl() != 0x10) return 0;
        if (m.peek(kCrtcPortAddress) == 0xD4) return 0;
    }
    // The Hercules card's vertical-sync bit moves; a plain monochrome adapter's stays.
    std::uint16_t status = statusPortAddress();
    std::uint8_t bit7 = m.inPort(status) & 0x80;
    for (int round = 0; round < 2; ++round) {
        std::uint8_t tick = m.peek(kTickByteAddress);
        while (m.peek(kTickByteAddress) == tick)
            if ((m.inPort(status) & 0x80) != bit7) return -1;
    }
    return 0;
}

void waitSeconds(std::int16_t n) {
    if (n <= 0) return;
    Pc& m = pc();
    for (int unit = 0; unit < n; ++unit)
        for (int t = 0; t < 18; ++t) {
            std::uint8_t before = m.peek(kTickByteAddress);
            while (m.peek(kTickByteAddress) == before) {}
        }
}

void waitRetraces(std::int16_t n) {
    if (n <= 0) return;
    Pc& m = pc();
    std::uint16_t status = statusPortAddress();
    // kept on purpose: NOT-BUGS.md, «`waitRetraces` n waits n + 1 groups»
    for (int group = 0; group <= n; ++group)
        for (int k = 0; k < 25; ++k) {
            while (m.inPort(status) & 1) {}
            while (!(m.inPort(status) & 1)) {}
        }
}

}  // namespace zarvoni
