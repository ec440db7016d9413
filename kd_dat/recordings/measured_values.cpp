/*
 * Keeps the values of a channel recording as numbered rows of measured_values, each with a blob
 * for up to 32768 bytes of values. A plain blob is a two-byte header and the values; a compressed
 * one holds both packed together. write_values cuts the values into parts and read_values joins
 * them again, so the two must agree on part size and header. The other functions size blocks for a
 * load, give the length that an append keeps, and unpack values that a caller delivers compressed.
 */
#include "kd_dat/recordings/measured_values.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "kd_dat/frame/global_memory.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/recordings/recording_times.hpp"
#include "kd_dat/stand_ins/compression.hpp"

namespace kd_dat {
namespace {

// Stored parts depend on this: read_plain takes no more than this from a part, and readable_length
// assumes that no part gives more.
constexpr std::size_t kPartValues = 32768;
constexpr std::array<char, 2> kPartHeader{};
constexpr std::size_t kLargestPart = kPartHeader.size() + kPartValues;
constexpr double kStartTolerance = 1.0;  // seconds

struct Part {
    ChannelKey key;
    std::int32_t part_id;
    std::int16_t comp_mode;
    std::int32_t part_len;
    BlobReference part;
};

auto const kParts = KD_TABLE(Part, "measured_values", KD_KEY(key.record_id), KD_KEY(key.device_id), KD_KEY(key.dau_id),
                             KD_KEY(key.chn_id), KD_KEY(key.value_type), KD_KEY(part_id), KD_KEY(key.start_time),
                             KD_COLUMN(comp_mode), KD_COLUMN(part_len), KD_COLUMN(part));

std::size_t read_plain(BlobReader& blob, std::span<char> values) {
    std::array<char, kPartHeader.size()> header{};
    // Moves the reader past the header, so that the next read starts at the values.
    blob.read(header);
    return blob.read(values.first(std::min(values.size(), kPartValues)));
}

std::size_t read_compressed(BlobReader& blob, std::span<char> values) {
    std::vector<char> block(std::min<std::size_t>(blob.size(), kLargestPart));
    blob.read(block);
    auto const plain = decompress_block(block, kLargestPart);
    if (!plain) fail(KD_DECOMPRESSION_FAILED);
    // A block that unpacks to fewer bytes than the header would put the start of the subspan past
    // its end. With the minimum it gives an empty part instead.
    auto const part = std::span{*plain}.subspan(std::min(kPartHeader.size(), plain->size()));
    std::size_t const count = std::min(part.size(), values.size());
    std::copy_n(part.begin(), count, values.begin());
    return count;
}

/// A part of a slightly different start is meant, unless the key has parts of its own: then it is a neighbour's.
bool belongs_to(ChannelKey const& key, Part const& part) {
    // Tested first, so that the usual exact match needs no query. For a key at 100.0, a part at
    // 100.4 is taken only if no part starts at exactly 100.0; one at 101.0 is never taken.
    if (part.key.start_time == key.start_time) return true;
    return std::abs(part.key.start_time - key.start_time) < kStartTolerance && kParts.count(key.where()) == 0;
}

void trace_skipped(ChannelKey const& key, Part const& part) {
    Moment const stored = truncated_moment(part.key.start_time);
    Moment const wanted = truncated_moment(key.start_time);
    trace_line("Funktion loadAnalogChannelRecording: dataset skipper, start_time: %d,%03d, start_time_filter: %d,%03d",
               stored.seconds, stored.milliseconds, wanted.seconds, wanted.milliseconds);
}

/// Read once for all the channels that one call of the host stores.
bool compression_required() {
    static std::uint64_t read_in_call = 0;
    static bool required = false;
    // The exchange notes the current call and returns the one noted before, so the setting is read
    // again only when the number has changed.
    if (std::exchange(read_in_call, host_call_number()) != host_call_number())
        required = int_setting("DataCompression", 0) == 1;
    return required;
}

/// Nothing when the result would be larger than a load reads.
std::optional<std::vector<char>> compressed_part(std::span<char const> values) {
    trace_line("Compression required! Call compression function");
    // The header is packed together with the values, because read_compressed strips it after
    // unpacking.
    std::vector<char> plain(kPartHeader.size() + values.size());
    std::ranges::copy(values, plain.begin() + kPartHeader.size());
    auto block = compress_block(plain);
    // read_compressed reads at most kLargestPart bytes, so a longer block would be cut off and
    // could not be unpacked. The part is then stored plain.
    if (block && block->size() > kLargestPart) block.reset();
    return block;
}

// Takes the part by value, so that a comp_mode set here does not carry over to the next part,
// which may be stored plain.
void insert_part(Part part, std::span<char const> values, bool compress) {
    if (auto const block = compress ? compressed_part(values) : std::nullopt) {
        part.comp_mode = kCompressed;
        part.part_len = static_cast<std::int32_t>(block->size());
        trace_line("Create BLOB for compressed data, Size: %d", part.part_len);
        part.part = create_blob({*block});
    } else {
        // Counts the values without the header, so the blob is two bytes longer. For a compressed
        // part, part_len is the size of the whole blob.
        part.part_len = static_cast<std::int32_t>(values.size());
        trace_line("Create BLOB for data, Size: %d", part.part_len);
        part.part = create_blob({kPartHeader, values});
    }
    trace_line("BLOB created and written");
    trace_line("Update not successful, try insert, part_id=%d", part.part_id);
    kParts.insert(part);
}

/// The parts that may hold the key's values: an analog recording's of any time, for its parts may start a little
/// apart from it.
Where stored_parts(ChannelKind kind, ChannelKey const& key) {
    return kind == ChannelKind::kAnalog ? key.at_any_time() : key.where();
}

}  // namespace

std::int32_t read_values(ChannelKind kind, ChannelKey const& key, std::span<char> values) {
    std::size_t offset = 0;
    kParts.for_each(stored_parts(kind, key), {}, [&](Part const& part) {
        if (!belongs_to(key, part)) {
            trace_skipped(key, part);
            return true;
        }
        BlobReader blob{part.part};
        std::span<char> const rest = values.subspan(offset);
        std::size_t const count = part.comp_mode == kCompressed ? read_compressed(blob, rest) : read_plain(blob, rest);
        offset += count;
        // Nothing read means that `values` is full or the part is empty; either ends the walk. A
        // skipped neighbour does not.
        return count > 0;
    });
    return static_cast<std::int32_t>(offset);
}

std::int32_t readable_length(ChannelKind kind, ChannelKey const& key, std::int32_t expected) {
    auto constexpr kOnePart = static_cast<std::int64_t>(kPartValues);
    if (expected <= kOnePart) return expected;  // no need to count the parts
    // For an analog key this also counts parts of other start times, so it is an upper bound. An
    // expected 100000 with two parts gives 65536, and with none 32768.
    std::int64_t const parts = kParts.count(stored_parts(kind, key));
    return static_cast<std::int32_t>(std::min<std::int64_t>(expected, std::max<std::int64_t>(parts, 1) * kOnePart));
}

void write_values(ChannelKind kind, ChannelKey const& key, std::span<char const> values, std::uint32_t flags) {
    Part part{};
    part.key = key;
    if ((flags & KD_APPEND) != 0) {
        // Locked before the highest number is read, so that no other writer can take the numbers
        // that follow it.
        take_write_lock();
        part.part_id = select_int("MAX(part_id)", kParts.name(), key.where());
    } else {
        kParts.remove(key.where());
    }
    bool const compress = kind == ChannelKind::kAnalog && compression_required();
    // 70000 bytes make parts of 32768, 32768 and 4464. Numbers are raised before use, so a new set
    // starts at 1. Without any values no part is written, and unless appending the key is left
    // with none.
    for (std::size_t offset = 0; offset < values.size(); offset += kPartValues) {
        ++part.part_id;
        insert_part(part, values.subspan(offset, std::min(kPartValues, values.size() - offset)), compress);
    }
}

std::int32_t kept_length(ChannelKey const& key, std::uint32_t flags) {
    if ((flags & KD_APPEND) == 0) return 0;
    take_write_lock();
    return select_int("values_len", kChannelRecordingTable, key.where());
}

void decompress_delivered(AnalogRecording& channel) {
    if (channel.comp_mode != kCompressed) return;
    trace_line("Compressed data delivered! First decompress!");
    auto const plain = decompress_block(delivered_values(channel.hValues, channel.values_len), kMaxLongId);
    // The unpacked values are a copy of their own, so the old block can go before the result is
    // checked. A failure then leaves no damaged block in the record.
    deleteChannelRecordingContents(&channel, nullptr);
    if (!plain) fail(KD_DECOMPRESSION_FAILED);
    channel.hValues = allocate_copy(*plain);
    channel.values_len = static_cast<std::int32_t>(plain->size());
    // Marks the block as plain, so that another store of this record does not try to unpack it
    // again.
    channel.comp_mode = 0;
}

std::span<char> delivered_values(KdHandle handle, std::int32_t length) {
    auto const values = leading_bytes(handle, length);
    if (!values) {
        trace_line("Cannot access delivered data: %x, Length: %d!", handle, length);
        fail(KD_OUT_OF_MEMORY);
    }
    return *values;
}

}  // namespace kd_dat
