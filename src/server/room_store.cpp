/*
 * Stores room events and the last answer of each seat in two SQLite tables, through one connection
 * and four prepared statements. Batches come in through commit(), on the caller's thread, or
 * through a queue that the writer thread empties; both hold `writing_` while they use the
 * connection. The first write of a batch opens a transaction and flush() ends it. The single-row
 * writers and load() take no lock themselves, so their caller must keep other threads off the
 * connection. A second thread, with a connection of its own, does the checkpoints.
 */
#include "server/room_store.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace server {

namespace {
// SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before the statement
// runs. Parameters count from 1, the columns read below from 0.
void bind_text(sqlite3_stmt* s, int k, const std::string& text) {
    sqlite3_bind_text(s, k, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
std::string column_text(sqlite3_stmt* s, int k) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, k));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, k))) : std::string();
}
}  // namespace

RoomStore::RoomStore(const std::string& path) {
    // NOMUTEX leaves the connection without a lock of its own; `writing_` stands in for it.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle: it holds the message, which is copied before the
        // handle is closed.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open the room database " + path + ": " + why);
    }
    // The seeds of matches under way are in it: for the server's user only.
    ::chmod(path.c_str(), 0600);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    // Not in the commit of a moment: the checkpointer thread does it.
    exec("PRAGMA wal_autocheckpoint=0");
    exec("CREATE TABLE IF NOT EXISTS events(code TEXT NOT NULL, n INTEGER NOT NULL, at INTEGER NOT NULL,"
         " body TEXT NOT NULL, secret TEXT NOT NULL, PRIMARY KEY(code, n)) WITHOUT ROWID");
    // Keyed by seat, not by id: after answers 7 and 8 for seat 2, only 8 is left.
    exec("CREATE TABLE IF NOT EXISTS answers(code TEXT NOT NULL, seat INTEGER NOT NULL, id INTEGER NOT NULL,"
         " answer TEXT NOT NULL, PRIMARY KEY(code, seat)) WITHOUT ROWID");
    insert_event_ = prepare("INSERT OR REPLACE INTO events(code, n, at, body, secret) VALUES(?, ?, ?, ?, ?)");
    upsert_answer_ = prepare("INSERT OR REPLACE INTO answers(code, seat, id, answer) VALUES(?, ?, ?, ?)");
    delete_events_ = prepare("DELETE FROM events WHERE code = ?");
    delete_answers_ = prepare("DELETE FROM answers WHERE code = ?");
    // The threads start last, since the writer uses the statements prepared above. `path` is
    // captured by value because the thread outlives the constructor's argument.
    checkpointer_ = std::thread([this, path] { checkpoints(path); });
    writer_ = std::thread([this] { writes(); });
}

// Only queues the batch and returns. Not to be called after stop_writing(): no thread would take
// the batch up.
void RoomStore::commit_then(std::vector<Write> writes, std::function<void()> done) {
    {
        const std::lock_guard<std::mutex> lock(handed_mutex_);
        handed_.push_back({std::move(writes), std::move(done)});
    }
    handed_wake_.notify_one();
}

void RoomStore::writes() {
    std::unique_lock<std::mutex> lock(handed_mutex_);
    for (;;) {
        handed_wake_.wait(lock, [this] { return writer_stopping_ || !handed_.empty(); });
        // Reached with an empty queue only when stopping, so batches still waiting at shutdown are
        // committed first.
        if (handed_.empty()) break;
        std::vector<Handed> group = std::exchange(handed_, {});
        // Unlocked during the SQLite work, so that commit_then() never waits for a commit.
        lock.unlock();
        try {
            // Everything handed in meanwhile in one transaction: under load, one commit covers many moments.
            const std::lock_guard<std::mutex> writing(writing_);
            for (const Handed& h : group)
                for (const Write& w : h.writes) {
                    if (const auto* e = std::get_if<online::StoredEvent>(&w)) event(*e);
                    else if (const auto* a = std::get_if<online::StoredAnswer>(&w)) answer(*a);
                    else room_closed(std::get<std::string>(w));
                }
            flush();
        } catch (const std::exception& e) {
            std::cerr << "ludo-server: " << e.what() << "\n";
            // _Exit runs no destructors, so the last flush in ~RoomStore cannot commit half a
            // group.
            std::_Exit(1);
        }
        // Run with neither mutex held, so `done` may hand in another batch. It must not throw:
        // nothing here would catch it.
        for (Handed& h : group) h.done();
        lock.lock();
    }
}

// May be called twice, as ~Server and then ~RoomStore do: the second call finds nothing to join.
// Never call it from `done`, where the writer would join itself.
void RoomStore::stop_writing() {
    {
        const std::lock_guard<std::mutex> lock(handed_mutex_);
        writer_stopping_ = true;
    }
    handed_wake_.notify_all();
    if (writer_.joinable()) writer_.join();
}

