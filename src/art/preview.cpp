// art_preview [folder]: writes every picture as PNG and every sound as WAV into
// the folder, plus contact sheets that show the pictures on the game's own
// ground (white glyphs cannot be judged on a white page), and prints how long
// the generation takes.
#include "art/art.h"

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// The steady clock can't be set back, so a change of the system time during a run can't spoil the
// figure or make it negative.
double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Writes a 44-byte header and then the samples as 16-bit mono PCM. The RIFF size counts what
// follows its own field: 36 header bytes plus the data, so half a second (22050 samples, 44100
// bytes) gives 44136. The integers go out in the machine's own byte order, which is the order WAV
// wants on a little-endian host.
void write_wav(const std::string& path, const art::Sound& s) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    std::uint32_t bytes = std::uint32_t(s.samples.size() * 2);
    f.write("RIFF", 4), u32(36 + bytes), f.write("WAVEfmt ", 8), u32(16), u16(1), u16(1);
    // The byte rate is the sample rate times the two bytes of a mono frame: 44100 gives 88200. The
    // commas keep the writes in order, which the header depends on.
    u32(std::uint32_t(s.rate)), u32(std::uint32_t(s.rate * 2)), u16(2), u16(16), f.write("data", 4), u32(bytes);
    f.write(reinterpret_cast<const char*>(s.samples.data()), bytes);
}

// The caller owns the surface; main hands each one to a SurfacePtr at once. SDL_FillRect wants a
// pixel already in the surface's format, and with ARGB8888 a 0xAARRGGBB constant is just that.
SDL_Surface* sheet(int w, int h, std::uint32_t argb) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(s, nullptr, argb);
    return s;
}

// A null source draws nothing, so a name that the map lacks leaves a gap in the sheet instead of
// stopping the run. A width or height of 0 stands for the source's own.
void put(SDL_Surface* src, SDL_Surface* dst, int x, int y, int w = 0, int h = 0) {
    if (!src) return;
    SDL_Rect r{x, y, w ? w : src->w, h ? h : src->h};
    SDL_BlitScaled(src, nullptr, dst, &r);
}

}  // namespace

