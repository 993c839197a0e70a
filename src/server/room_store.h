#pragma once
// The rooms' event logs in SQLite, so that a server killed and started again
// comes back with every room where it stood. Every event and every answer of
// a command is written in the transaction of the moment; flush() commits it
// before anything of that moment is sent (WAL, synchronous=NORMAL: a commit
// survives the process being killed). The server's threads hand their
// moments to a writer thread, which commits all that has come in together
// and then says so to each; the WAL is copied back into the database by a
// thread of its own, on its own connection, so that a commit never waits on
// the disk's sync.
//
// A room's rows hold what the room needs and no more: each event's text, the
// match's seed (to go on rolling) and each seat's token as its SHA-256 only.
#include <sqlite3.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <string>
#include <variant>
#include <vector>

#include "online/hub.h"

namespace server {

class RoomStore final : public online::Store {
public:
    // Opens (or makes) the database at `path`; throws std::runtime_error saying why it cannot.
    explicit RoomStore(const std::string& path);
    ~RoomStore() override;
    RoomStore(const RoomStore&) = delete;
    RoomStore& operator=(const RoomStore&) = delete;

    void event(const online::StoredEvent& e) override;
    void answer(const online::StoredAnswer& a) override;
    void room_closed(const std::string& code) override;
    // Commits what was written since the last flush.
    void flush();

    struct StoredRoom {
        std::vector<online::StoredEvent> events;
        std::vector<online::StoredAnswer> answers;
    };
    // Every room in the database, its events in order.
    std::map<std::string, StoredRoom> load();

    // What one moment of one server thread wrote: an event, an answer, or a closed room's code.
    using Write = std::variant<online::StoredEvent, online::StoredAnswer, std::string>;
    // Writes them all and commits, from any thread (one at a time: SQLite has one writer).
    void commit(const std::vector<Write>& writes);
    // The same on the writer thread, with what else has come in; then `done`
    // (on the writer thread), after every commit handed in before it. A
    // commit that fails ends the process, said so: nothing it held was sent.
    void commit_then(std::vector<Write> writes, std::function<void()> done);
    // Commits what was handed in and stops the writer (before what `done` reaches goes away).
    void stop_writing();

private:
    void exec(const char* sql);
    sqlite3_stmt* prepare(const char* sql);
    void step(sqlite3_stmt* statement);
    void begin();
    void checkpoints(const std::string& path);
    void writes();

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_event_ = nullptr;
    sqlite3_stmt* upsert_answer_ = nullptr;
    sqlite3_stmt* delete_events_ = nullptr;
    sqlite3_stmt* delete_answers_ = nullptr;
    bool in_transaction_ = false;
    std::mutex writing_;
    std::mutex checkpoint_mutex_;
    std::condition_variable checkpoint_wake_;
    bool stopping_ = false;
    std::thread checkpointer_;
    struct Handed {
        std::vector<Write> writes;
        std::function<void()> done;
    };
    std::mutex handed_mutex_;
    std::condition_variable handed_wake_;
    std::vector<Handed> handed_;
    bool writer_stopping_ = false;
    std::thread writer_;
};

// One server thread's writes, kept until its moment is committed together.
class RoomLog final : public online::Store {
public:
    explicit RoomLog(RoomStore& store) : store_(store) {}
    void event(const online::StoredEvent& e) override { writes_.emplace_back(e); }
    void answer(const online::StoredAnswer& a) override { writes_.emplace_back(a); }
    void room_closed(const std::string& code) override { writes_.emplace_back(code); }
    // Commits what was written since the last flush.
    void flush() {
        if (writes_.empty()) return;
        store_.commit(writes_);
        writes_.clear();
    }
    bool empty() const { return writes_.empty(); }
    // The same on the store's writer thread, then `done` there.
    void flush_then(std::function<void()> done) { store_.commit_then(std::exchange(writes_, {}), std::move(done)); }

private:
    RoomStore& store_;
    std::vector<RoomStore::Write> writes_;
};

}  // namespace server
