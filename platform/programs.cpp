#include "platform/programs.hpp"

#include <array>
#include <filesystem>
#include <limits>
#include <string>

#include <spawn.h>
#include <unistd.h>

#include "platform/strings.hpp"

namespace platform {
namespace {

/// Byte 0 of a roll is its mutex. A process that is present holds one of the bytes behind it.
constexpr std::int64_t kMutexByte = 0;
constexpr std::int64_t kFirstPlace = 1;
constexpr std::int64_t kPlaces = std::numeric_limits<std::int16_t>::max();
constexpr std::uint32_t kRollRights = 0600;
using Kind = LockedFile::Kind;

}  // namespace

bool start_program(std::string const& name) {
    std::string argument = name;
    std::array<char*, 2> const arguments{argument.data(), nullptr};
    return ::posix_spawnp(nullptr, name.c_str(), nullptr, nullptr, arguments.data(), environ) == 0;
}

std::optional<int> count_processes(std::string_view file_name) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists("/proc/self", error)) return std::nullopt;
    int count = 0;
    for (fs::directory_iterator entry{"/proc", error}; !error && entry != fs::directory_iterator{};
         entry.increment(error)) {
        if (!is_digit(entry->path().filename().native().front())) continue;
        std::error_code gone_or_foreign;
        std::string const program = fs::read_symlink(entry->path() / "exe", gone_or_foreign).filename();
        if (!program.empty() && equals_ignoring_case(program, file_name)) ++count;
    }
    return count;
}

ProcessRoll::ProcessRoll(std::string_view path) : file_{path, LockedFile::Open::kFileCreated, kRollRights} {}

ProcessRoll::~ProcessRoll() = default;

void ProcessRoll::enter() {
    leave();
    for (std::int64_t place = kFirstPlace; place < kFirstPlace + kPlaces; ++place) {
        if (file_.try_lock(place, 1, Kind::kExclusive)) return;
        if (!file_.was_held_by_other()) return;
    }
}

void ProcessRoll::leave() { file_.unlock(kFirstPlace, kPlaces); }

int ProcessRoll::count_others() const { return file_.count_others(kFirstPlace, kPlaces); }

bool ProcessRoll::take_turn(LockWait& wait) {
    return file_.lock(kMutexByte, 1, Kind::kExclusive, wait) || !file_.was_held_by_other();
}

void ProcessRoll::end_turn() { file_.unlock(kMutexByte, 1); }

}  // namespace platform
