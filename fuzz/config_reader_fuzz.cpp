// Fuzz target for the configuration reader: any bytes as ZARVONI.CFG, read as start-up reads
// it. The file is loaded, refused with exit code 3, or found to end early; nothing else, and
// loaded spin limits are never below 20.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/configuration.h"
#include "graphics/number_text.h"
#include "graphics/screen.h"
#include "platform/errors.h"
#include "platform/headless_backend.h"
#include "platform/pc.h"

using namespace zarvoni;

namespace {

struct Machine {
    Machine() : pc(backend), scope(pc) {
        resetScreenState();
        char templ[] = "/tmp/zarvoni-cfg-fuzz-XXXXXX";
        if (!mkdtemp(templ)) std::abort();
        dir = std::string(templ) + "/";
        file = configurationFileName(dir);
    }
    ~Machine() {
        unlink(file.c_str());
        rmdir(dir.c_str());
    }
    HeadlessBackend backend;
    Pc pc;
    PcScope scope;
    std::string dir, file;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Machine m;
    // The number rule on its own, on the whole input.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    double v = roundHalfEven(textToNumber(text));
    if (v != v) std::abort();  // never NaN
    (void)textToInt16(text);
    (void)textToInt32(text);

    int fd = open(m.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        ssize_t w = write(fd, data + done, size - done);
        if (w <= 0) std::abort();
        done += static_cast<std::size_t>(w);
    }
    close(fd);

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
