// The window's icon in the task bar: the red seven of the game's own icon art.
#pragma once

struct SDL_Window;

namespace zarvoni {

void showWindowIcon(SDL_Window* window);

}  // namespace zarvoni
