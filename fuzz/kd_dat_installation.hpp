// What the database module's fuzz targets share: an installation that each input finds new, and the tests that end an
// input when a condition fails or an export gave none of its codes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "kd_dat.h"
#include "kd_dat/frame/module_state.hpp"
#include "platform/clock.hpp"
#include "tests/kd_dat/scratch_installation.hpp"

namespace kd_dat::fuzz {

/// The installation's files as they were made, put back before each input; the module then starts as in a new
/// process. Waits take no time, so that no input can hang a run on a retry loop.
class FreshInstallation : public test::ScratchInstallation {
public:
    FreshInstallation() : clock_{1'230'000'000} {
        for (auto const& entry : std::filesystem::directory_iterator{directory()}) {
            std::ifstream file{entry.path(), std::ios::binary};
            files_[entry.path().filename()] = {std::istreambuf_iterator<char>{file}, {}};
        }
    }

    [[nodiscard]] std::filesystem::path directory() const { return std::filesystem::path{database()}.parent_path(); }

    /// Must be called while the module is not connected.
    void renew() const {
        for (auto const& entry : std::filesystem::directory_iterator{directory()}) std::filesystem::remove_all(entry);
        for (auto const& [name, bytes] : files_) write(name, bytes);
        module_state = {};
    }

    void write(std::string const& name, std::string_view bytes) const {
        std::ofstream{directory() / name, std::ios::binary}.write(bytes.data(), std::ssize(bytes));
    }

private:
    platform::FakeClock clock_;
    std::map<std::string, std::string> files_;
};

/// Aborts, which the fuzzer reports, unless the condition holds.
inline void require(bool condition) {
    if (!condition) std::abort();
}

/// Aborts unless the status is a count or one of the module's codes.
inline KdStatus expect_code(KdStatus status) {
    require(status >= KD_OK || (status >= KD_DATABASE_IN_USE && status != -9));
    return status;
}

}  // namespace kd_dat::fuzz
