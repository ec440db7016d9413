/*
 * Starts child programs with their output sent to files and collects each of them once. child_ is
 * non-zero just while a child is still to be collected; finish() resets it and keeps the exit
 * status, so a later call, such as the destructor's, returns at once.
 */
#include "support/programs.hpp"

#include <filesystem>
#include <string>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qxeva::test {

StartedProgram::StartedProgram(std::vector<std::string> words, std::string const& output, std::string const& errors) {
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    // The pointers lead into `words`, which must not change until the spawn is done.
    for (auto& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t streams;
    posix_spawn_file_actions_init(&streams);
    constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC;
    constexpr mode_t kRights = 0644;
    posix_spawn_file_actions_addopen(&streams, STDOUT_FILENO, output.c_str(), kFlags, kRights);
    posix_spawn_file_actions_addopen(&streams, STDERR_FILENO, errors.c_str(), kFlags, kRights);
    // A failed spawn may leave anything in child_, so it is reset and finish() answers -1.
    if (posix_spawnp(&child_, arguments[0], &streams, nullptr, arguments.data(), environ) != 0) child_ = 0;
    posix_spawn_file_actions_destroy(&streams);
}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : child_{std::exchange(other.child_, 0)}, status_{other.status_} {}

int StartedProgram::finish(rusage* usage) {
    if (child_ != 0) {
        int status = -1;
        // A program that a signal ended has no exit status, so status_ stays -1.
        if (::wait4(child_, &status, 0, usage) == child_ && WIFEXITED(status)) status_ = WEXITSTATUS(status);
        child_ = 0;
    }
    return status_;
}

bool StartedProgram::has_open(std::string const& path) const {
    namespace fs = std::filesystem;
    std::error_code error;
    // The links under /proc show resolved paths, so the path is resolved before it is compared.
    fs::path const file = fs::canonical(path, error);
    if (child_ == 0 || error) return false;
    for (fs::directory_iterator entry{fs::path{"/proc"} / std::to_string(child_) / "fd", error};
         !error && entry != fs::directory_iterator{}; entry.increment(error)) {
        // A descriptor may close between the listing and this look at it; an error code of its own
        // lets the search go on.
        std::error_code gone;
        if (fs::read_symlink(entry->path(), gone) == file) return true;
    }
    return false;
}

bool StartedProgram::has_ended() const {
    siginfo_t info{};
    // WNOWAIT leaves the child to be collected, so finish() still gets its status. While it runs,
    // WNOHANG returns 0 and si_pid stays 0.
    return child_ == 0 || ::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == child_;
}

bool succeeds(std::vector<std::string> words, rusage* usage) {
    return StartedProgram{std::move(words), "/dev/null", "/dev/null"}.finish(usage) == 0;
}

}  // namespace qxeva::test
