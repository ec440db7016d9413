/*
 * Hands out blocks of global memory and, while enabled, writes each allocation, resize and release
 * both as a 36-byte binary record and as a line of text. Counters for the closing statistics are
 * kept beside the logs. The analysis uses neither the counters nor the text: it reads the binary
 * log back by name, links each allocation to the next event of its handle and posts those that no
 * release follows.
 */
#include "frame/allocation_tracker.hpp"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/bytes.hpp"

namespace qxeva {
namespace {

// One byte of event, 3 reserved, 4 of block handle, 24 of file name and 4 of line number make 36.
// A change to one field needs this sum, `memcheck_log` and `read_records` changed together.
constexpr std::size_t kRecordSize = 36;
constexpr std::size_t kReservedBytes = 3;
constexpr std::size_t kFileFieldWidth = 24;
constexpr std::size_t kLongestFileName = 20;

struct LogRecord {
    MemCheck::Event event;
    MemCheck::Block block;
    std::string file;
    std::int32_t line;
    /// For an allocation, the next allocation or release of the same block.
    std::optional<MemCheck::Event> followed_by;
};

// Takes whole records only, so a cut last record is dropped. `latest` maps a handle to the index
// of its newest record; a pointer would not do, because `records` moves its elements as it grows.
std::vector<LogRecord> read_records(std::string_view log) {
    std::vector<LogRecord> records;
    std::unordered_map<MemCheck::Block, std::size_t> latest;
    for (platform::ByteReader reader{log}; reader.remaining() >= kRecordSize;) {
        auto const event = reader.read<MemCheck::Event>();
        reader.skip(kReservedBytes);
        auto const block = reader.read<MemCheck::Block>();
        // The braces fix the order of the two reads: the file name leaves the log before the line
        // number.
        records.push_back({event, block, reader.text(kFileFieldWidth), reader.read<std::int32_t>(), {}});
        // A resize keeps the handle, so it must not stand between an allocation and its release.
        // For allocate, resize, release, the first record still gets `kRelease`.
        if (event == MemCheck::Event::kResize) continue;
        if (auto const before = latest.find(block); before != latest.end()) records[before->second].followed_by = event;
        latest[block] = records.size() - 1;
    }
    return records;
}

}  // namespace

// The name is kept even when disabled, which lets `memcheck_analyse` read an existing log. If
// either file does not open, nothing is logged, but blocks are still handed out.
int MemCheck::memcheck_init(bool enabled, std::string log_name) {
    *this = {};
    log_name_ = std::move(log_name);
    if (!enabled) return 0;
    binary_log_ = platform::File{log_name_, platform::OpenMode::kWrite};
    text_log_ = platform::TextWriter{log_name_ + ".txt"};
    enabled_ = binary_log_.is_open() && text_log_.is_open();
    return enabled_ ? 0 : kFailed;
}

MemCheck::Block MemCheck::memcheck_alloc(std::size_t size, SourceLocation where) {
    Block const block = size > 0 ? platform::global_alloc(size) : 0;
    if (block != 0) memcheck_log(Event::kAllocation, block, where, size);
    return block;
}

MemCheck::Block MemCheck::memcheck_resize(Block block, std::size_t size, SourceLocation where) {
    bool const traced = enabled_ && tracing(4);
    if (block == 0 && size == 0) {
        trace_printf(traced, "MEMCHECK_DBG: NULL pointer and invalid size passed to resize (%s / line %d)\n",
                     where.file, where.line);
        return 0;
    }
    if (block == 0) {
        Block const first = memcheck_alloc(size, where);
        trace_printf(traced && first == 0,
                     "MEMCHECK_DBG:NULL pointer passed to resize, forcing first allocation of %x (%s / line %d)\n",
                     first, where.file, where.line);
        return first;
    }
    if (size == 0) {
        trace_printf(traced,
                     "MEMCHECK_DBG: call to resize of %x with illegal size, used to free the pointer(%s / line %d)\n",
                     block, where.file, where.line);
        memcheck_free(block, where);
        return 0;
    }
    // On failure the old block is still held and nothing is logged, so a caller must not overwrite
    // its handle with the 0 returned here.
    if (!platform::global_resize(block, size)) {
        trace_printf(traced, "MEMCHECK_DBG: resize of %x yields null pointer (%s / %d)\n", block, where.file,
                     where.line);
        return 0;
    }
    memcheck_log(Event::kResize, block, where, size);
    return block;
}

bool MemCheck::memcheck_free(Block block, SourceLocation where) {
    if (block == 0) return false;
    memcheck_log(Event::kRelease, block, where);
    platform::global_free(block);
    return true;
}

void MemCheck::memcheck_log(Event event, Block block, SourceLocation where, std::size_t size) {
    if (!enabled_) return;
    std::string_view const file = where.file;
    platform::ByteWriter record;
    record.write(event);
    record.zeros(kReservedBytes);
    record.write(block);
    // Keeps the end of a long path: of 26 characters the first 6 are dropped, while a name of up
    // to 20 stays whole.
    record.text(file.substr(file.size() - std::min(file.size(), kLongestFileName)), kFileFieldWidth);
    record.write<std::int32_t>(where.line);
    binary_log_.write(record.bytes());

    // A release can only lower the number held, so it returns before the peak is updated.
    if (event == Event::kRelease) {
        ++releases_;
        text_log_.printf("free\t%x\t%s\t%d\n", block, where.file, where.line);
        return;
    }
    bool const is_new = event == Event::kAllocation;
    ++(is_new ? allocations_ : resizes_);
    most_held_ = std::max(most_held_, allocations_ - releases_);
    text_log_.printf("%s\t%x\t%s\t%d\t%zu\n", is_new ? "alloc" : "realloc", block, where.file, where.line, size);
}

void MemCheck::memcheck_end() {
    if (enabled_) {
        msg_text_printf(MsgLevel::kStatement, "Memory allocation statistics",
                        "%d alloc, %d resize, %d free, up to %d pointers, %d remaining pointers", allocations_,
                        resizes_, releases_, most_held_, allocations_ - releases_);
    }
    *this = {};
}

// Returns 0 even when problems are found; `kFailed` means that the log could not be loaded.
int MemCheck::memcheck_analyse() const {
    std::vector<LogRecord> records;
    try {
        auto const log = platform::read_file(log_name_);
        if (!log) {
            msg_text(MsgLevel::kError, "Check aborted: cannot open file", log_name_);
            return kFailed;
        }
        records = read_records(*log);
    } catch (std::bad_alloc const&) {
        msg_text(MsgLevel::kFatal, "Out of memory: cannot load memory check file");
        return kFailed;
    }

    msg_text_printf(MsgLevel::kStatement, "Analyzing memory objects", "%zu entries", records.size());
    int problems = 0;
    for (auto const& record : records) {
        // After a release a handle may be given out again: allocate, release, allocate yields one
        // problem, the last allocation, which nothing follows.
        if (record.event != Event::kAllocation || record.followed_by == Event::kRelease) continue;
        ++problems;
        if (record.followed_by) {
            msg_text_printf(MsgLevel::kError, "Allocation yields a used pointer", "%x", record.block);
        } else {
            msg_text_printf(MsgLevel::kError, "Dynamic variable not released", "%x (%s:%d)", record.block,
                            record.file.c_str(), record.line);
        }
    }
    msg_text_printf(MsgLevel::kStatement, "Analysis has been completed", "%d problem(s) found", problems);
    return 0;
}

}  // namespace qxeva
