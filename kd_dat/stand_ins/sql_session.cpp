#include "kd_dat/stand_ins/sql_session.hpp"

#include <cstring>

#include <sqlite3.h>

#include "platform/clock.hpp"
#include "platform/strings.hpp"

namespace kd_dat {
namespace {

constexpr int kPrimaryCodeMask = 0xFF;
constexpr char const* kFileSuffixes[] = {"", "-wal", "-shm"};
constexpr std::int64_t kMsPerSecond = 1000;

SqlStatus status_for(int extended_code) {
    if (extended_code == SQLITE_CONSTRAINT_PRIMARYKEY || extended_code == SQLITE_CONSTRAINT_UNIQUE) {
        return kSqlDuplicateKey;
    }
    return static_cast<SqlStatus>(kSqlEngineErrors - (extended_code & kPrimaryCodeMask));
}

SqlFailure transaction_lost() {
    return {kSqlTransactionLost, "the transaction was rolled back after an earlier error"};
}

/// A path as the file name of a URI, whose '?', '#' and '%' would mean something else.
std::string uri_of(std::string const& path) {
    std::string uri = "file:";
    for (char const c : path) {
        uri += c == '?' || c == '#' || c == '%' ? platform::str_printf("%%%02X", c) : std::string(1, c);
    }
    return uri;
}

struct SystemCall {
    int extended_code;
    char const* call;
};

/// The calls of the system that SQLite's extended codes of I/O errors stand for.
constexpr SystemCall kSystemCalls[] = {
    {SQLITE_IOERR_READ, "read"},         {SQLITE_IOERR_SHORT_READ, "read"}, {SQLITE_IOERR_WRITE, "write"},
    {SQLITE_IOERR_FSYNC, "fsync"},       {SQLITE_IOERR_DIR_FSYNC, "fsync"}, {SQLITE_IOERR_TRUNCATE, "ftruncate"},
    {SQLITE_IOERR_FSTAT, "fstat"},       {SQLITE_IOERR_DELETE, "unlink"},   {SQLITE_IOERR_LOCK, "fcntl"},
    {SQLITE_IOERR_RDLOCK, "fcntl"},      {SQLITE_IOERR_UNLOCK, "fcntl"},    {SQLITE_IOERR_SHMOPEN, "open"},
    {SQLITE_IOERR_SHMSIZE, "ftruncate"}, {SQLITE_IOERR_SHMMAP, "mmap"},     {SQLITE_IOERR_CLOSE, "close"},
    {SQLITE_IOERR_ACCESS, "access"},     {SQLITE_IOERR_SEEK, "lseek"},      {SQLITE_IOERR_MMAP, "mmap"},
    {SQLITE_CANTOPEN_ISDIR, "open"},     {SQLITE_IOERR_NOMEM, "malloc"},
};

/// ", at write()" and the like, where the code tells the call.
std::string at_call(int extended_code) {
    for (SystemCall const& known : kSystemCalls) {
        if (known.extended_code == extended_code) return std::string{", at "} + known.call + "()";
    }
    return {};
}

/// The system's words for an errno, behind a colon; nothing for 0.
std::string system_cause(int error) { return error != 0 ? std::string{": "} + std::strerror(error) : ""; }

}  // namespace

bool is_busy(SqlFailure const& failure) { return failure.status == status_for(SQLITE_BUSY); }

bool is_no_database(SqlFailure const& failure) {
    return failure.status == status_for(SQLITE_NOTADB) || failure.status == status_for(SQLITE_CORRUPT);
}

void PreparedStatement::Finalise::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

void ReturnStatement::operator()(PreparedStatement* statement) const {
    sqlite3_reset(statement->handle.get());
    statement->in_use = false;
}

void SqlSession::Close::operator()(sqlite3* database) const { sqlite3_close_v2(database); }

SqlSession::SqlSession(std::string const& path, std::chrono::milliseconds patience)
    : path_{path}, read_only_medium_{platform::is_on_read_only_medium(path)} {
    // There the log and its index cannot be made, and without a log every commit is in the file, which nothing can
    // change. A log that is there is read through its index.
    bool const as_it_stands = read_only_medium_ && platform::file_size(path + "-wal").value_or(0) == 0;
    int const flags =
        SQLITE_OPEN_NOMUTEX | (as_it_stands ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE);
    sqlite3* database = nullptr;
    int const result = sqlite3_open_v2(as_it_stands ? (uri_of(path) + "?immutable=1").c_str() : path.c_str(), &database,
                                       flags, nullptr);
    database_.reset(database);
    if (result != SQLITE_OK) {
        throw SqlFailure{status_for(result),
                         "cannot open the database file " + path + system_cause(sqlite3_system_errno(database))};
    }
    sqlite3_busy_timeout(database, static_cast<int>(patience.count()));
    // The first statement reads the file and opens the log and its index, which stay open with it until the session
    // ends. Anything less than FULL lets a power cut take back a commit.
    try {
        run_script(platform::str_printf("PRAGMA synchronous = FULL; PRAGMA journal_size_limit = %lld;",
                                        static_cast<long long>(kLogBytesKept)));
        ask("SELECT count(*) FROM sqlite_schema");
    } catch (SqlFailure const& failure) {
        if (!read_only_medium_ || is_no_database(failure)) throw;
        throw SqlFailure{failure.status, "the database " + path + " is on a read-only medium, where its log " + path +
                                             "-wal can be read only beside its index " + path +
                                             "-shm: " + failure.what()};
    }
    files_ = files();
}

Statement SqlSession::prepare(std::string_view text) {
    expect_no_file_gone();
    if (transaction_ == Transaction::kSnapshot || transaction_ == Transaction::kExpired) expect_young_snapshot();
    Statement statement = lend(text);
    if (statement->writes) {
        if (mode_.read_only) throw SqlFailure{kSqlReadOnly, "the transaction is read-only"};
        take_write_lock();
    } else if (transaction_ == Transaction::kNone && mode_.isolation_level >= kRepeatableRead) {
        run("BEGIN");
        transaction_ = Transaction::kSnapshot;
        snapshot_begun_ms_ = platform::now_ms();
    }
    return statement;
}

bool SqlSession::step(PreparedStatement& statement) {
    int const result = sqlite3_step(statement.handle.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE) fail();
    return result == SQLITE_ROW;
}

int SqlSession::rows_changed() const { return sqlite3_changes(database_.get()); }

std::int64_t SqlSession::rows_changed_in_all() const { return sqlite3_total_changes64(database_.get()); }

void SqlSession::run_script(std::string const& script) {
    expect_no_file_gone();
    if (sqlite3_exec(database_.get(), script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

std::string SqlSession::ask(std::string const& query) {
    expect_no_file_gone();
    PreparedStatement statement = compile(query);
    auto const* const text = step(statement) ? sqlite3_column_text(statement.handle.get(), 0) : nullptr;
    return text != nullptr ? reinterpret_cast<char const*>(text) : "";
}

void SqlSession::take_write_lock() {
    if (transaction_ == Transaction::kWriting) return;
    if (read_only_medium_) {
        throw SqlFailure{kSqlReadOnly,
                         "the database " + path_ + " is on a read-only medium: it can be read, not changed"};
    }
    if (transaction_ == Transaction::kLost) throw transaction_lost();
    if (transaction_ == Transaction::kExpired) expect_young_snapshot();
    if (transaction_ == Transaction::kSnapshot) run("COMMIT");
    transaction_ = Transaction::kNone;
    expect_own_files();
    run("BEGIN IMMEDIATE");
    transaction_ = Transaction::kWriting;
}

void SqlSession::commit() {
    bool const wrote = transaction_ == Transaction::kWriting;
    try {
        if (transaction_ == Transaction::kLost) throw transaction_lost();
        // Not even a commit of nothing says that the database is still there.
        expect_no_file_gone();
        // Pages that go to a file which the path no longer names are lost with it.
        if (wrote) expect_own_files();
        if (wrote || transaction_ == Transaction::kSnapshot) run("COMMIT");
    } catch (SqlFailure const&) {
        rollback();  // A failed commit ends the transaction too, so that the write lock is not left behind.
        throw;
    }
    transaction_ = Transaction::kNone;
    mode_ = {};
    if (wrote) look_after_commit();
}

void SqlSession::rollback() {
    if (sqlite3_get_autocommit(database_.get()) == 0) run("ROLLBACK");
    transaction_ = Transaction::kNone;
    mode_ = {};
}

PreparedStatement SqlSession::compile(std::string_view text) {
    sqlite3_stmt* handle = nullptr;
    if (sqlite3_prepare_v3(database_.get(), text.data(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                           &handle, nullptr) != SQLITE_OK) {
        fail();
    }
    if (handle == nullptr) throw SqlFailure{kSqlMisuse, "the statement is empty"};
    PreparedStatement statement;
    statement.handle.reset(handle);
    statement.writes = sqlite3_stmt_readonly(handle) == 0;
    for (int i = 1; i <= sqlite3_bind_parameter_count(handle); ++i) {
        char const* const name = sqlite3_bind_parameter_name(handle, i);
        statement.parameter_names.emplace_back(name != nullptr ? name + 1 : "");
    }
    return statement;
}

Statement SqlSession::lend(std::string_view text) {
    // A text that runs again while its cursor is open gets a second statement.
    auto [entry, end] = statements_.equal_range(text);
    while (entry != end && entry->second.in_use) ++entry;
    if (entry == end) entry = statements_.emplace(text, compile(text));
    entry->second.in_use = true;
    return Statement{&entry->second};
}

void SqlSession::run(std::string_view text) { step(*lend(text)); }

SqlSession::Files SqlSession::files() const {
    Files identities;
    for (std::size_t i = 0; i < identities.size(); ++i) {
        identities[i] = platform::file_identity(path_ + kFileSuffixes[i]);
    }
    return identities;
}

std::optional<std::size_t> SqlSession::first_file_gone() const {
    Files const now = files();
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (files_[i] && now[i] != files_[i]) return i;
    }
    return std::nullopt;
}

SqlFailure SqlSession::file_gone(std::size_t file) const {
    return {kSqlFileReplaced, "the file " + path_ + kFileSuffixes[file] +
                                  " was removed or replaced while the database was open, and this connection can "
                                  "read and store nothing more: connect again"};
}

void SqlSession::expect_own_files() {
    if (!gone_) gone_ = first_file_gone();
    if (gone_) throw file_gone(*gone_);
}

void SqlSession::look_after_commit() {
    // COMMIT has synced the log. A database file that went while it ran took the commit with it. A log or index that
    // went leaves the commit only in the log that this connection still holds open, which nothing would read after
    // a crash, so it is copied into the database file at once; from then on the commit stands there.
    gone_ = first_file_gone();
    if (!gone_) return;
    if (gone_ == kDatabaseFile) throw file_gone(kDatabaseFile);
    int log_frames = -1;
    int copied_frames = -2;
    if (sqlite3_wal_checkpoint_v2(database_.get(), nullptr, SQLITE_CHECKPOINT_FULL, &log_frames, &copied_frames) ==
            SQLITE_OK &&
        copied_frames == log_frames) {
        return;
    }
    throw SqlFailure{kSqlFileReplaced, "the file " + path_ + kFileSuffixes[*gone_] +
                                           " was removed or replaced while the commit ran, and the commit could not "
                                           "be copied into the database: it may be lost. Connect again"};
}

void SqlSession::expect_young_snapshot() {
    bool const too_old = longest_snapshot_.count() > 0 && transaction_ == Transaction::kSnapshot &&
                         platform::now_ms() - snapshot_begun_ms_ > longest_snapshot_.count();
    if (too_old) {
        run("COMMIT");  // gives the log back to the writers
        transaction_ = Transaction::kExpired;
    }
    if (transaction_ != Transaction::kExpired) return;
    throw SqlFailure{kSqlSnapshotTooOld,
                     platform::str_printf("the read transaction lasted longer than the %lld s that "
                                          "LongestReadTransaction allows and was ended: roll back and begin again",
                                          static_cast<long long>(longest_snapshot_.count() / kMsPerSecond))};
}

void SqlSession::fail() {
    if (sqlite3_get_autocommit(database_.get()) != 0) {
        if (transaction_ == Transaction::kWriting) transaction_ = Transaction::kLost;
        if (transaction_ == Transaction::kSnapshot) transaction_ = Transaction::kNone;
    }
    int const code = sqlite3_extended_errcode(database_.get());
    std::string message = sqlite3_errmsg(database_.get());
    // SQLite's words name neither the file nor what the system said, which tell a full disk from a file taken away.
    int const primary = code & kPrimaryCodeMask;
    if (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN) {
        message += " in " + path_ + at_call(code) + system_cause(sqlite3_system_errno(database_.get()));
    }
    throw SqlFailure{status_for(code), message};
}

}  // namespace kd_dat
