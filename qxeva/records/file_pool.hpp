#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "frame/status.hpp"
#include "platform/files.hpp"

namespace qxeva {

/// Named files of which only a limited number are open at a time. The one that was used longest ago makes room, and
/// is opened again at its position when it is next needed.
class FilePool {
public:
    /// Text and binary files are opened alike; the modes that create also allow reading.
    enum class Mode { kReadText, kCreateText, kUpdateText, kReadBinary, kCreateBinary, kUpdateBinary };

    /// Names an entry. It is never used again for another.
    enum class Handle : std::uint64_t {};

    static constexpr std::size_t kMaxPathLength = 80;

    explicit FilePool(std::size_t open_limit) : open_limit_{open_limit} {}

    /// Adds a file that is not in the pool under any spelling, and opens it at its start.
    Status open(std::string const& path, Mode mode, Handle& handle);

    /// The entry's file, open until the next call on the pool.
    Status get(Handle handle, platform::File*& file);

    Status remove(Handle handle);

    /// Removes all entries; says so when there were any.
    Status close_all();

    /// The full path in upper case.
    Status path_of(Handle handle, std::string& path) const;

    /// Deletes the entry's file and moves another one into its place.
    Status replace(Handle handle, std::string const& other_path);

    /// Renames a file on its drive; to another drive it is copied and deleted.
    static Status move(std::string const& source, std::string const& destination);

private:
    struct Entry {
        std::string path;
        bool writable = false;
        platform::File file{};
        std::uint64_t position = 0;  // while the file is closed
        std::uint64_t last_use = 0;
    };

    Status use(Entry& entry);
    Status make_room();
    static Status put_aside(Entry& entry);

    std::size_t open_limit_;
    std::uint64_t uses_ = 0;
    std::map<Handle, Entry> entries_;
};

}  // namespace qxeva
