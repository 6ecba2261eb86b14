// Fuzz target for the icon loader: any bytes as an icon file, drawn anywhere on (or off) the
// 320 × 200 screen. The first four bytes give the position, the rest is the file.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/icon_loader.h"
#include "graphics/screen.h"
#include "platform/headless_backend.h"
#include "platform/pc.h"

using namespace zarvoni;

namespace {

struct Machine {
    Machine() : pc(backend), scope(pc) {
        resetScreenState();
        setScreenMode(ScreenMode::graphics320x200);
        char templ[] = "/tmp/zarvoni-icon-fuzz-XXXXXX";
        if (!mkdtemp(templ)) std::abort();
        dir = templ;
        file = dir + "/FUZZ.ICO";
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
    std::int16_t x = 0, y = 0;
    if (size >= 4) {
        x = static_cast<std::int16_t>(data[0] | (data[1] << 8));
        y = static_cast<std::int16_t>(data[2] | (data[3] << 8));
        data += 4;
        size -= 4;
    }
    int fd = open(m.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < size;) {
        ssize_t w = write(fd, data + done, size - done);
        if (w <= 0) std::abort();
        done += static_cast<std::size_t>(w);
    }
    close(fd);
    std::int16_t status = 99;
    loadIconImage(m.file, x, y, status);
    // Drawn exactly when the file had the icon size; never anything but these statuses.
    if ((status == 0) != (size == static_cast<std::size_t>(kIconFileSize))) std::abort();
    if (status != 0 && status != -1) std::abort();
    return 0;
}
