// zarvoni: the game in a window. Runs the program on the emulated PC with the SDL window,
// keyboard, mouse and speaker; at the end writes the last text screen (UTF-8) to standard
// output, where DOS would have left it on the screen, and exits with the program's code.
// A bad command line ends the run with exit code 2 before the window opens.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "apps/window/command_line.h"
#include "apps/window/window_backend.h"
#include "platform/pc.h"
#include "runtime/screen.h"
#include "startup/program.h"

using namespace zarvoni;

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    CommandLineResult command = parseCommandLine(args);
    if (!command.error.empty()) {
        std::fprintf(stderr, "%s\n", command.error.c_str());
        return kBadCommandLineExitCode;
    }
    if (command.options.showHelp || command.options.showVersion) {
        std::string text = command.options.showHelp ? usageText() : versionText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    WindowSettings settings;
    const CommandLine& options = command.options;
    if (options.fullScreen) settings.fullScreen = *options.fullScreen;
    if (options.scale) {
        settings.width = *options.scale * 640;
        settings.height = *options.scale * 480;
    }
    if (options.volume_percent) settings.volume_percent = *options.volume_percent;
    std::unique_ptr<WindowBackend> backend;
    try {
        backend = std::make_unique<WindowBackend>(settings);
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
