#pragma once
// One kind of event of an advertisement (loaded, failed to load, opening,
// closed, leaving the application, earned reward): the handlers the game
// attaches and later detaches by the token it was given.
//
// A handler may detach itself or others, or even destroy the advertisement
// that owns the event, while the event is being raised: the handler list is
// kept alive for the call, a handler detached meanwhile is skipped, and the
// advertisement does nothing after raising an event.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace ads {

template <typename... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;   // 0 is never given out

    AdEvent() : list_(std::make_shared<List>()) {}
    AdEvent(const AdEvent&) = delete;
    AdEvent& operator=(const AdEvent&) = delete;

    Token attach(Handler handler) {
        list_->entries.push_back({++list_->last, std::move(handler)});
        return list_->last;
    }
    void detach(Token token) {
        std::erase_if(list_->entries, [token](const Entry& e) { return e.token == token; });
    }
    void detach_all() { list_->entries.clear(); }
    std::size_t handler_count() const { return list_->entries.size(); }

    void raise(Args... args) const {
        const std::shared_ptr<List> list = list_;
        std::vector<Token> tokens;
        for (const Entry& e : list->entries) tokens.push_back(e.token);
        for (Token t : tokens) {
            auto it = std::find_if(list->entries.begin(), list->entries.end(), [t](const Entry& e) { return e.token == t; });
            if (it == list->entries.end()) continue;
            Handler handler = it->handler;
            handler(args...);
        }
    }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    struct List {
        std::vector<Entry> entries;
        Token last = 0;
    };
    std::shared_ptr<List> list_;
};

}  // namespace ads
