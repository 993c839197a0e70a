// The address of a WebSocket, read the same way by the native and the browser forms.
#include "engine/web_socket.h"

namespace engine {

// Works on a local Address and moves it to out only at the end, so a refused URL leaves the
// caller's address as it was. For example, "h:81/a" after the scheme gives host "h", port "81" and
// path "/a".
bool WebSocket::parse_url(const std::string& url, Address* out) {
    Address a;
    std::string rest;
    if (url.rfind("ws://", 0) == 0) rest = url.substr(5);
    else if (url.rfind("wss://", 0) == 0) { a.secure = true; rest = url.substr(6); }
    else return false;
    const std::size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    a.path = slash == std::string::npos ? "/" : rest.substr(slash);
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    std::size_t colon = std::string::npos;
    if (authority.front() == '[') {   // [v6 address]:port
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        // The second argument is a length: in "[ab]" the closing bracket is at 3, so two
        // characters are taken from index 1.
        a.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return false;
            colon = close + 1;
        }
    } else {
        colon = authority.find(':');
        a.host = authority.substr(0, colon);
    }
    if (colon != std::string::npos) {
        a.port = authority.substr(colon + 1);
        // A colon with nothing after it is refused and does not fall back to the default port.
        if (a.port.empty() || a.port.size() > 5 || a.port.find_first_not_of("0123456789") != std::string::npos) return false;
    } else {
        a.port = a.secure ? "443" : "80";
    }
    if (a.host.empty()) return false;
    *out = std::move(a);
    return true;
}

}  // namespace engine
