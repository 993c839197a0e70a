/*
 * Opens a library through SDL on the first lookup and finds functions by name; a failed open is
 * logged once and not retried.
 */
#include "engine/shared_library.h"

#include <SDL.h>

#include "engine/log.h"

namespace engine {

void* SharedLibrary::function(const char* name) {
    std::call_once(opened_, [this] {
        handle_ = SDL_LoadObject(file_);
        if (!handle_) log("The library ", file_, " could not be opened: ", SDL_GetError());
    });
    if (!handle_) return nullptr;
    void* f = SDL_LoadFunction(handle_, name);
    if (!f) log("The library ", file_, " has no function ", name);
    return f;
}

}  // namespace engine
