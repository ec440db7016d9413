#include "platform/number_holds.hpp"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/paths.hpp"

namespace platform {
namespace {

constexpr mode_t kNewFileRights = 0666;  // narrowed by the umask
/// Byte 0 guards the note of the highest number; number n is held by byte n + 1.
constexpr off_t kMutexByte = 0;
/// "2147483647" and a line end, with room for a carriage return that an editor may have added.
constexpr std::size_t kLongestNote = 12;

/// A lock of the open file, not of the process: it conflicts with those of every other open file, and ends with the
/// last descriptor of its file.
bool set_lock(int descriptor, short type, off_t byte, bool wait) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = byte;
    range.l_len = 1;
    while (::fcntl(descriptor, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool is_held_elsewhere(int error) { return error == EAGAIN || error == EACCES; }

off_t byte_of(std::int32_t number) { return static_cast<off_t>(number) + 1; }

/// Keeps the note to itself while it lives, or until the file is closed.
class Mutex {
public:
    explicit Mutex(int const& descriptor)
        : descriptor_{descriptor}, locked_{set_lock(descriptor, F_WRLCK, kMutexByte, true)} {}
    ~Mutex() {
        if (locked_ && descriptor_ >= 0) set_lock(descriptor_, F_UNLCK, kMutexByte, false);
    }
    Mutex(Mutex const&) = delete;
    Mutex& operator=(Mutex const&) = delete;

    [[nodiscard]] bool locked() const { return locked_; }

private:
    int const& descriptor_;
    bool locked_;
};

}  // namespace

NumberHold::~NumberHold() { release(); }

NumberHold::NumberHold(NumberHold&& other) noexcept
    : descriptor_{std::exchange(other.descriptor_, -1)}, number_{other.number_}, error_{std::move(other.error_)} {}

NumberHold& NumberHold::operator=(NumberHold&& other) noexcept {
    if (this != &other) {
        release();
        descriptor_ = std::exchange(other.descriptor_, -1);
        number_ = other.number_;
        error_ = std::move(other.error_);
    }
    return *this;
}

NumberHold::Outcome NumberHold::hold(std::string_view path, std::int32_t number) {
    number_ = number;
    if (!open(path)) return fail(Outcome::kNoFile);
    if (set_lock(descriptor_, F_WRLCK, byte_of(number), false)) return Outcome::kHeld;
    return fail(is_held_elsewhere(errno) ? Outcome::kHeldByAnother : Outcome::kNoFile);
}

NumberHold::Outcome NumberHold::hold_new(std::string_view path) {
    if (!open(path)) return fail(Outcome::kNoFile);
    Mutex const mutex{descriptor_};
    if (!mutex.locked()) return fail(Outcome::kNoFile);
    std::int32_t highest = 0;
    if (Outcome const outcome = read_highest(highest); outcome != Outcome::kHeld) return fail(outcome);

    // Above the highest noted stand only the numbers of holds that have not noted theirs yet.
    for (number_ = highest;;) {
        if (number_ == std::numeric_limits<std::int32_t>::max()) return fail(Outcome::kExhausted);
        ++number_;
        if (set_lock(descriptor_, F_WRLCK, byte_of(number_), false)) return Outcome::kHeld;
        if (!is_held_elsewhere(errno)) return fail(Outcome::kNoFile);
    }
}

NumberHold::Outcome NumberHold::note(std::function<void()> const& also) {
    Mutex const mutex{descriptor_};
    if (!mutex.locked()) return fail(Outcome::kNoFile);
    std::int32_t highest = 0;
    if (Outcome const outcome = read_highest(highest); outcome != Outcome::kHeld) return fail(outcome);
    if (number_ > highest) {
        std::string const text = std::to_string(number_) + '\n';
        if (::pwrite(descriptor_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
            ::ftruncate(descriptor_, static_cast<off_t>(text.size())) != 0) {
            return fail(Outcome::kNoFile);
        }
    }
    if (also) also();
    return Outcome::kHeld;
}

bool NumberHold::when_alone(std::function<void()> const& work) const {
    Mutex const mutex{descriptor_};
    struct flock others {};
    others.l_type = F_WRLCK;
    others.l_whence = SEEK_SET;
    others.l_start = byte_of(0);
    others.l_len = 0;  // to the end of all numbers
    // The locks of this hold do not conflict with it, and so are not found.
    if (!mutex.locked() || ::fcntl(descriptor_, F_OFD_GETLK, &others) != 0 || others.l_type != F_UNLCK) return false;
    work();
    return true;
}

bool NumberHold::open(std::string_view path) {
    release();
    descriptor_ = ::open(path_on_disk(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kNewFileRights);
    return descriptor_ >= 0;
}

NumberHold::Outcome NumberHold::fail(Outcome outcome) {
    error_ = outcome == Outcome::kNoFile ? std::strerror(errno) : "";
    release();
    return outcome;
}

NumberHold::Outcome NumberHold::read_highest(std::int32_t& highest) {
    std::array<char, kLongestNote + 1> text{};
    ssize_t const size = ::pread(descriptor_, text.data(), text.size(), 0);
    if (size < 0) return Outcome::kNoFile;
    std::string_view const noted{text.data(), static_cast<std::size_t>(size)};
    if (noted.size() > kLongestNote) return Outcome::kUnreadable;
    highest = 0;
    if (noted.empty()) return Outcome::kHeld;

    auto const [end, error] = std::from_chars(noted.data(), noted.data() + noted.size(), highest);
    std::string_view const rest{end, noted.data() + noted.size()};
    bool const readable = error == std::errc{} && highest >= 0 && (rest == "\n" || rest == "\r\n");
    return readable ? Outcome::kHeld : Outcome::kUnreadable;
}

void NumberHold::release() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
}

}  // namespace platform
