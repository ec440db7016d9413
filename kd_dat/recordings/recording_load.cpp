#include <algorithm>

#include "kd_dat/events_topology/event_summary.hpp"
#include "kd_dat/frame/dir.hpp"
#include "kd_dat/recordings/channel_tables.hpp"
#include "kd_dat/recordings/recording_table.hpp"

using namespace kd_dat;

namespace {

void loadRecordingHeader(RecordingRecord& recording) {
    auto const id = recording.record_id == KD_LOOK_UP ? find_by_identity(recording) : std::int32_t{recording.record_id};
    if (!id) fail(KD_NOT_FOUND);
    recording = {};
    RecordingRow row{};
    row.head.record_id = *id;
    if (!kRecordings.load(row)) fail(KD_NOT_FOUND);
    recording = recording_of(row);
}

void load_event_summary(RecordingRecord& recording) {
    EventRecord event{};
    event.event_id = recording.event_id;
    if (event.event_id > 0) loadEvent(&event, KD_EVENT);  // A recording is worth loading without its event.
    copy_event_results(event, recording.event);
}

void require_no_channels(RecordingRecord const& recording) {
    if (recording.nCountAnalog != 0 || recording.nCountBinary != 0) fail(KD_WRONG_PARAMETER);
}

template <class Channel>
KdHandle array_of(std::vector<Channel> const& channels, char const* title) {
    if (channels.empty()) return 0;
    if (channels.size() > kMaxDirCount) fail(KD_OUT_OF_MEMORY);
    std::span<char const> const bytes = raw_bytes(std::span{channels});
    trace_line("%s : %d Eintr\344ge ben\366tigen %u kByte", title, static_cast<int>(channels.size()),
               static_cast<unsigned>(bytes.size() / 1024));
    return allocate_copy(bytes);
}

void load_channel_rows(RecordingRecord& recording) {
    Where const own{{"record_id", recording.record_id}};
    auto analog = kAnalogRecordings.select(Where{own}.also(kIsAnalog));
    for (AnalogRecording& channel : analog) {
        channel.transformation_ratio = factor_or_one(channel.transformation_ratio);
        channel.scale_factor = factor_or_one(channel.scale_factor);
    }
    recording.hAnalogChannelRecordings = array_of(analog, "AnalogChannelRecordings");
    recording.nCountAnalog = static_cast<std::int16_t>(analog.size());

    auto const binary = kBinaryRecordings.select(Where{own}.also(kIsBinary));
    recording.hBinaryChannelRecordings = array_of(binary, "BinaryChannelRecordings");
    recording.nCountBinary = static_cast<std::int16_t>(binary.size());
}

void load_channel_values(RecordingRecord const& recording, std::uint32_t flags) {
    for (AnalogRecording& channel : analog_channels_held(recording)) {
        KdStatus const result = loadAnalogChannelRecording(&channel, flags);
        if (result < 0) deleteChannelRecordingContents(&channel, nullptr);
        check(result);
    }
    for (BinaryRecording& channel : binary_channels_held(recording)) {
        KdStatus const result = loadBinaryChannelRecording(&channel, flags);
        if (result < 0) deleteChannelRecordingContents(nullptr, &channel);
        check(result);
    }
}

template <class Channel>
KdHandle zeroed_array(int count) {
    return count > 0 ? allocate(count * static_cast<std::int64_t>(sizeof(Channel))) : 0;
}

}  // namespace

KdStatus loadRecording(RecordingRecord* recording, uint32_t flags) {
    return guarded({recording}, [&] {
        trace_line("Funktion loadRecording. lRecordId : %d", recording->record_id);
        if ((flags & KD_RECORDING) != 0) loadRecordingHeader(*recording);
        if ((flags & KD_EVENT) != 0) load_event_summary(*recording);
        uint32_t const channel_flags = flags & ~(KD_RECORDING | KD_EVENT);
        if (channel_flags == 0) return;
        KdStatus const result = loadRecordingChannels(recording, channel_flags);
        if (result < 0) deleteRecordingContents(recording);
        check(result);
    });
}

KdStatus loadRecordingChannels(RecordingRecord* recording, uint32_t flags) {
    return guarded({recording}, [&] {
        trace_line("Funktion loadRecordingChannels. record_id : %d", recording->record_id);
        require_no_channels(*recording);
        if ((flags & KD_CHANNELS) == 0) return;
        ReadSnapshot const snapshot;  // Rows and values must match, whatever another process commits in between.
        load_channel_rows(*recording);
        if ((flags & KD_VALUES) != 0) load_channel_values(*recording, flags & ~KD_CHANNELS);
    });
}

KdStatus newChannelRecording(RecordingRecord* recording, int16_t nCountAnalog, int16_t nCountBinary) {
    return guarded({recording}, [&] {
        trace_line("Funktion newChannelRecording. nCountAnalog : %d, nCountBinary: %d", nCountAnalog, nCountBinary);
        require_no_channels(*recording);
        recording->hAnalogChannelRecordings = zeroed_array<AnalogRecording>(nCountAnalog);
        recording->nCountAnalog = nCountAnalog;
        recording->hBinaryChannelRecordings = zeroed_array<BinaryRecording>(nCountBinary);
        recording->nCountBinary = nCountBinary;
    });
}

KdStatus deleteRecordingContents(RecordingRecord* recording) {
    return guarded({recording}, [&] {
        for (AnalogRecording& channel : analog_channels_held(*recording))
            deleteChannelRecordingContents(&channel, nullptr);
        for (BinaryRecording& channel : binary_channels_held(*recording))
            deleteChannelRecordingContents(nullptr, &channel);
        GlobalFree(recording->hAnalogChannelRecordings);
        GlobalFree(recording->hBinaryChannelRecordings);
        recording->hAnalogChannelRecordings = recording->hBinaryChannelRecordings = 0;
        recording->nCountAnalog = recording->nCountBinary = 0;
    });
}

int32_t getRecordingSize(RecordingRecord const* recording) {
    if (recording == nullptr) return 0;
    std::int64_t size = 0;
    for (AnalogRecording const& channel : analog_channels_held(*recording)) size += channel.values_len;
    for (BinaryRecording const& channel : binary_channels_held(*recording)) size += channel.values_len;
    return static_cast<int32_t>(std::min<std::int64_t>(size, kMaxLongId));
}