// The sheets are composed on surfaces in memory, so no window or SDL_Init is needed for them.
int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "art_preview";
    std::filesystem::create_directories(dir);

    auto t0 = std::chrono::steady_clock::now();
    std::vector<art::Image> images = art::make_images();
    double first_images = ms_since(t0);
    t0 = std::chrono::steady_clock::now();
    std::vector<art::Sound> sounds = art::make_sounds();
    double first_sounds = ms_since(t0);
    // Starts far above a real run time, so the first pass of the loop replaces it.
    double best = 1e9, best_s = 1e9;
    for (int i = 0; i < 5; ++i) {
        t0 = std::chrono::steady_clock::now();
        // Held in a variable so that the images are freed only after the clock is read. The sounds
        // below are a temporary, so freeing them counts towards their time.
        auto again = art::make_images();
        best = std::min(best, ms_since(t0));
        t0 = std::chrono::steady_clock::now();
        art::make_sounds();
        best_s = std::min(best_s, ms_since(t0));
    }
    std::printf("images: %zu in %.1f ms (first run), %.1f ms (best of 5)\n", images.size(), first_images, best);
    std::printf("sounds: %zu in %.1f ms (first run), %.1f ms (best of 5)\n", sounds.size(), first_sounds, best_s);

    // Borrowed pointers: `images` owns the surfaces and must stay alive and unchanged while the
    // sheets are drawn. Looking up an unknown name with [] adds a null entry, which put() skips.
    std::map<std::string, SDL_Surface*> by_name;
    for (const auto& im : images) {
        by_name[im.name] = im.surface.get();
        if (IMG_SavePNG(im.surface.get(), (dir + "/" + im.name + ".png").c_str()) != 0)
            std::fprintf(stderr, "cannot write %s: %s\n", im.name.c_str(), SDL_GetError());
    }
    // Must follow the order in which make_sounds() returns the effects, since they carry no name
    // here. The bound of 5 in the loop keeps the index inside this array.
    const char* sound_names[] = {"dice", "step", "capture", "home", "match_over"};
    for (std::size_t i = 0; i < sounds.size() && i < 5; ++i) write_wav(dir + "/sound_" + sound_names[i] + ".wav", sounds[i]);

    // Glyphs and pictures on the night blue, seven to a row.
    const engine::SurfacePtr icons_sheet{sheet(7 * 144 + 16, 5 * 144 + 16, 0xFF1B2A6B)};
    SDL_Surface* icons = icons_sheet.get();
    int k = 0;
    for (const auto& im : images)
        if (im.name.rfind("icon_", 0) == 0 || im.surface->w == 128) {
            // A cell is 144 pixels: a 128-pixel picture and a gap of 16. k counts only the
            // pictures that pass the test, so the grid has no holes: k = 9 lands in column 2, row
            // 1, at (304, 160). The sheet has room for 35.
            put(im.surface.get(), icons, 16 + (k % 7) * 144, 16 + (k / 7) * 144);
            ++k;
        }
    IMG_SavePNG(icons, (dir + "/sheet_icons.png").c_str());

    // A mock match screen: is the board readable with pawns on it?
    const engine::SurfacePtr scene_sheet{sheet(1080, 1920, 0xFF000000)};
    SDL_Surface* scene = scene_sheet.get();
    put(by_name["background"], scene, 0, 0);
    const int board_y = 420;
    put(by_name["board"], scene, 0, board_y);
    // Fifteen squares of 72 pixels fill the scene's width of 1080.
    const int S = 72, P = 56;
    // c and r are grid squares, as in the board layout. The pawn is centred across its square but
    // raised, with 0.62 of its height above the centre, so that the foot rests in the square. (6,
    // 11) gives x = 432 + 36 - 28 = 440 and y = 793 + 420 = 1213. The glow goes down first, or it
    // would cover the pawn.
    auto pawn_at = [&](const char* name, float c, float r, bool glow) {
        int x = int(c * S + S / 2 - P / 2), y = int(r * S + S / 2 - P * 0.62f) + board_y;
        if (glow) put(by_name["pawn_glow"], scene, x - 14, y - 10, P + 28, P + 28);
        put(by_name[name], scene, x, y, P, P);
    };
    // Halves put a pawn on a base spot: the centre of square (1.5, 10.5) is the grid point (2,
    // 11), the first spot of board position 0.
    for (auto [c, r] : {std::pair{1.5f, 10.5f}, {3.5f, 12.5f}, {1.5f, 12.5f}}) pawn_at("pawn_red", c, r, false);
    pawn_at("pawn_red", 6, 11, true);
    pawn_at("pawn_green", 10.5f, 10.5f, false);
    pawn_at("pawn_green", 12.5f, 12.5f, false);
    pawn_at("pawn_green", 8, 12, false);
    pawn_at("pawn_green", 2, 8, false);
    pawn_at("pawn_yellow", 10.5f, 1.5f, false);
    pawn_at("pawn_yellow", 12.5f, 3.5f, false);
    pawn_at("pawn_yellow", 7, 3, false);
    pawn_at("pawn_yellow", 11, 6, false);
    pawn_at("pawn_blue", 1.5f, 1.5f, false);
    pawn_at("pawn_blue", 3.5f, 3.5f, false);
    pawn_at("pawn_blue", 4, 6, false);
    pawn_at("pawn_blue", 6, 4, false);
    // The order of the calls is the stacking: shadow, card, then avatar and die on top.
    auto panel = [&](const char* back, const char* avatar, int x, int y, int face) {
        put(by_name["shadow_card"], scene, x - 16, y - 6, 532, 222);
        put(by_name[back], scene, x, y);
        put(by_name[avatar], scene, x + 20, y + 25, 140, 140);
        put(by_name["dice_" + std::to_string(face)], scene, x + 340, y + 35, 120, 120);
    };
    panel("panel_back_blue", "avatar_3", 20, 200, 4);
    panel("panel_back_yellow", "avatar_8", 560, 200, 2);
    panel("panel_back_red", "avatar_0", 20, 1530, 6);
    panel("panel_back_green", "avatar_5", 560, 1530, 1);
    put(by_name["turn_arrow"], scene, 206, 1420, 96, 96);
    put(by_name["icon_menu"], scene, 30, 40, 96, 96);
    put(by_name["coin"], scene, 420, 50, 80, 80);
    IMG_SavePNG(scene, (dir + "/sheet_scene.png").c_str());

    // Pawns, dice and avatars on the board's white and on the night blue.
    const engine::SurfacePtr small_sheet{sheet(10 * 170 + 20, 4 * 180 + 20, 0xFFFFFFFF)};
    SDL_Surface* small = small_sheet.get();
    // The ground changes at y = 360, between the second and third rows, so the same four pawns can
    // be compared on white and on blue.
    SDL_Rect dark{0, 360, small->w, small->h - 360};
    SDL_FillRect(small, &dark, 0xFF1B2A6B);
    const char* pieces[] = {"pawn_red", "pawn_green", "pawn_yellow", "pawn_blue", "pawn_glow"};
    for (int i = 0; i < 5; ++i) put(by_name[pieces[i]], small, 20 + i * 170, 20);
    for (int i = 0; i < 6; ++i) put(by_name["dice_" + std::to_string(i + 1)], small, 20 + i * 170, 190);
    for (int i = 0; i < 10; ++i) put(by_name["avatar_" + std::to_string(i)], small, 20 + i * 170, 380);
    for (int i = 0; i < 4; ++i) put(by_name[pieces[i]], small, 20 + i * 170, 560);
    // 56 pixels is the size the pawns have in the mock match screen.
    for (int i = 0; i < 4; ++i) put(by_name[pieces[i]], small, 700 + i * 80, 590, 56, 56);
    IMG_SavePNG(small, (dir + "/sheet_pieces.png").c_str());

    // Pieces at three times their size, to check edges and shading.
    const engine::SurfacePtr zoom_sheet{sheet(5 * 384, 384, 0xFFDDE1E8)};
    SDL_Surface* zoom = zoom_sheet.get();
    // The pawns and the glow are 128 pixels wide, so 384 is exactly three times.
    for (int i = 0; i < 5; ++i) put(by_name[pieces[i]], zoom, i * 384, 0, 384, 384);
    IMG_SavePNG(zoom, (dir + "/sheet_zoom.png").c_str());

    std::printf("written to %s\n", dir.c_str());
    return 0;
}
