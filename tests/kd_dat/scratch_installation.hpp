// An installation for tests and benchmarks. It does not use GoogleTest.
#pragma once

#include <string>
#include <string_view>

namespace kd_dat::test {

/// A new database with its settings, in a directory that goes with it. The module starts as in a new process.
class ScratchInstallation {
public:
    ScratchInstallation();
    ~ScratchInstallation();
    ScratchInstallation(ScratchInstallation const&) = delete;
    ScratchInstallation& operator=(ScratchInstallation const&) = delete;

    [[nodiscard]] std::string path(std::string_view name) const;
    [[nodiscard]] std::string database() const { return path("KADEL_P.db"); }

    /// Runs SQL on a connection of its own. Gives the rows, separated by blanks, with commas between their values.
    std::string sql(std::string const& script) const;

private:
    std::string directory_;
};

}  // namespace kd_dat::test
