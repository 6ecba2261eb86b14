/*
 * Asks the X server whether a window manager has announced itself, and answers true where that
 * cannot be asked: a build without X11, a window on another video driver, or a failed query.
 */
#include "apps/window/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace zarvoni {

bool windowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZARVONI_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // An EWMH window manager names its own window on the root window, as every desktop's does.
    Display* display = info.info.x11.display;
    // With True the name is only looked up, never created: no atom means no client has set such a
    // property.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                    &count, &after, &data) == Success &&
                 data && count == 1;
    if (data) XFree(data);
    return named;
#else
    (void)window;
    return true;
#endif
}

}  // namespace zarvoni
