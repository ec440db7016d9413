// Views of the blocks that records hold by handle. A count or length in a record is never trusted beyond its block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "kd_dat/frame/guard.hpp"

namespace kd_dat {

/// A zero-filled block. Fails with KD_OUT_OF_MEMORY, also for a negative size.
KdHandle allocate(std::int64_t size);
KdHandle allocate_copy(std::span<char const> bytes);

/// The whole block; empty for an unknown handle.
std::span<char> bytes_of(KdHandle handle);

/// The first `length` bytes; nothing when the block does not hold that many.
std::optional<std::span<char>> leading_bytes(KdHandle handle, std::int64_t length);

/// The same, failing with KD_WRONG_PARAMETER. A length below 1 needs no block.
std::span<char> required_bytes(KdHandle handle, std::int64_t length);

/// As many of `count` packed records as the block holds.
template <class Record>
std::span<Record> records_held(KdHandle handle, int count) {
    static_assert(alignof(Record) == 1);
    std::span<char> const bytes = bytes_of(handle);
    return {reinterpret_cast<Record*>(bytes.data()),
            std::min<std::size_t>(std::max(count, 0), bytes.size() / sizeof(Record))};
}

/// All `count` records, failing with KD_WRONG_PARAMETER when some are missing.
template <class Record>
std::span<Record> required_records(KdHandle handle, int count) {
    required_bytes(handle, std::int64_t{count} * static_cast<std::int64_t>(sizeof(Record)));
    return records_held<Record>(handle, count);
}

template <class Record, std::size_t Extent>
std::span<char const> raw_bytes(std::span<Record, Extent> records) {
    return {reinterpret_cast<char const*>(records.data()), records.size_bytes()};
}

}  // namespace kd_dat
