/*
 * Maps handles to files and opens and closes them on demand, so that callers can work with more
 * files than may be open at once. Opening and getting both go through `use`, which reopens a
 * closed file after `make_room` has closed the least recently used one. `put_aside` saves the
 * position that `use` later seeks to. The counter `uses_` supplies both the age stamps and the
 * handle values, while `move` works on paths alone and touches no entry.
 */
#include "records/file_pool.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "frame/strings.hpp"
#include "platform/paths.hpp"
#include "records/status_codes.hpp"

namespace qxeva {

using platform::File;
using platform::OpenMode;

Status FilePool::open(std::string const& path, Mode mode, Handle& handle) {
    if (path.size() > kMaxPathLength) return kPoolPathTooLong;
    if (mode < Mode::kReadText || mode > Mode::kUpdateBinary) return kPoolUnknownMode;
    if (path.empty()) return kPoolBadPath;
    Entry entry{platform::absolute_path(path), mode != Mode::kReadText && mode != Mode::kReadBinary};
    if (std::ranges::any_of(entries_,
                            [&](auto const& known) { return equals_ignoring_case(known.second.path, entry.path); })) {
        return kPoolDuplicatePath;
    }

    // The file is emptied here once, and `use` then opens it for update. A create mode in `use`
    // would empty it again at each reopening. The duplicate check comes first, so a file already
    // in the pool is not emptied.
    bool const creates = mode == Mode::kCreateText || mode == Mode::kCreateBinary;
    if (creates && !platform::write_file(entry.path, {})) return kPoolFileNotOpened;
    if (Status const status = use(entry); status != kOk) return status;
    // `uses_` only grows, so the stamp is unique: after one open (1) and two gets (2, 3) the next
    // open yields 4.
    handle = Handle{entry.last_use};
    entries_.emplace(handle, std::move(entry));
    return kOk;
}

Status FilePool::get(Handle handle, File*& file) {
    auto const found = entries_.find(handle);
    Status const status = found == entries_.end() ? kPoolUnknownEntry : use(found->second);
    file = status == kOk ? &found->second.file : nullptr;
    return status;
}

Status FilePool::remove(Handle handle) {
    // The entry leaves the map before its file is closed, so it is gone even when closing fails.
    auto removed = entries_.extract(handle);
    return removed ? put_aside(removed.mapped()) : kPoolUnknownEntry;
}

Status FilePool::close_all() { return std::exchange(entries_, {}).empty() ? kOk : kPoolWasNotEmpty; }

Status FilePool::path_of(Handle handle, std::string& path) const {
    auto const found = entries_.find(handle);
    if (found == entries_.end()) return kPoolUnknownEntry;
    path = to_upper(found->second.path);
    return kOk;
}

Status FilePool::replace(Handle handle, std::string const& other_path) {
    auto const found = entries_.find(handle);
    if (found == entries_.end()) return kPoolUnknownEntry;
    Entry& entry = found->second;
    if (Status const status = put_aside(entry); status != kOk) return status;
    if (!platform::remove_file(entry.path)) return kPoolFileNotDeleted;
    return move(other_path, entry.path);
}

Status FilePool::move(std::string const& source, std::string const& destination) {
    if (equals_ignoring_case(platform::split_path(source).drive, platform::split_path(destination).drive)) {
        return platform::rename_file(source, destination) ? kOk : kPoolRenameFailed;
    }

    File from{source, OpenMode::kRead};
    if (!from.is_open()) return kPoolSourceNotOpened;
    File to{destination, OpenMode::kWrite};
    if (!to.is_open()) return kPoolCopyNotCreated;
    std::array<char, 8192> block{};
    while (std::size_t const size = from.read(block)) to.write({block.data(), size});
    // A read of 0 ends the loop at the end and on a failure alike; the position tells them apart.
    // The source is deleted only after this check.
    if (from.position() != from.size() || !to.close()) return kPoolCopyNotWritten;
    return platform::remove_file(source) ? kOk : kPoolSourceNotDeleted;
}

Status FilePool::use(Entry& entry) {
    if (!entry.file.is_open()) {
        if (Status const status = make_room(); status != kOk) return status;
        File file{entry.path, entry.writable ? OpenMode::kUpdate : OpenMode::kRead};
        if (!file.is_open()) return kPoolFileNotOpened;
        if (!file.seek(entry.position)) return kPoolSeekFailed;
        // Stored only after the seek succeeded, so a failure leaves the entry closed with its
        // position intact.
        entry.file = std::move(file);
    }
    entry.last_use = ++uses_;
    return kOk;
}

Status FilePool::make_room() {
    std::size_t open_count = 0;
    Entry* oldest = nullptr;
    for (auto& [handle, entry] : entries_) {
        if (!entry.file.is_open()) continue;
        ++open_count;
        if (!oldest || entry.last_use < oldest->last_use) oldest = &entry;
    }
    // With a limit of 3 and 3 files open, one is closed before the next opens. With none open
    // `oldest` is null, so even a limit of 0 lets one file open.
    return oldest && open_count >= open_limit_ ? put_aside(*oldest) : kOk;
}

Status FilePool::put_aside(Entry& entry) {
    if (!entry.file.is_open()) return kOk;
    entry.position = entry.file.position();
    return entry.file.close() ? kOk : kPoolFileNotClosed;
}

}  // namespace qxeva
