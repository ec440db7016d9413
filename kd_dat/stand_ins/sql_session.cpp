#include "kd_dat/stand_ins/sql_session.hpp"

#include <sqlite3.h>

namespace kd_dat {
namespace {

constexpr int kPrimaryCodeMask = 0xFF;

SqlStatus status_for(int extended_code) {
    if (extended_code == SQLITE_CONSTRAINT_PRIMARYKEY || extended_code == SQLITE_CONSTRAINT_UNIQUE) {
        return kSqlDuplicateKey;
    }
    return static_cast<SqlStatus>(kSqlEngineErrors - (extended_code & kPrimaryCodeMask));
}

SqlFailure transaction_lost() {
    return {kSqlTransactionLost, "the transaction was rolled back after an earlier error"};
}

}  // namespace

bool is_busy(SqlFailure const& failure) { return failure.status == status_for(SQLITE_BUSY); }

void PreparedStatement::Finalise::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

void ReturnStatement::operator()(PreparedStatement* statement) const {
    sqlite3_reset(statement->handle.get());
    statement->in_use = false;
}

void SqlSession::Close::operator()(sqlite3* database) const { sqlite3_close_v2(database); }

SqlSession::SqlSession(std::string const& path, std::chrono::milliseconds patience) {
    sqlite3* database = nullptr;
    int const result = sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    database_.reset(database);
    if (result != SQLITE_OK) throw SqlFailure{status_for(result), "cannot open the database file " + path};
    sqlite3_busy_timeout(database, static_cast<int>(patience.count()));
    // Anything less than FULL lets a power cut take back a commit.
    run_script("PRAGMA synchronous = FULL;");
}

Statement SqlSession::prepare(std::string_view text) {
    Statement statement = lend(text);
    if (statement->writes) {
        if (mode_.read_only) throw SqlFailure{kSqlReadOnly, "the transaction is read-only"};
        take_write_lock();
    } else if (transaction_ == Transaction::kNone && mode_.isolation_level >= kRepeatableRead) {
        run("BEGIN");
        transaction_ = Transaction::kSnapshot;
    }
    return statement;
}

bool SqlSession::step(PreparedStatement& statement) {
    int const result = sqlite3_step(statement.handle.get());
    if (result != SQLITE_ROW && result != SQLITE_DONE) fail();
    return result == SQLITE_ROW;
}

int SqlSession::rows_changed() const { return sqlite3_changes(database_.get()); }

void SqlSession::run_script(std::string const& script) {
    if (sqlite3_exec(database_.get(), script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

std::string SqlSession::ask(std::string const& query) {
    PreparedStatement statement = compile(query);
    auto const* const text = step(statement) ? sqlite3_column_text(statement.handle.get(), 0) : nullptr;
    return text != nullptr ? reinterpret_cast<char const*>(text) : "";
}

void SqlSession::take_write_lock() {
    if (transaction_ == Transaction::kWriting) return;
    if (transaction_ == Transaction::kLost) throw transaction_lost();
    if (transaction_ == Transaction::kSnapshot) run("COMMIT");
    transaction_ = Transaction::kNone;
    run("BEGIN IMMEDIATE");
    transaction_ = Transaction::kWriting;
}

void SqlSession::commit() {
    try {
        if (transaction_ == Transaction::kLost) throw transaction_lost();
        if (transaction_ != Transaction::kNone) run("COMMIT");
    } catch (SqlFailure const&) {
        rollback();  // A failed commit ends the transaction too, so that the write lock is not left behind.
        throw;
    }
    transaction_ = Transaction::kNone;
    mode_ = {};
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

void SqlSession::fail() {
    if (sqlite3_get_autocommit(database_.get()) != 0) {
        if (transaction_ == Transaction::kWriting) transaction_ = Transaction::kLost;
        if (transaction_ == Transaction::kSnapshot) transaction_ = Transaction::kNone;
    }
    throw SqlFailure{status_for(sqlite3_extended_errcode(database_.get())), sqlite3_errmsg(database_.get())};
}

}  // namespace kd_dat
