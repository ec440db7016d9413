/*
 * Locates and creates the SQLite file of a schema, and checks the names that go into its path.
 * Creation claims the file first and then fills it through a short-lived session.
 */
#include "kd_dat/stand_ins/database_file.hpp"

#include <algorithm>

#include "kd_dat/stand_ins/sql_session.hpp"
#include "platform/files.hpp"
#include "platform/installation.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"

namespace kd_dat {

bool is_plain_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return c == '_' || platform::is_digit(c) || (platform::to_upper(c) >= 'A' && platform::to_upper(c) <= 'Z');
    });
}

std::string database_path(std::string_view schema_directory, std::string_view schema_name) {
    return platform::first_spelling_on_disk(platform::join_path(schema_directory, std::string{schema_name} + ".db"));
}

void create_database(std::string const& path) {
    // SQLite gives its journal files the rights of the database file.
    if (!platform::create_private_file(path)) throw std::runtime_error{path + " exists already or cannot be created"};
    try {
        SqlSession{path, {}}.run_script(kSchemaScript);
    } catch (SqlFailure const&) {
        // The session is already closed here, and removing the half-made file lets a later attempt
        // create it again.
        platform::remove_file(path);
        throw;
    }
}

}  // namespace kd_dat
