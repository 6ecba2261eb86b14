// A fresh emulated PC with the headless backend for one test: virtual clock, scripted keys,
// tone log. The program's code reaches it through pc() while the fixture lives.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/headless_backend.h"
#include "platform/pc.h"
#include "runtime/screen.h"

namespace zarvoni::testing {

class HeadlessPc {
public:
    explicit HeadlessPc(Adapter adapter = Adapter::vga, HeadlessBackend::Options options = quickOptions())
        : backend(options), machine(backend, adapter), scope(machine) {}
    // Tests give up quickly on a program that waits for keys nobody types.
    static HeadlessBackend::Options quickOptions() {
        HeadlessBackend::Options o;
        o.idleLimit_s = 30;
        return o;
    }
    // The text of row r (1-based), 80 code page 737 bytes.
    std::string textRow(int row) const;
    std::string textRowUtf8(int row) const;
    std::uint8_t attributeAt(int row, int column) const;

    HeadlessBackend backend;
    Pc machine;
    PcScope scope;
};

// Fixture base for tests that need a PC.
class PcTest : public ::testing::Test {
protected:
    HeadlessPc hpc;
    HeadlessBackend& backend = hpc.backend;
    Pc& machine = hpc.machine;
};

// Paths of the source tree and of the built program with its data files.
inline std::string sourceDir() { return ZARVONI_SOURCE_DIR; }
inline std::string binDir() { return ZARVONI_BIN_DIR; }

}  // namespace zarvoni::testing