void RoomStore::checkpoints(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return;
    }
    sqlite3_busy_timeout(db, 1000);
    std::unique_lock<std::mutex> lock(checkpoint_mutex_);
    while (!stopping_) {
        checkpoint_wake_.wait_for(lock, std::chrono::seconds(1));
        // Looked at again after the wait, so that a shutdown does not start one more checkpoint.
        if (stopping_) break;
        lock.unlock();
        // Passive: it copies what it can beside the writers and never holds them up.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    sqlite3_close_v2(db);
}

// Both threads are joined before the statements and the connection they may use are released. The
// flush commits rows written directly through event() or answer(); its exception is swallowed
// because a destructor must not throw.
RoomStore::~RoomStore() {
    stop_writing();
    {
        const std::lock_guard<std::mutex> lock(checkpoint_mutex_);
        stopping_ = true;
    }
    checkpoint_wake_.notify_all();
    if (checkpointer_.joinable()) checkpointer_.join();
    try {
        flush();
    } catch (const std::exception&) {
    }
    for (sqlite3_stmt* s : {insert_event_, upsert_answer_, delete_events_, delete_answers_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

void RoomStore::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : sqlite3_errmsg(db_);
        sqlite3_free(error);
        throw std::runtime_error(std::string("room database: ") + why);
    }
}

sqlite3_stmt* RoomStore::prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("room database: ") + sqlite3_errmsg(db_));
    return s;
}

// For statements that return no rows: anything but SQLITE_DONE throws. The reset comes before the
// throw, so the statement can be used again either way.
void RoomStore::step(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("room database: ") + sqlite3_errmsg(db_));
}

void RoomStore::begin() {
    if (in_transaction_) return;
    exec("BEGIN");
    in_transaction_ = true;
}

void RoomStore::flush() {
    if (!in_transaction_) return;
    // Cleared before COMMIT runs, so a commit that throws is not tried again by a later flush().
    in_transaction_ = false;
    exec("COMMIT");
}

void RoomStore::event(const online::StoredEvent& e) {
    begin();
    bind_text(insert_event_, 1, e.code);
    sqlite3_bind_int64(insert_event_, 2, e.n);
    sqlite3_bind_int64(insert_event_, 3, e.at);
    bind_text(insert_event_, 4, e.body);
    bind_text(insert_event_, 5, e.secret);
    step(insert_event_);
}

void RoomStore::answer(const online::StoredAnswer& a) {
    begin();
    bind_text(upsert_answer_, 1, a.code);
    sqlite3_bind_int(upsert_answer_, 2, a.seat);
    sqlite3_bind_int64(upsert_answer_, 3, a.id);
    bind_text(upsert_answer_, 4, a.answer);
    step(upsert_answer_);
}

// Both deletes share a transaction, so a restart finds the room whole or not at all.
void RoomStore::room_closed(const std::string& code) {
    begin();
    bind_text(delete_events_, 1, code);
    step(delete_events_);
    bind_text(delete_answers_, 1, code);
    step(delete_answers_);
}

// Blocks until the batch is committed; unlike on the writer thread, a failure is thrown to the
// caller.
void RoomStore::commit(const std::vector<Write>& writes) {
    const std::lock_guard<std::mutex> lock(writing_);
    for (const Write& w : writes) {
        if (const auto* e = std::get_if<online::StoredEvent>(&w)) event(*e);
        else if (const auto* a = std::get_if<online::StoredAnswer>(&w)) answer(*a);
        else room_closed(std::get<std::string>(w));
    }
    flush();
}

// Meant for startup, before other threads hand in writes, as the Server's constructor uses it.
std::map<std::string, RoomStore::StoredRoom> RoomStore::load() {
    flush();
    std::map<std::string, StoredRoom> rooms;
    sqlite3_stmt* events = prepare("SELECT code, n, at, body, secret FROM events ORDER BY code, n");
    while (sqlite3_step(events) == SQLITE_ROW) {
        online::StoredEvent e;
        e.code = column_text(events, 0);
        e.n = sqlite3_column_int64(events, 1);
        e.at = sqlite3_column_int64(events, 2);
        e.body = column_text(events, 3);
        e.secret = column_text(events, 4);
        rooms[e.code].events.push_back(std::move(e));
    }
    sqlite3_finalize(events);
    sqlite3_stmt* answers = prepare("SELECT code, seat, id, answer FROM answers");
    while (sqlite3_step(answers) == SQLITE_ROW) {
        online::StoredAnswer a;
        a.code = column_text(answers, 0);
        a.seat = sqlite3_column_int(answers, 1);
        a.id = sqlite3_column_int64(answers, 2);
        a.answer = column_text(answers, 3);
        // A code that has answers but no events still gets a room here, with an empty event list.
        rooms[a.code].answers.push_back(std::move(a));
    }
    sqlite3_finalize(answers);
    return rooms;
}

}  // namespace server
