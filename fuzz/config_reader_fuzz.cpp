// Fuzz target for the configuration reader: any bytes as ZARVONI.CFG, read as start-up reads
// it. The file is loaded, refused with exit code 3, or found to end early; nothing else, and
// loaded spin limits are never below 20.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/configuration.h"
#include "fuzz/fuzz_machine.h"
#include "platform/errors.h"
#include "runtime/number_text.h"
#include "runtime/screen.h"

using namespace zarvoni;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::FuzzMachine m("cfg", "ZARVONI.CFG");
    // The number rule on its own, on the whole input.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double v = roundHalfEven(textToNumber(text));
    if (v != v) std::abort();  // never NaN
    (void)textToInt16(text);
    (void)textToInt32(text);

    m.writeFile(data, size);

    locateCursor(1, 1);
    Settings values;
    try {
        loadConfiguration(values, m.dir);
        if (values.lowerSpinLimit < kLeastSpinLimit || values.upperSpinLimit < kLeastSpinLimit) std::abort();
    } catch (const ProgramExit& e) {
        if (e.code != 3) std::abort();
    } catch (const RuntimeError& e) {
        if (e.code() != errorCode::inputPastEnd) std::abort();
    }
    return 0;
}
