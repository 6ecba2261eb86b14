// zarvoni in the browser: runs the program on the emulated PC with the web backend. The page
// (page.js) has placed the data files and the module itself in the program's directory, a
// working copy of the browser's persistent storage; at the end of the run the last text
// screen stays on the canvas, where DOS would have left it, and its text goes to the page. The
// run is recorded as the window records one (platform/recording.h), in the page's memory
// only: its test and a bug report take it from there, and any replay checks it.
#include <emscripten.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "apps/session/session.h"
#include "apps/web/web_backend.h"
#include "dos/host.h"
#include "platform/pc.h"
#include "platform/recording.h"
#include "startup/program.h"
#include "ui/texts.h"

using namespace zarvoni;

namespace {

// The module as the program file, in the directory page.js gives the program.
constexpr const char* kProgramPath = "/zarvoni/zarvoni.wasm";
// Outside the program's directory, which is kept in the browser's storage.
constexpr const char* kRecordingPath = "/session.txt";

WebBackend* pageBackend = nullptr;

// The bodies are the page's JavaScript, which clang-format would lay out as C++.
// clang-format off
EM_JS(void, web_save_disk, (), { Module.zarvoni.saveDisk(); });
EM_JS(void, web_finished, (int code, const char* screen), { Module.zarvoni.finished(code, UTF8ToString(screen)); });
// clang-format on

}  // namespace

// The page's audio output asks for the next samples here.
extern "C" EMSCRIPTEN_KEEPALIVE void zarvoni_render_audio(float* out, int count) {
    if (pageBackend) pageBackend->renderAudio(out, count);
    else
        for (int i = 0; i < count; ++i) out[i] = 0;
}

// A button of a gamepad pressed, by its number in the browser's standard layout (page.js
// polls the Gamepad API while a pad is connected).
extern "C" EMSCRIPTEN_KEEPALIVE void zarvoni_gamepad_button(int button) {
    if (pageBackend) pageBackend->gamepadButton(button);
}

// A button of the page's touch controls gives a key by KeyboardEvent.key's
// name for it: 1 when it gave one.
extern "C" EMSCRIPTEN_KEEPALIVE int zarvoni_page_key(const char* key) {
    return pageBackend && key && pageBackend->pageKey(key) ? 1 : 0;
}

namespace {

// The page gives the language as "--language CODE" (its switch, ?lang=); anything else is Greek.
Language languageOf(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--language")
            if (std::optional<Language> l = languageByCode(argv[i + 1])) return *l;
    return kDefaultLanguage;
}

}  // namespace

int main(int argc, char** argv) {
    // Emscripten starts a program with the umask 0777, which would create every file without
    // any permission (unreadable after a reload); a login shell's 022 is what files expect.
    // kept on purpose: NOT-BUGS.md, «The browser keeps ZARVONI.CFG in IndexedDB, one whole file at a time»
    umask(022);
    overrideRunningProgramPath(kProgramPath);
    setFileReplacedHook([] { web_save_disk(); });
    int code = 0;
    std::string screen;
    {
        WebBackend backend;
        pageBackend = &backend;
        Pc machine(backend, Adapter::vga);
        PcScope scope(machine);
        machine.installMouse(MouseDriver::present);
        chooseLanguage(languageOf(argc, argv));
        SessionRecorder recorder;
        SessionRecorder* recording = recorder.open(kRecordingPath).empty() ? &recorder : nullptr;
        if (recording) recorder.writeStart(recordingStartOf(machine, backend.timeOfDayAtStart_s(), backend.quanta()));
        beginSession(machine, recording, nullptr);
        try {
            code = runProgram();
        } catch (const QuitRequested&) {
            code = 0;
        }
        endSession(machine, recording, nullptr, code);
        backend.showLastPicture();
        screen = machine.textScreenUtf8();
        pageBackend = nullptr;
    }
    web_finished(code, screen.c_str());
    return code;
}
