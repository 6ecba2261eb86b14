// What the toolkit's tests share: a PC in colour text mode with a busy screen under the
// windows, and a copy of text memory to compare with.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "runtime/screen.h"
#include "tests/support/headless_pc.h"

namespace zarvoni::testing {

inline std::vector<std::uint8_t> textMemorySnapshot() {
    const std::uint8_t* t = pc().textMemory();
    return {t, t + 4000};
}

// Every cell a different character and colour, so that a misplaced restore shows.
inline void fillBusyScreen() {
    std::uint8_t* t = pc().textMemory();
    std::uint32_t x = 12345;
    for (int i = 0; i < 4000; i += 2) {
        x = x * 1103515245u + 12345u;
        t[i] = static_cast<std::uint8_t>(33 + (x >> 16) % 200);
        t[i + 1] = static_cast<std::uint8_t>((x >> 8) & 0x7F);
    }
    pc().markVideoChanged();
}

// The characters of row r from column c, n cells, as code page 737 bytes.
inline std::string cells(int row, int column, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += static_cast<char>(readTextCell(row, column + k, 0));
    return s;
}

inline int attributeOf(int row, int column) { return readTextCell(row, column, 1); }

// Schedules f to run inside the program once it has taken the keys scripted before and
// waits for more.
inline void whenIdle(HeadlessBackend& backend, std::function<void()> f) {
    backend.wait(0.01);
    backend.waitForIdle();
    backend.call(std::move(f));
}

class UiTest : public PcTest {};

}  // namespace zarvoni::testing
