// The start-up baseline: the least a program on SDL does to show a first
// frame, as `ludo --headless` shows its own (video initialised, a software
// renderer on a 1080x1920 picture, one text drawn). scripts/bench starts it
// beside the game, run for run, and compares the two start-up times.
//
// With LUDO_FIRST_FRAME_MARK set it writes the monotonic clock at the moment
// its frame has been drawn, in the game's own form:
//   first_frame_monotonic_ns N
#include <SDL.h>
#include <SDL_ttf.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef LUDO_ASSET_DIR
#define LUDO_ASSET_DIR "assets"
#endif

int main() {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "bare_start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    TTF_Font* font = TTF_OpenFont((std::string(LUDO_ASSET_DIR) + "/DejaVuSans.ttf").c_str(), 48);
    if (!renderer || !font) {
        std::fprintf(stderr, "bare_start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_SetRenderDrawColor(renderer, 14, 22, 64, 255);
    SDL_RenderClear(renderer);
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, "Ludo", SDL_Color{255, 255, 255, 255});
    SDL_Texture* texture = text ? SDL_CreateTextureFromSurface(renderer, text) : nullptr;
    if (texture) {
        const SDL_Rect at{(1080 - text->w) / 2, (1920 - text->h) / 2, text->w, text->h};
        SDL_RenderCopy(renderer, texture, nullptr, &at);
    }
    SDL_RenderPresent(renderer);
    if (const char* mark = std::getenv("LUDO_FIRST_FRAME_MARK"); mark && *mark) {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::fprintf(stderr, "first_frame_monotonic_ns %lld\n", static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec);
    }
    if (texture) SDL_DestroyTexture(texture);
    if (text) SDL_FreeSurface(text);
    TTF_CloseFont(font);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
