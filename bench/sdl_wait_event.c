/* The yardstick for the window program's idle cost: a minimal SDL2 program that opens a
 * window of the same size with the same kind of renderer, shows one frame and then waits in
 * SDL_WaitEvent, presenting again only when the window asks to be redrawn. Esc or closing
 * the window ends it. */
#include <SDL.h>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("SDL_WaitEvent", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                                          SDL_WINDOW_RESIZABLE);
    if (!window) return 1;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return 1;
    int running = 1, dirty = 1;
    while (running) {
        if (dirty) {
            SDL_SetRenderDrawColor(renderer, 0, 0, 170, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            dirty = 0;
        }
        SDL_Event e;
        if (!SDL_WaitEvent(&e)) break;
        if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) running = 0;
        if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            dirty = 1;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
