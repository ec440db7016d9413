// The values of a channel recording, stored as numbered parts that may each be compressed.
#pragma once

#include <span>

#include "kd_dat/recordings/channel_tables.hpp"

namespace kd_dat {

enum class ChannelKind : std::uint8_t { kAnalog, kBinary };

/// comp_mode of a record or a part that is compressed.
inline constexpr std::int16_t kCompressed = 1;

/// Fills `values` from the front and gives the number of bytes read. An analog key may miss the stored start_time by
/// less than a second. Fails with KD_DECOMPRESSION_FAILED for a damaged part.
std::int32_t read_values(ChannelKind kind, ChannelKey const& key, std::span<char> values);

/// The bytes that a value block needs for an expected length: no more than the key's stored parts can give, and up to
/// one part's worth when it has none.
std::int32_t readable_length(ChannelKind kind, ChannelKey const& key, std::int32_t expected);

/// Replaces the key's parts or, with KD_APPEND among the flags, adds to them.
void write_values(ChannelKind kind, ChannelKey const& key, std::span<char const> values, std::uint32_t flags);

/// The bytes that a store with these flags leaves in front of the new ones: those of the stored row, when it appends.
std::int32_t kept_length(ChannelKey const& key, std::uint32_t flags);

/// Replaces values that the caller has delivered compressed. When they are damaged the record is left without any.
void decompress_delivered(AnalogRecording& channel);

/// The values of a record. Fails with KD_OUT_OF_MEMORY when its block does not hold `length` bytes.
std::span<char> delivered_values(KdHandle handle, std::int32_t length);

}  // namespace kd_dat
