// Fuzz target for the headless driver's key scripts: any bytes as a script, checked whole as
// the driver checks it, then run step by step against the emulated PC's keyboard. It is
// refused with one short "script line N: why", or every step is one the machine can take.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless_backend.h"
#include "platform/pc.h"

using namespace zarvoni;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A backend of its own each time: a script's steps are its state.
    HeadlessBackend backend;
    Pc pc(backend);
    PcScope scope(pc);
    const std::string why = backend.loadScript(text);
    if (!why.empty()) {
        if (why.rfind("script line ", 0) != 0 || why.size() > 200) std::abort();
        return 0;
    }
    // A screenshot step would write where it names: such a script is only checked.
    if (text.find("shot") != std::string::npos) return 0;
    // The program's polls, until the script is spent or only waits for time are left: the
    // keys go into the machine's buffer and are taken again.
    for (int polls = 0; polls < 2000 && !backend.scriptDone(); ++polls) {
        pc.idle(IdleKind::keyPoll);
        std::uint8_t ascii = 0, scan = 0;
        while (pc.takeKey(ascii, scan)) {}
    }
    return 0;
}
