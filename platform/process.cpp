#include "platform/process.hpp"

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <pwd.h>
#include <unistd.h>

#include "platform/paths.hpp"

namespace platform {

std::string executable_path() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::string host_directory() {
    auto const home = environment_variable("QXEVA_HOME");
    std::string directory = home ? absolute_path(*home) : parent_directory(executable_path());
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    return directory;
}

std::optional<std::string> environment_variable(char const* name) {
    char const* const value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return value;
}

double processor_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::string user_name() {
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
    return found != nullptr ? found->pw_name : "";
}

}  // namespace platform
