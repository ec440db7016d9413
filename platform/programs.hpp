// The other programs and processes of the machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_locks.hpp"

namespace platform {

/// Starts a program of the search path without arguments and does not wait for it. False when it cannot be started.
bool start_program(std::string const& name);

/// How many processes run a program of this file name, in any letter case; nothing when the system does not tell.
std::optional<int> count_processes(std::string_view file_name);

/// Tells which processes are present, by locks on one shared file. The system takes back the locks of a process
/// however it ends, so a killed one is never counted. Without its file, the roll is empty and locks nothing.
class ProcessRoll {
public:
    explicit ProcessRoll(std::string_view path);
    ~ProcessRoll();
    ProcessRoll(ProcessRoll const&) = delete;
    ProcessRoll& operator=(ProcessRoll const&) = delete;

    void enter();
    void leave();
    [[nodiscard]] int count_others() const;

    /// Mutual exclusion among the processes that share the file. False when another process held the turn for all the
    /// time of `wait`; without the file every turn is taken at once.
    [[nodiscard]] bool take_turn(LockWait& wait);
    void end_turn();

private:
    LockedFile file_;
};

}  // namespace platform
