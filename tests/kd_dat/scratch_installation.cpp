/*
 * Builds a throwaway installation in a temporary directory, names its settings to the module
 * through an environment variable and resets the module's state. At the end the module is shut
 * down first, then its files go.
 */
#include "tests/kd_dat/scratch_installation.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <sqlite3.h>

#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/new_installation.hpp"
#include "platform/paths.hpp"

namespace kd_dat::test {

ScratchInstallation::ScratchInstallation() : directory_{std::filesystem::temp_directory_path() / "kd_dat_XXXXXX"} {
    // mkdtemp puts the real name into the string in place of the X's, so directory_ is valid from
    // here on.
    if (::mkdtemp(directory_.data()) == nullptr) throw std::runtime_error{"cannot create " + directory_};
    ::setenv("KD_DAT_SYSTEM_INI", create_installation(directory_).c_str(), 1);
    module_state = {};
}

ScratchInstallation::~ScratchInstallation() {
    DqExit();
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal, which would end the
    // process in a destructor.
    std::filesystem::remove_all(directory_, ignored);
}

std::string ScratchInstallation::path(std::string_view name) const { return platform::join_path(directory_, name); }

std::string ScratchInstallation::sql(std::string const& script) const {
    auto const add_row = [](void* target, int count, char** values, char**) {
        auto& text = *static_cast<std::string*>(target);
        for (int i = 0; i < count; ++i) {
            // Two rows of two values give "1,2 3,4".
            text.append(i > 0 ? "," : text.empty() ? "" : " ").append(values[i] != nullptr ? values[i] : "NULL");
        }
        return 0;
    };
    std::string rows;
    sqlite3* connection = nullptr;
    sqlite3_open(database().c_str(), &connection);
    bool const failed = sqlite3_exec(connection, script.c_str(), add_row, &rows, nullptr) != SQLITE_OK;
    // Copied before the close, as SQLite owns the text.
    std::string const message = sqlite3_errmsg(connection);
    sqlite3_close(connection);
    if (failed) throw std::runtime_error{message};
    return rows;
}

}  // namespace kd_dat::test
