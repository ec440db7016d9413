/*
 * Makes a small ext4 volume out of a temporary file and mounts it through a loop device. The
 * constructor leaves all the work to mount(), where the first step that fails puts its reason into
 * refusal_ and the rest is skipped. The descriptors of the image and the device close when mount()
 * returns, and from then on the mount alone keeps the device attached. Unmounting in the
 * destructor therefore also frees the device and the space of the image.
 */
#include "support/loop_volume.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include "support/programs.hpp"

namespace qxeva::test {
namespace {

/// Closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int value = -1) : value_{value} {}
    Descriptor(Descriptor&& other) noexcept : value_{std::exchange(other.value_, -1)} {}
    // The old descriptor goes to `other`, whose destructor closes it.
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }
    ~Descriptor() {
        if (value_ >= 0) ::close(value_);
    }
    [[nodiscard]] int get() const { return value_; }
    explicit operator bool() const { return value_ >= 0; }

private:
    int value_;
};

// Reads errno, so it has to come straight after the call that failed, or after errno has been put
// back.
std::string failure(std::string_view step) { return std::string{step} + ": " + std::strerror(errno); }

/// A free loop device with the file behind it, or nothing. It lets go of the file once nothing holds it open or
/// mounted any more.
Descriptor attach(int file, std::string& device_path) {
    Descriptor const control{::open("/dev/loop-control", O_RDWR | O_CLOEXEC)};
    constexpr int kAttempts = 5;  // another process may take the free device first
    for (int attempt = 0; control && attempt < kAttempts; ++attempt) {
        // This names a free device but does not reserve it. If another process configures it
        // first, LOOP_CONFIGURE fails with EBUSY and the next turn asks for a new number; any
        // other error ends the search.
        int const number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
        if (number < 0) break;
        device_path = "/dev/loop" + std::to_string(number);
        Descriptor device{::open(device_path.c_str(), O_RDWR | O_CLOEXEC)};
        loop_config configuration{};
        configuration.fd = static_cast<std::uint32_t>(file);
        // Set in the same call that attaches the file, so there is no moment when the device is
        // attached without it.
        configuration.info.lo_flags = LO_FLAGS_AUTOCLEAR;
        if (device && ::ioctl(device.get(), LOOP_CONFIGURE, &configuration) == 0) return device;
        if (errno != EBUSY) break;
    }
    return Descriptor{};
}

}  // namespace

LoopVolume::LoopVolume(std::vector<std::string> const& mkfs_options, std::uint64_t megabytes) {
    mounted_ = mount(mkfs_options, megabytes);
    // path_ is set only just before the mount point is made, so an earlier refusal has nothing to
    // remove here.
    if (!mounted_ && !path_.empty()) {
        ::rmdir(path_.c_str());
        path_.clear();
    }
}

LoopVolume::~LoopVolume() {
    // A plain unmount fails while a file on the volume is still open. The lazy one takes it out of
    // the tree at once and finishes when the last user lets go.
    if (mounted_ && ::umount2(path_.c_str(), 0) != 0) ::umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) ::rmdir(path_.c_str());
}

// The root is made private because a shared one would pass the new mount on to the namespace
// outside.
bool LoopVolume::mount(std::vector<std::string> const& mkfs_options, std::uint64_t megabytes) {
    if (::geteuid() != 0) {
        refusal_ = "mounting a volume takes root";
        return false;
    }
    // The volume's mount goes with the process, and only its children see it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        refusal_ = failure("no mount namespace of its own");
        return false;
    }
    auto const temporary = std::filesystem::temp_directory_path();
    std::string image = temporary / "qxeva-volume-XXXXXX";
    Descriptor const file{::mkstemp(image.data())};
    if (!file) {
        refusal_ = failure("no image file");
        return false;
    }
    std::vector<std::string> words{"mkfs.ext4", "-q", "-F"};
    words.insert(words.end(), mkfs_options.begin(), mkfs_options.end());
    words.push_back(image);
    std::string device_path;
    // The file gets its size before mkfs.ext4 looks at it: 64 megabytes is 64 << 20 = 67108864
    // bytes. It is sparse, so the disk gives space only to blocks that are written.
    bool const made = ::ftruncate(file.get(), static_cast<off_t>(megabytes << 20U)) == 0 && succeeds(words);
    Descriptor const device = made ? attach(file.get(), device_path) : Descriptor{};
    // Kept because unlink may change errno before the reason for a missing loop device is put
    // together.
    int const error = errno;
    ::unlink(image.c_str());  // the loop device holds it from now on
    if (!made) {
        refusal_ = "mkfs.ext4 is missing or failed";
        return false;
    }
    if (!device) {
        errno = error;
        refusal_ = failure("no loop device");
        return false;
    }
    path_ = temporary / "qxeva-mount-XXXXXX";
    if (::mkdtemp(path_.data()) == nullptr || ::mount(device_path.c_str(), path_.c_str(), "ext4", 0, nullptr) != 0) {
        // Put together before the ioctl, which may set errno itself.
        refusal_ = failure("the volume cannot be mounted");
        ::ioctl(device.get(), LOOP_CLR_FD);
        return false;
    }
    return true;
}

}  // namespace qxeva::test
