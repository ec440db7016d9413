// The compressed channel values that a host delivers, or that a stored part holds: the input is the block. It either
// gives its plain form, which compresses and decompresses to itself, or nothing; a limit only ever cuts it to nothing.
// Through the store of a channel recording, a block that cannot be decompressed gives KD_DECOMPRESSION_FAILED and
// leaves the record without values; one that can is stored plain and loads back as it was.
#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz/kd_dat_installation.hpp"
#include "kd_dat/frame/global_memory.hpp"
#include "kd_dat/stand_ins/compression.hpp"

namespace {

using kd_dat::fuzz::expect_code;
using kd_dat::fuzz::require;

/// What a load takes from one stored part: two header bytes and 32768 bytes of values.
constexpr std::size_t kLargestPart = 32770;
constexpr std::size_t kAnyLength = 2147483647;

AnalogChannelRecordingRecord channel_recording() {
    AnalogChannelRecordingRecord channel{};
    channel.record_id = channel.device_id = channel.dau_id = channel.chn_id = 1;
    channel.value_type = channel.value_structure = 1;
    channel.start_time = 1230000000.0;
    channel.end_time = channel.start_time + 1;
    return channel;
}

std::string_view values_of(AnalogChannelRecordingRecord const& channel) {
    auto const bytes = kd_dat::bytes_of(channel.hValues);
    return {bytes.data(), static_cast<std::size_t>(std::max(+channel.values_len, 0))};
}

/// The block as a host delivers it, stored and loaded again.
void store_delivered(std::span<char const> block, std::optional<std::vector<char>> const& plain) {
    AnalogChannelRecordingRecord delivered = channel_recording();
    delivered.comp_mode = 1;
    delivered.hValues = kd_dat::allocate_copy(block);
    delivered.values_len = static_cast<std::int32_t>(block.size());
    KdStatus const stored = expect_code(storeAnalogChannelRecording(&delivered, KD_CHANNELS | KD_VALUES));
    if (!plain) {
        require(stored == KD_DECOMPRESSION_FAILED && delivered.hValues == 0);
        return;
    }
    require(stored == KD_OK && delivered.comp_mode == 0);
    std::string_view const expected{plain->data(), plain->size()};
    require(values_of(delivered) == expected);
    deleteChannelRecordingContents(&delivered, nullptr);

    AnalogChannelRecordingRecord loaded = channel_recording();
    loaded.values_len = static_cast<std::int32_t>(plain->size());
    require(expect_code(loadAnalogChannelRecording(&loaded, KD_VALUES)) == KD_OK && values_of(loaded) == expected);
    deleteChannelRecordingContents(&loaded, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static kd_dat::fuzz::FreshInstallation const installation;
    static bool const connected = (installation.renew(), connect_db() == KD_OK);
    require(connected);

    std::span<char const> const block{reinterpret_cast<char const*>(data), size};
    auto const plain = kd_dat::decompress_block(block, kAnyLength);
    if (plain) {
        auto const again = kd_dat::compress_block(*plain);
        require(again && kd_dat::decompress_block(*again, kAnyLength) == plain);
    }
    auto const part = kd_dat::decompress_block(block, kLargestPart);
    require(part ? part == plain : !plain || plain->size() > kLargestPart);

    store_delivered(block, plain);
    require(expect_code(save_db(KD_ROLLBACK)) == KD_OK);
    return 0;
}
