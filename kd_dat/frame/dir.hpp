// How the module fills and reads the Dirs and arrays of its callers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "kd_dat/frame/global_memory.hpp"

namespace kd_dat {

inline constexpr int kMaxDirCount = std::numeric_limits<std::int16_t>::max();

inline bool isDirFilled(Dir const& dir) { return dir.elementSize >= 1 || dir.count >= 1; }

/// Fails with KD_WRONG_PARAMETER when the Dir holds elements.
inline void require_empty(Dir const& dir) {
    if (dir.count > 0) fail(KD_WRONG_PARAMETER);
}

/// The elements in place. Fails with KD_WRONG_PARAMETER when they are not records of this kind.
template <class Record>
std::span<Record> elements(Dir const& dir) {
    if (dir.count > 0 && dir.elementSize != sizeof(Record)) fail(KD_WRONG_PARAMETER);
    return required_records<Record>(dir.data, dir.count);
}

/// The same for those who free, and must go on whatever the Dir holds.
template <class Record>
std::span<Record> elements_held(Dir const& dir) {
    return records_held<Record>(dir.data, dir.elementSize == sizeof(Record) ? dir.count : 0);
}

void deliver_bytes(Dir& dir, std::size_t element_size, std::span<char const> bytes);

/// Gives an empty Dir these records. Fails with KD_WRONG_PARAMETER when it is not empty or cannot hold them.
template <class Records>
void deliver(Dir& dir, Records const& records) {
    deliver_bytes(dir, sizeof(records[0]), raw_bytes(std::span{records}));
}

/// Completes each element of a directory with its family's load, unless the flags ask for nothing.
template <class Record>
void complete_elements(Dir const& dir, KdStatus (*load)(Record*, std::uint32_t), std::uint32_t flags) {
    if (flags == 0) return;
    for (Record& record : elements<Record>(dir)) check(load(&record, flags));
}

/// The export that frees a Dir whose elements hold nothing.
KdStatus free_plain_dir(Dir* dir);

/// A number of rows as a 16-bit result, in which it must not turn into an error code.
inline int as_count(std::int64_t rows) { return static_cast<int>(std::min<std::int64_t>(rows, kMaxDirCount)); }

/// Copies as many records as a caller's array takes, and gives their number.
template <class Records, class Record>
int copy_out(Records const& records, Record* array, int capacity) {
    int const count = std::clamp(capacity, 0, as_count(std::ssize(records)));
    if (count > 0 && array == nullptr) fail(KD_WRONG_PARAMETER);
    std::copy_n(records.begin(), count, array);
    return count;
}

/// The closing trace line of the exports that fill an array. Gives `delivered`.
int traced_delivery(int capacity, std::int64_t delivered);

/// For the exports that copy what fits and give the number of all the rows.
template <class Records, class Record>
int copy_out_and_count_all(Records const& records, Record* array, int capacity) {
    copy_out(records, array, capacity);
    return traced_delivery(capacity, std::ssize(records));
}

/// The closing trace line of the filters.
void trace_copied(std::size_t copied, std::size_t available);

/// Marks each record of `source` as selected (0) or not (1), and gives the selected ones.
template <class Record, class Predicate>
std::vector<Record> select_and_mark(std::span<Record> source, Predicate const& selects) {
    std::vector<Record> selected;
    for (Record& record : source) {
        record.selection_mark = selects(record) ? 0 : 1;
        if (record.selection_mark == 0) selected.push_back(record);
    }
    return selected;
}

/// Delivers what a filter has selected from `available` records.
template <class Records>
void deliver_filtered(Dir& target, Records const& selected, std::size_t available) {
    deliver(target, selected);
    trace_copied(selected.size(), available);
}

/// A Dir of the module's own, freed on every way out.
struct LocalDir : Dir {
    LocalDir() { initDir(this); }
    LocalDir(LocalDir const&) = delete;
    LocalDir& operator=(LocalDir const&) = delete;
    ~LocalDir() { removeAll(this); }
};

}  // namespace kd_dat
