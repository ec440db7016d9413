// A file system of its own for tests and benchmarks, such as ext4 with the whole-second stamps of 128-byte inodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qxeva::test {

/// While it lives, a new ext4 file system, made with the given options of mkfs.ext4 in an image of the given size and
/// mounted through a loop device. It is mounted where only this process sees it, and the image is gone once it is
/// attached, so that whatever ends the process also unmounts the volume and frees the loop device. It takes root.
class LoopVolume {
public:
    LoopVolume(std::vector<std::string> const& mkfs_options, std::uint64_t megabytes);
    ~LoopVolume();
    LoopVolume(LoopVolume const&) = delete;
    LoopVolume& operator=(LoopVolume const&) = delete;

    /// Why there is no volume, or empty when it is mounted.
    [[nodiscard]] std::string const& refusal() const { return refusal_; }
    /// Where it is mounted.
    [[nodiscard]] std::string const& path() const { return path_; }

private:
    bool mount(std::vector<std::string> const& mkfs_options, std::uint64_t megabytes);

    std::string refusal_;
    std::string path_;
    bool mounted_ = false;
};

}  // namespace qxeva::test
