#include "startup/startup.h"
#include "runtime/colours.h"
#include "ui/texts.h"
#include "ui/title_bar.h"

#include "config/configuration.h"
#include "config/settings.h"
#include "dos/host.h"
#include "integrity/data_check.h"
#include "integrity/self_check.h"
#include "machine/machine_state.h"
#include "machine/random.h"
#include "machine/reels.h"
#include "platform/errors.h"
#include "platform/run_state.h"
#include "runtime/adapter.h"
#include "runtime/screen.h"
#include "startup/events.h"
#include "startup/main_menu.h"
#include "startup/startup_pictures.h"
#include "ui/gen.h"

namespace zarvoni {

StartupState& startupState() { return runState<StartupState>(); }

namespace {

const char* adapterName() {
    std::int16_t colour = isColorCrtc();
    std::int16_t vga = hasVgaBios();
    std::int16_t ega = getEgaInfo();
    if (vga) return "VGA";
    if (ega) return "EGA";
    if (colour) return "CGA";
    return isHerculesCard() ? "Hercules" : "MDA";
}

}  // namespace

void runStartup() {
    StartupState& state = startupState();
    seedRandomFromTimeOfDay();
    // F1, F2 and the timer; the error trap is runProgram's.
    bindProgramEvents();

    setTextColors(colour::lightGreen);
    printText("Zarvoni V5.0", false);
    printText(bannerCredit(), true);
    setTextColors(colour::lightGrey);

    checkProgramFile();

    // A sound switch pressed before this point does not count: every run starts with sound.
    MachineState& machine = machineState();
    machine.winningPair = 2;
    machine.lampPos = 4;
    machine.soundOn = 1;

    std::string name = adapterName();
    printText("", true);
    setTextColors(colour::yellow);
    printText(text(Text::adapterIs), false);
    printText(name, false);
    if (name != "VGA") {
        printText(text(Text::adapterUnsuitable), true);
        printText(text(Text::adapterLaterVersions), true);
        setTextColors(colour::lightGrey);
        throw ProgramExit{0};
    }
    printText(text(Text::adapterSuitable), true);
    printText("", true);
    setTextColors(colour::lightGrey);

    state.programDirectory = getProgramDirectory();
    loadConfiguration(settings(), state.programDirectory);
    checkDataFiles();

    // The start-up log, kept for the end of the run.
    state.startupCursorRow = cursorRow();
    saveTextRect({1, 1, 25, 80}, state.startupScreen);

    buildDesktopImage();
    loadSpriteStore();
    showTitlePicture();
    // Back to the text screen (the switch clears it) and the start-up log on it again.
    setScreenMode(ScreenMode::text80x25);
    restoreTextRect(1, 1, state.startupScreen);
    playOpeningCurtain();

    fillReelTables();
    runMainMenu(MainMenuEntry::fullDrawing);
}

}  // namespace zarvoni
