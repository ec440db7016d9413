/*
 * Reads and writes the fixed-size records of the event directory and the small text files that
 * serve as locks. encoded lays out a record for appending and for rewriting, and recfile_read_all
 * takes the fields back in the same order, so the two have to change together. A file is opened
 * and closed within one call, and a failed close counts as a failure.
 */
#include "reports/xml/record_file.hpp"

#include <cstring>

#include "platform/bytes.hpp"
#include "platform/text_file.hpp"
#include "reports/status_codes.hpp"

namespace qxeva {
namespace {

using platform::File;
using platform::OpenMode;

constexpr std::size_t kTextWidth = 8;
// 2 x 4 + 2 x 8 = 24 bytes, which has to equal what encoded produces, or reading drifts off the
// record borders.
constexpr std::size_t kRecordSize = 2 * sizeof(std::uint32_t) + 2 * kTextWidth;
constexpr char const* kLockBanner = "TALVEN lock file\n";

std::string encoded(ZwydDirEntry const& entry) {
    platform::ByteWriter record;
    record.write(entry.session_number);
    record.write(entry.flags);
    for (std::string text : {entry.sub_directory, entry.report_name}) {
        // Pads with zero bytes or cuts: a text of 3 bytes gets 5 zeros, one of 10 bytes keeps its
        // first 8. The loop works on copies, so the entry stays as it is.
        text.resize(kTextWidth);
        record.append(text);
    }
    return record.bytes();
}

/// The status, with the system's words for the file's first failure in `cause` when it is not kOk.
Status with_cause(Status status, int error, std::string* cause) {
    if (status != kOk && cause != nullptr) *cause = error != 0 ? std::strerror(error) : "";
    return status;
}

Status write_lock(std::string const& path, std::string const& text, Status not_created, Status not_closed,
                  std::string* cause = nullptr) {
    platform::TextWriter file{path};
    if (!file.is_open()) return with_cause(not_created, file.error(), cause);
    file.write(text);
    // Closed in a statement of its own, because error() has to be asked after close() and the
    // order of evaluating arguments is not fixed.
    bool const closed = file.close();
    return with_cause(closed ? kOk : not_closed, file.error(), cause);
}

}  // namespace

Status recfile_create(std::string const& path) { return recfile_write(path, {}); }

Status recfile_append(std::string const& path, ZwydDirEntry const& entry, std::string* cause) {
    File file{path, OpenMode::kAppend};
    if (!file.is_open()) return with_cause(kRecfileNotOpened, file.error(), cause);
    file.write(encoded(entry));
    bool const closed = file.close();
    return with_cause(closed ? kOk : kRecfileNotAppended, file.error(), cause);
}

Status recfile_read_all(std::string const& path, std::vector<ZwydDirEntry>& entries) {
    entries.clear();
    File file{path, OpenMode::kRead};
    if (!file.is_open()) return kRecfileNotOpened;
    auto const bytes = file.read_rest();
    if (!bytes) return kRecfileNotRead;
    for (platform::ByteReader in{*bytes}; in.remaining() >= kRecordSize;) {
        // Items in braces are evaluated from left to right, so the reads follow the record's
        // layout. A file of 50 bytes gives two records and leaves 2 bytes.
        entries.push_back(
            {in.read<std::uint32_t>(), in.read<std::uint32_t>(), in.text(kTextWidth), in.text(kTextWidth)});
    }
    return file.close() ? kOk : kRecfileNotClosed;
}

Status recfile_write(std::string const& path, std::span<ZwydDirEntry const> entries) {
    File file{path, OpenMode::kWrite};
    if (!file.is_open()) return kRecfileNotOpened;
    for (auto const& entry : entries) file.write(encoded(entry));
    // Flushing first lets a failed write be told from a failed close.
    if (!file.flush()) return kRecfileNotWritten;
    return file.close() ? kOk : kRecfileNotClosed;
}

Status lockfile_write(std::string const& path) {
    return write_lock(path, kLockBanner, kPlainLockNotCreated, kPlainLockNotClosed);
}

Status lockfile_write_owner(std::string const& path, std::string_view owner, std::string* cause) {
    return write_lock(path, kLockBanner + ("Lock by " + std::string{owner}) + '\n', kLockNotCreated, kLockNotClosed,
                      cause);
}

Status file_remove(std::string const& path) { return platform::remove_file(path) ? kOk : kFileNotRemoved; }

}  // namespace qxeva
