#pragma once
// What the game asks of the device beyond drawing: open a link, the
// clipboard, keep the screen awake, quit. In a headless run nothing leaves the
// process: links and the clipboard are recorded for tests and scripts.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Whether the system may be asked to open `url`: an https: or http: address
// with a host, or a mailto: address, on one line (no control characters).
// Anything else is refused: a word the system's opener would take for one of
// its options ("--help"), a file: address, a second line. `why` says why not.
bool is_openable_link(std::string_view url, std::string* why = nullptr);
// The same check with a log line for a refused link: every link the program
// opens passes through it.
bool may_open_link(std::string_view url);

class Platform {
public:
    explicit Platform(bool headless) : headless_(headless) {}

    // Opens a link that may_open_link accepts; false for any other.
    bool open_url(const std::string& url);
    // The system's own share sheet (the Web Share API in a browser that has
    // it); false where there is none, and the caller shares another way.
    bool share(const std::string& title, const std::string& text, const std::string& url);
    // A browser that would install the page as an app offers it (until it
    // is installed, or asked); install() asks the browser's own question.
    bool install_offered() const;
    void install();
    bool set_clipboard(const std::string& text);
    // The address of the page the game runs in, without its query ("" outside a browser).
    std::string page_address() const;
    std::string clipboard() const;
    void keep_screen_awake(bool on);
    // The system's preferred locales, most wanted first ("bn_BD", "en"); in
    // the browser the page's language list.
    static std::vector<std::string> preferred_locales();
    bool screen_kept_awake() const { return awake_; }

    const std::vector<std::string>& opened_urls() const { return opened_; }
    bool headless() const { return headless_; }

private:
    bool headless_;
    bool awake_ = false;
    std::string clipboard_;
    std::vector<std::string> opened_;
};

}  // namespace engine
