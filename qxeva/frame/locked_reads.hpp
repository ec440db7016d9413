// The files of records and descriptions, which other programs lock while they write them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ini_profile.hpp"

namespace qxeva {

/// Gives a call of the host afresh the time for which its readings of such files wait for other programs' locks:
/// kLongestLockWaitMs for all of them together, so that a program which keeps several files locked holds up a call
/// once, not at each file.
void renew_lock_waits();

/// The INI file, read under a shared lock for no longer than what is left of the call's time; once that is spent, the
/// lock is tried once. busy() tells that other processes kept the file locked and that nothing of it was read, and
/// error() says so in words.
platform::IniProfile read_shared_profile(std::string path);

/// The words for a file that other processes kept locked for the whole of a wait, which lasted `waited_ms`: the time
/// of the wait itself rather than the bound, for other waits of the run may have spent part of that.
std::string kept_locked(std::string const& path, std::int64_t waited_ms);

}  // namespace qxeva
