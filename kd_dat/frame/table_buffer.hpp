// The copies in memory of seven much-read tables. A buffer is filled at its first use, and kept in step or discarded by
// this process's own writes. Of other processes' writes only the event buffer learns, by a stamp in "Schema.ini".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/sorted_records.hpp"
#include "kd_dat/frame/statements.hpp"
#include "kd_dat/frame/trace.hpp"
#include "platform/ini_profile.hpp"

namespace kd_dat {

enum class Buffer : std::uint8_t { kAnalogChannels, kBinaryChannels, kConnections, kDaus, kDevices, kEvents, kGroups };

void discard(std::initializer_list<Buffer> buffers);

enum class BufferState : std::uint8_t { kDiscard = 1, kInitialise = 2 };
/// Either state leaves all seven buffers empty.
void setBufferState(BufferState state);

/// Tells the other processes of what the transaction that was just committed has changed.
void publish_buffer_changes();

bool isCacheEnabled();

/// The stamps of "Schema.ini": seconds since 1970, 0 when missing.
std::int32_t readBufferVersion(char const* name);
/// Never lowers the stamp.
void writeBufferVersion(char const* name, std::int32_t at_least = 0);
/// The key of a table's stamp and the value that it is raised to.
using StampChange = platform::IniProfile::Changes::value_type;

/// What a buffer does whatever its records.
class BufferManager {
public:
    struct Description {
        Buffer id;
        char const* name;  ///< in trace lines, and the key of the stamp
        char const* cache_file;
        bool stamped = false;
        /// Set for a table that grows without bound. It is buffered only while a Dir could hold it.
        char const* growing_table = nullptr;
    };

    explicit BufferManager(Description const& description);
    virtual ~BufferManager() = default;
    BufferManager(BufferManager const&) = delete;
    BufferManager& operator=(BufferManager const&) = delete;

    void discard();
    /// Fills the buffer unless it is filled or not in use. The code of the failure when that fails, after it was
    /// reported; the buffer is empty then.
    KdStatus fill();
    /// Discards the buffer before a write and stamps the table as changed.
    void announce_change();
    /// Whether a change was announced and not published yet; it is published once.
    bool take_unpublished_change();
    /// Once the write can be seen, raises the stamp above every one at which a buffer may have been filled without
    /// it: above the one that the stamp file holds `now`. Nothing where the file holds one as high.
    [[nodiscard]] std::optional<StampChange> publish_change(platform::IniProfile const& now) const;

    void read_cache_file();
    void write_cache_file();

protected:
    [[nodiscard]] bool is_in_use() const { return isCacheEnabled() && !too_large_; }
    [[nodiscard]] Description const& description() const { return description_; }

private:
    [[nodiscard]] virtual bool is_empty() const = 0;
    virtual void clear() = 0;
    virtual void load_all() = 0;
    virtual void copy_to(Dir& dir) const = 0;
    virtual void copy_from(Dir const& dir) = 0;

    void follow_stamp();

    Description description_;
    bool too_large_ = false;
    bool unpublished_change_ = false;
    std::int32_t stamp_ = 0;
    std::uint64_t stamp_read_in_call_ = 0;
};

template <class Record>
class TableBuffer final : public BufferManager {
public:
    /// Reads rows from the database, in the buffer's order.
    using Load = std::vector<Record> (*)(Where const&);

    TableBuffer(Description const& described_as, Load load, Compare<Record> compare = nullptr)
        : BufferManager{described_as}, load_{load}, compare_{compare} {}

    /// Hands `use` the table's rows for a directory load. When the buffer has none they come from the database, and
    /// may then be narrowed to those that the load can select.
    template <class Use>
    void with_rows(Use const& use, Where const& narrowing = {},
                   char const* failure_note = "\r\n2.Versuch mi\337lungen!") {
        if (fill() == KD_OK && !rows_.empty()) return use(std::span{rows_});
        std::vector<Record> rows = second_try(narrowing, failure_note);
        use(std::span{rows});
    }

    /// The first row that `matches`. Fails with KD_NOT_FOUND. Without the buffer, only `candidates` are read.
    template <class Matches>
    Record find_first(Where const& candidates, Matches const& matches) {
        return find(candidates, [&](std::span<Record> rows) {
            auto const match = std::ranges::find_if(rows, matches);
            return SearchResult{match != rows.end(), static_cast<std::size_t>(match - rows.begin())};
        });
    }

    /// The same by binary search, for a buffer in the order of its compare function.
    Record find_by_key(Where const& candidates, Record const& key) {
        return find(candidates, [&](std::span<Record> rows) { return searchDir(key, rows, compare_); });
    }

    /// Follows an update or insert that has succeeded, in a sorted buffer.
    void put(Record const& stored) {
        if (rows_.empty()) return;
        SearchResult const place = searchDir(stored, std::span{rows_}, compare_);
        if (place.found) {
            rows_[place.index] = stored;
            return;
        }
        std::vector<Record> rows = std::exchange(rows_, {});  // Discarded if there is no memory for one more.
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(place.index), stored);
        rows_ = std::move(rows);
    }

    /// Follows a delete likewise.
    void erase(Record const& key) {
        SearchResult const place = searchDir(key, std::span{rows_}, compare_);
        if (place.found) rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(place.index));
    }

private:
    [[nodiscard]] bool is_empty() const override { return rows_.empty(); }
    void clear() override { rows_ = std::vector<Record>{}; }
    void load_all() override { rows_ = from_database({}); }
    void copy_to(Dir& dir) const override { deliver(dir, rows_); }

    void copy_from(Dir const& dir) override {
        std::span<Record> const cached = elements<Record>(dir);
        rows_.assign(cached.begin(), cached.end());
    }

    std::vector<Record> from_database(Where const& where) const {
        trace_line("Funktion load%sDirFromDatabase.", description().name);
        return load_(where);
    }

    std::vector<Record> second_try(Where const& narrowing, char const* failure_note) {
        trace_line("\r\nInterner Puffer nicht gef\374llt, es erfolgt 2.Versuch!");
        try {
            std::vector<Record> rows = from_database(narrowing);
            trace_line("2.Versuch gelungen!");
            return rows;
        } catch (Failure const&) {
            trace_note(failure_note);
            discard();
            throw;
        }
    }

    template <class Search>
    Record find(Where const& candidates, Search const& search) {
        // A table that cannot be read says why: a host would take "not found" for a row to store anew.
        check(fill());
        std::vector<Record> fetched;
        if (!is_in_use()) {
            trace_line("Interner Puffer gesperrt, es erfolgt 2.Versuch!");
            fetched = from_database(candidates);
        }
        std::span<Record> const rows = is_in_use() ? rows_ : fetched;
        SearchResult const place = search(rows);
        if (!place.found) fail(KD_NOT_FOUND);
        Record record = rows[place.index];
        if constexpr (requires { record.selection_mark; }) record.selection_mark = 0;
        return record;
    }

    Load load_;
    Compare<Record> compare_;
    std::vector<Record> rows_;
};

/// Runs steps that may find nothing, and says whether they found it. Any other failure goes on.
inline bool is_found(ExportBody steps) {
    KdStatus const status = guarded({}, steps);
    if (status != KD_NOT_FOUND) check(status);
    return status != KD_NOT_FOUND;
}

}  // namespace kd_dat
