// libFuzzer target for loadGifImage. An input is eight bytes of arguments followed by the
// file: screen mode, palette timing, the two offsets and the two scales.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/gif_decoder.h"
#include "fuzz/fuzz_machine.h"
#include "platform/errors.h"

using namespace zarvoni;

namespace {

// A few scales the program and the tests use, and any other 16-bit value.
std::int16_t scaleFrom(std::uint8_t selector, std::uint8_t value) {
    switch (selector % 8) {
        case 0: return -1;
        case 1: return 256;
        case 2: return 512;
        case 3: return 128;
        case 4: return static_cast<std::int16_t>(value);
        default: return static_cast<std::int16_t>((selector << 8) | value);
    }
}

VideoMode videoModeFor(int gifMode) {
    switch (gifMode) {
        case 0: return VideoMode::graphics320x200x256;
        case 3: return VideoMode::graphics320x200x16;
        default: return VideoMode::graphics640x480x16;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    static fuzzing::FuzzMachine m("gif", "FUZZ.GIF");
    const int mode = data[0] % 6 == 5 ? 7 : data[0] % 6;
    const int timing = data[1] % 3;
    const auto xOffset = static_cast<std::int16_t>(static_cast<std::int8_t>(data[2]) * 3);
    const auto yOffset = static_cast<std::int16_t>(static_cast<std::int8_t>(data[3]) * 3);
    std::int16_t xScale = scaleFrom(data[4], data[5]);
    std::int16_t yScale = scaleFrom(data[6], data[7]);

    m.writeFile(data + 8, size - 8);

    m.pc.setVideoMode(videoModeFor(mode));
    std::string name = m.file;
    GifResult r = GifResult::drawn;
    try {
        r = loadGifImage(name, static_cast<std::int16_t>(mode), static_cast<std::int16_t>(timing), xOffset, yOffset,
                         xScale, yScale);
    } catch (const RuntimeError&) {
        std::abort();  // the file is there and readable: no system error may come
    }
    switch (r) {
        case GifResult::drawn:
        case GifResult::notAccepted:
        case GifResult::outOfRange:
        case GifResult::badCode: break;
        default: std::abort();
    }
    // The row writers leave the VGA as they found it.
    if (m.pc.mapMask() != 0x0F || m.pc.bitMask() != 0xFF) std::abort();
    return 0;
}
