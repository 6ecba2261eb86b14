// zarvoni: the game in a window. Runs the program on the emulated PC with the SDL window,
// keyboard, mouse and speaker; at the end writes the last text screen (UTF-8) to standard
// output, where DOS would have left it on the screen, and exits with the program's code.
#include <cstdio>
#include <memory>
#include <string>

#include "apps/window/window_backend.h"
#include "platform/pc.h"
#include "runtime/screen.h"
#include "startup/program.h"

using namespace zarvoni;

int main() {
    std::unique_ptr<WindowBackend> backend;
    try {
        backend = std::make_unique<WindowBackend>();
    } catch (const WindowUnavailable& e) {
        std::fprintf(stderr, "zarvoni: cannot open the window: %s\n", e.what());
        return 1;
    }
    Pc machine(*backend, Adapter::vga);
    PcScope scope(machine);
    machine.installMouse(MouseDriver::present);
    int code = 0;
    try {
        code = runProgram();
    } catch (const QuitRequested&) {
        code = 0;  // closed or interrupted where nothing else turned it into the normal exit
    }
    std::string screen = machine.textScreenUtf8();
    std::fwrite(screen.data(), 1, screen.size(), stdout);
    std::fflush(stdout);
    return code;
}
