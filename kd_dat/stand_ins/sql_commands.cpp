#include "kd_dat/stand_ins/sql_commands.hpp"

#include <algorithm>

#include "kd_dat/stand_ins/database_file.hpp"

namespace kd_dat {
namespace {

using namespace std::chrono_literals;

/// A writer waits this long for the commit of another before its statement fails.
constexpr auto kLockPatience = 60s;
/// Long enough to outlast the lock of a client that is just closing the file.
constexpr auto kProbePatience = 250ms;

std::string_view trimmed(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    return text.substr(0, text.find_last_not_of("; ") + 1);
}

/// A name becomes part of a path or of a statement, so it must be plain, and all that stands before `tail`.
std::string name_in(std::string_view arguments, std::string_view tail = {}) {
    if (arguments.ends_with(tail)) arguments.remove_suffix(tail.size());
    if (!is_plain_name(arguments)) throw SqlFailure{kSqlMisuse, "a name may hold only letters, digits and underscores"};
    return std::string{arguments};
}

void expect_ok(SqlSession& session, std::string const& check) {
    std::string const finding = session.ask(check);
    if (finding != "ok") throw SqlFailure{kSqlDamaged, finding};
}

/// An empty file would read as a database without tables; a file of another kind fails its first read.
void expect_database(SqlSession& session, std::string const& path) {
    if (session.ask("PRAGMA page_count") == "0")
        throw SqlFailure{kSqlNoDatabase, "the file " + path + " is empty: it is no database"};
    if (session.ask("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'global'") == "0") {
        throw SqlFailure{kSqlNoDatabase, "the file " + path + " is no database of recordings: it has no table global"};
    }
}

void connect_schema(SqlTask& task, std::string_view arguments) {
    std::string const path = database_path(task.schema_directory, name_in(arguments, " FOR CHECK"));
    task.disconnect();
    try {
        expect_database(task.open_schema.emplace(path, kLockPatience), path);
    } catch (SqlFailure const& failure) {
        task.open_schema.reset();
        if (!is_no_database(failure)) throw;
        throw SqlFailure{failure.status, "the file " + path + " is no database, or a damaged one: " + failure.what()};
    }
    task.open_schema->set_longest_snapshot(task.longest_snapshot);
}

void set_transaction(SqlTask& task, std::string_view arguments) {
    if (arguments.empty()) throw SqlFailure{kSqlMisuse, "SET TRANSACTION needs a mode"};
    task.session().set_mode(
        {.read_only = arguments.starts_with("read ONLY"), .isolation_level = arguments.back() - '0'});
}

void lock(SqlTask& task, std::string_view /*arguments*/) {
    if (!task.session().is_read_only()) task.session().take_write_lock();
}

void check_segment(SqlTask& task, std::string_view arguments) {
    if (task.open_schema) return;
    try {
        SqlSession{database_path(task.schema_directory, name_in(arguments, " CURRENT SIZE")), kProbePatience}.ask(
            "PRAGMA page_count");
    } catch (SqlFailure const& failure) {
        // Callers wait and repeat this check, which helps against a lock and against nothing else.
        if (is_busy(failure)) throw;
    }
}

void check_device(SqlTask& task, std::string_view /*arguments*/) { expect_ok(task.session(), "PRAGMA quick_check"); }

void repair_device(SqlTask& task, std::string_view arguments) {
    task.session().run_script("REINDEX");
    check_device(task, arguments);
}

void check_table(SqlTask& task, std::string_view arguments) {
    expect_ok(task.session(), "PRAGMA integrity_check(" + name_in(arguments, " fast index blob") + ")");
}

void repair_table(SqlTask& task, std::string_view arguments) {
    std::string const table = name_in(arguments, " blob");
    task.session().run_script("REINDEX " + table);
    check_table(task, table);
}

void pack(SqlTask& task, std::string_view arguments) {
    // Free pages belong to the file, not to a table; the table only has to exist.
    task.session().take_write_lock();
    task.session().run_script("SELECT 1 FROM " + name_in(arguments) + " LIMIT 0; PRAGMA incremental_vacuum;");
}

struct Command {
    std::string_view words;
    void (*run)(SqlTask& task, std::string_view arguments);
};

constexpr Command kCommands[] = {
    {"LOCK", lock},
    {"COMMIT", [](SqlTask& task, std::string_view) { task.session().commit(); }},
    {"ROLLBACK", [](SqlTask& task, std::string_view) { task.session().rollback(); }},
    {"SET TRANSACTION", set_transaction},
    {"CONNECT SCHEMA", connect_schema},
    {"DISCONNECT", [](SqlTask& task, std::string_view) { task.disconnect(); }},
    {"CHECK segment FOR", check_segment},
    {"CHECK device", check_device},
    {"CHECK TABLE", check_table},
    {"REPAIR device", repair_device},
    {"REPAIR TABLE", repair_table},
    {"PACK", pack},
};

}  // namespace

bool run_command(SqlTask& task, std::string_view text) {
    text = trimmed(text);
    for (Command const& command : kCommands) {
        if (!text.starts_with(command.words)) continue;
        command.run(task, trimmed(text.substr(command.words.size())));
        return true;
    }
    return false;
}

}  // namespace kd_dat
