/*
 * Passes the game's requests on to SDL or, in a browser build, to the page's JavaScript. A link is
 * first judged by is_openable_link, a refusal is logged by may_open_link, and only an accepted
 * link is recorded and handed to SDL. The member functions consult the headless flag before they
 * reach outside the process: they then keep just their own record or give an empty or false
 * answer. The static locale query has no such flag and asks SDL in either case.
 */
#include "engine/platform.h"

#include <cctype>
#include <cstdio>

#include <SDL.h>
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "engine/log.h"

namespace engine {

std::vector<std::string> Platform::preferred_locales() {
    std::vector<std::string> out;
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        // An entry with a null language ends the list. The country may be null too, which gives
        // "en" rather than "bn_BD".
        for (const SDL_Locale* l = list; l->language; ++l)
            out.push_back(l->country ? std::string(l->language) + "_" + l->country : std::string(l->language));
        SDL_free(list);
    }
    return out;
}

namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// The link as a log line can show it: control characters as \xNN.
std::string printable(std::string_view url) {
    std::string out;
    for (const unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

bool is_openable_link(std::string_view url, std::string* why) {
    auto refuse = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Runs before the scheme tests, so mailto: links are held to it too. As unsigned values, UTF-8
    // bytes from 0x80 up do not count as control characters.
    for (const unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return refuse("it is not one line (it holds a control character)");
    if (starts_with_ignoring_case(url, "mailto:")) return true;
    for (const std::string_view scheme : {std::string_view("https://"), std::string_view("http://")}) {
        if (!starts_with_ignoring_case(url, scheme)) continue;
        const std::string_view rest = url.substr(scheme.size());
        if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
            return refuse("it names no host");
        return true;
    }
    return refuse("only https:, http: and mailto: addresses are opened");
}

bool may_open_link(std::string_view url) {
    std::string why;
    if (is_openable_link(url, &why)) return true;
    log("Refused to open the link \"", printable(url), "\": ", why);
    return false;
}

bool Platform::open_url(const std::string& url) {
    if (!may_open_link(url)) return false;
    // Recorded before SDL is asked, so opened_urls() also holds a link that SDL then fails to
    // open.
    opened_.push_back(url);
    if (headless_) return true;
    if (SDL_OpenURL(url.c_str()) != 0) {
        warn("Could not open link ", url, ": ", SDL_GetError());
        return false;
    }
    return true;
}

// True means that the browser's share call was made, not that the user finished it: a later
// rejection only reaches the console.
bool Platform::share(const std::string& title, const std::string& text, const std::string& url) {
    if (headless_) return false;
#if defined(__EMSCRIPTEN__)
    // The tap that asked was moments ago, so the browser lets the page share.
    return EM_ASM_INT({
        if (!navigator.share) return 0;
        navigator.share({title: UTF8ToString($0), text: UTF8ToString($1), url: UTF8ToString($2)})
            .catch(function (e) { console.warn('not shared: ' + e); });
        return 1;
    }, title.c_str(), text.c_str(), url.c_str()) != 0;
#else
    (void)title, (void)text, (void)url;
    return false;
#endif
}

std::string Platform::page_address() const {
#if defined(__EMSCRIPTEN__)
    if (headless_) return {};
    char address[4096] = "";
    EM_ASM({ stringToUTF8(location.origin + location.pathname, $0, $1); }, address, sizeof address);
    return address;
#else
    return {};
#endif
}

bool Platform::install_offered() const {
#if defined(__EMSCRIPTEN__)
    return !headless_ && EM_ASM_INT({ return Module.appPage && Module.appPage.installOffered() ? 1 : 0; }) != 0;
#else
    return false;
#endif
}

void Platform::install() {
#if defined(__EMSCRIPTEN__)
    if (!headless_) EM_ASM({ if (Module.appPage) Module.appPage.install(); });
#endif
}

bool Platform::set_clipboard(const std::string& text) {
    // Kept first, because in a headless run clipboard() answers from this copy.
    clipboard_ = text;
#if defined(__EMSCRIPTEN__)
    // SDL keeps its own copy in a browser; the page's clipboard is the system's.
    if (!headless_)
        EM_ASM({ if (navigator.clipboard) navigator.clipboard.writeText(UTF8ToString($0)).catch(function () {}); }, text.c_str());
#endif
    if (!headless_ && SDL_SetClipboardText(text.c_str()) != 0) {
        warn("Could not set the clipboard: ", SDL_GetError());
        return false;
    }
    return true;
}

std::string Platform::clipboard() const {
    if (headless_) return clipboard_;
    // The text belongs to the caller, so it is copied into a string before SDL_free; null becomes
    // "".
    char* t = SDL_GetClipboardText();
    std::string s = t ? t : "";
    SDL_free(t);
    return s;
}

void Platform::keep_screen_awake(bool on) {
    awake_ = on;
    if (headless_) return;
    if (on) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

}  // namespace engine
