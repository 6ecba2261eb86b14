// Fuzz target for the icon loader: any bytes as an icon file, drawn anywhere on (or off) the
// 320 × 200 screen. The first four bytes give the position, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/icon_loader.h"
#include "fuzz/fuzz_machine.h"
#include "runtime/screen.h"

using namespace zarvoni;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::FuzzMachine m("icon", "FUZZ.ICO");
    static const bool onGraphicsScreen = (setScreenMode(ScreenMode::graphics320x200), true);
    (void)onGraphicsScreen;
    std::int16_t x = 0, y = 0;
    if (size >= 4) {
        x = static_cast<std::int16_t>(data[0] | (data[1] << 8));
        y = static_cast<std::int16_t>(data[2] | (data[3] << 8));
        data += 4;
        size -= 4;
    }
    m.writeFile(data, size);
    std::int16_t status = 99;
    loadIconImage(m.file, x, y, status);
    // Drawn exactly when the file had the icon size; never anything but these statuses.
    if ((status == 0) != (size == static_cast<std::size_t>(kIconFileSize))) std::abort();
    if (status != 0 && status != -1) std::abort();
    return 0;
}
