/*
 * The pointer's type picks the matching SDL release function; unique_ptr calls none of them for a
 * null pointer.
 */
#include "engine/sdl_handles.h"

#include <SDL.h>

namespace engine {

void SdlDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
void SdlDeleter::operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
void SdlDeleter::operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
void SdlDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }

}  // namespace engine
