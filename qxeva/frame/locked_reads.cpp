/*
 * Reads INI files under one lock-wait allowance that the readings share, and words the failure
 * when a file stayed locked.
 */
#include "frame/locked_reads.hpp"

#include <utility>

#include "frame/translation.hpp"

namespace qxeva {
namespace {

// Kept between readings, so that each finds what the earlier ones left, until renew_lock_waits()
// puts a fresh one in place.
platform::LockWait call_wait;

}  // namespace

void renew_lock_waits() { call_wait = platform::LockWait{}; }

platform::IniProfile read_shared_profile(std::string path) { return platform::IniProfile{std::move(path), call_wait}; }

std::string kept_locked(std::string const& path, std::int64_t waited_ms) {
    return transl_sprintf(
        "{|%s: other processes have kept it locked for %s s, and a session waits %s s at most in all|}", path.c_str(),
        platform::seconds_of(waited_ms).c_str(), platform::seconds_of(platform::kLongestLockWaitMs).c_str());
}

}  // namespace qxeva
