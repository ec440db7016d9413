#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kd_dat.h"
#include "kd_dat/stand_ins/sql_client.hpp"
#include "platform/lock_waits.hpp"
#include "platform/programs.hpp"

namespace kd_dat {

/// The time, in one call of the host, for which the files of the installation wait for other programs' locks.
struct SettingsWait {
    std::uint64_t host_call = 0;
    platform::LockWait time{platform::kLongestLockWaitMs};
    bool said = false;
};

/// What the module remembers for the life of its process, apart from the table buffers.
struct ModuleState {
    bool attached = false;

    // Read once.
    std::string profile_name;
    bool said_no_installation = false;
    SettingsWait settings_wait;
    std::optional<int> trace_level;
    std::optional<bool> cache_enabled;
    std::optional<int> server_version;

    ServerHandle server = 0;
    bool write_transaction = false;
    /// Whether the reads since the last commit may have come from a snapshot.
    bool snapshot_reads = false;
    /// The code of a call that failed after it had changed rows of the open transaction, which then holds part of
    /// what the call was to store; 0 while there is none.
    KdStatus refused_store = 0;

    /// This process's view of the number of clients.
    int local_client_count = 0;
    std::unique_ptr<platform::ProcessRoll> clients;
};

inline ModuleState module_state;

}  // namespace kd_dat
