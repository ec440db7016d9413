#include "frame/locked_reads.hpp"

#include <utility>

namespace qxeva {
namespace {

/// Of the platform clock, in milliseconds.
std::int64_t wait_left_ms = platform::kLongestLockWaitMs;

}  // namespace

void renew_lock_waits() { wait_left_ms = platform::kLongestLockWaitMs; }

platform::IniProfile read_shared_profile(std::string path) {
    platform::IniProfile profile{std::move(path), wait_left_ms};
    wait_left_ms = profile.wait_left_ms();
    return profile;
}

}  // namespace qxeva
