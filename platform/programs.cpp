#include "platform/programs.hpp"

#include <array>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.hpp"
#include "platform/strings.hpp"

namespace platform {
namespace {

/// Byte 0 of a roll is its mutex. A process that is present holds one of the bytes behind it.
constexpr off_t kMutexByte = 0;
constexpr off_t kFirstPlace = 1;
constexpr off_t kPlaces = std::numeric_limits<std::int16_t>::max();

struct flock byte_range(short type, off_t start, off_t length) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = start;
    range.l_len = length;
    return range;
}

bool set_lock(int descriptor, int command, struct flock range) {
    while (::fcntl(descriptor, command, &range) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

/// The system names one lock of a range, not the first, so both sides of it are searched.
int count_locks(int descriptor, off_t start, off_t end) {
    struct flock found = byte_range(F_WRLCK, start, end - start);
    if (start >= end || ::fcntl(descriptor, F_GETLK, &found) != 0 || found.l_type == F_UNLCK) return 0;
    off_t const behind = found.l_len > 0 ? found.l_start + found.l_len : end;
    return 1 + count_locks(descriptor, start, found.l_start) + count_locks(descriptor, behind, end);
}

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

ProcessRoll::ProcessRoll(std::string_view path)
    : descriptor_{::open(path_on_disk(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR)} {}

ProcessRoll::~ProcessRoll() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

void ProcessRoll::enter() const {
    leave();
    for (off_t place = kFirstPlace; place < kFirstPlace + kPlaces; ++place) {
        if (set_lock(descriptor_, F_SETLK, byte_range(F_WRLCK, place, 1))) return;
        if (errno != EAGAIN && errno != EACCES) return;
    }
}

void ProcessRoll::leave() const { set_lock(descriptor_, F_SETLK, byte_range(F_UNLCK, kFirstPlace, kPlaces)); }

int ProcessRoll::count_others() const { return count_locks(descriptor_, kFirstPlace, kFirstPlace + kPlaces); }

void ProcessRoll::lock() const { set_lock(descriptor_, F_SETLKW, byte_range(F_WRLCK, kMutexByte, 1)); }

void ProcessRoll::unlock() const { set_lock(descriptor_, F_SETLK, byte_range(F_UNLCK, kMutexByte, 1)); }

}  // namespace platform
