// Other programs, run as a test or benchmark needs them.
#pragma once

#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/types.h>

namespace qxeva::test {

/// Runs the program, looked for on the path unless its name holds a slash, without its output, and waits for it. True
/// when it exits with 0; `usage`, when given, receives what it used.
bool succeeds(std::vector<std::string> words, rusage* usage = nullptr);

/// A program that runs beside the caller, with its standard output and error going into files, until finish().
class StartedProgram {
public:
    StartedProgram(std::vector<std::string> words, std::string const& output, std::string const& errors);
    ~StartedProgram() { finish(); }
    StartedProgram(StartedProgram&& other) noexcept;
    StartedProgram(StartedProgram const&) = delete;
    StartedProgram& operator=(StartedProgram const&) = delete;
    StartedProgram& operator=(StartedProgram&&) = delete;

    /// Waits for it; its exit status, or -1 when it could not be started or did not exit.
    int finish(rusage* usage = nullptr);

    /// Whether it runs and has the file open.
    [[nodiscard]] bool has_open(std::string const& path) const;
    /// Whether it has ended, or never started; finish() still gives its status.
    [[nodiscard]] bool has_ended() const;

private:
    pid_t child_ = 0;
    int status_ = -1;
};

}  // namespace qxeva::test
