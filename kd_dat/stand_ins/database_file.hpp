#pragma once

#include <string>
#include <string_view>

namespace kd_dat {

inline constexpr std::string_view kDefaultSchemaName = "KADEL_P";

/// Letters, digits and underscores only, so that the name can change neither a statement nor a path.
bool is_plain_name(std::string_view name);

std::string database_path(std::string_view schema_directory, std::string_view schema_name);

/// Makes an empty database that only this account can read. Throws std::runtime_error when the file exists, or when
/// it cannot be made; then none is left behind.
void create_database(std::string const& path);

/// The text of schema.sql, which the build compiles in.
extern char const* const kSchemaScript;

}  // namespace kd_dat
