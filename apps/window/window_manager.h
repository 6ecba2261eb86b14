// Whether a window manager runs that carries out the desktop's requests of a window (full
// screen above all). Without one (a bare X server, a kiosk) a full-screen request changes
// nothing on the screen, though SDL counts the window as full screen.
#pragma once

struct SDL_Window;

namespace zarvoni {

// True unless the display is known to run without a window manager.
bool windowManagerRuns(SDL_Window* window);

}  // namespace zarvoni
