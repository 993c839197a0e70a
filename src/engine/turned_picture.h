#pragma once
// A picture turned about its centre, for a copy that is always drawn at one
// angle (a tilted title letter): turned once where the picture is made, it is
// then copied straight, which costs a software renderer far less than turning
// it at every copy.
struct SDL_Surface;

namespace engine {

struct TurnedPicture {
    SDL_Surface* surface = nullptr;   // ARGB8888, straight alpha; nullptr if it could not be made
    int x = 0, y = 0;                 // where its top left corner lies from the old picture's
};

// `from` (ARGB8888, straight alpha) turned by `degrees`, clockwise as seen
// (y runs down), about its centre, into a picture that holds what it shows
// (the bounds of its pixels that are not transparent, turned). Each pixel is the
// bilinear mix of the four nearest source pixels in premultiplied colour, so
// the edges stay smooth and a letter's colour does not darken where it meets
// transparent pixels. `from` is kept, its pixels left premultiplied: it is
// the picture's draft, to be freed.
TurnedPicture turn_picture(SDL_Surface* from, double degrees);

}  // namespace engine
