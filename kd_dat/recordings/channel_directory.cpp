/*
 * Fills a Dir with the analog or binary channel recordings that pass its filter, frees such a
 * Dir's contents, and finds the earliest start or latest end in channel_recording. Both loads go
 * through load_directory to a loader that turns the filter into a Where, collects the newest rows
 * up to kMaxDirCount and delivers them oldest first. What a row's own columns can answer is left
 * to SQL; the substation and element of an analog channel are looked up row by row in the
 * configuration.
 */
#include <algorithm>

#include "kd_dat/frame/dir.hpp"
#include "kd_dat/recordings/channel_tables.hpp"

using namespace kd_dat;

namespace {

constexpr std::int32_t kAllWriters = 65535;

/// What both directories select by.
Where overlapping(DirFilter const& filter, std::string_view kind) {
    // The overlap includes both ends: for a filter from 100 to 200, a row from 50 to 100 passes
    // and one from 201 to 300 does not. If the longest recording lasts 30 seconds, the last time
    // condition starts the search at 69. An overlapping row ends at 100 or later and so starts at
    // 70 or later, which leaves one second of margin.
    Where where;
    where.also(kind)
        .also("start_time <= :last AND end_time >= :first",
              {{"first", filter.filter_start_time}, {"last", filter.filter_end_time}})
        // Follows from the overlap, but keeps the search from walking through all earlier rows.
        .also("start_time >= :first - 1 - (SELECT MAX(end_time - start_time) FROM channel_recording)")
        .equal_if(filter.filter_record_id >= 1, {"record_id", filter.filter_record_id})
        .equal_if(filter.filter_device_id >= 1, {"device_id", filter.filter_device_id})
        .equal_if(filter.filter_dau_id >= 1, {"dau_id", filter.filter_dau_id})
        .equal_if(filter.filter_chn_id >= 1, {"chn_id", filter.filter_chn_id});
    // One shared bit is enough: mask 6 passes writers 2 and 3 but not 1. A row whose mv_writer is
    // 0 passes only while this condition is left out.
    if (filter.filter_writer_mask != kAllWriters)
        where.also("(mv_writer & :writers) <> 0", {{"writers", filter.filter_writer_mask}});
    return where;
}

/// As many of the newest rows that pass as a Dir holds, oldest first.
template <class Channel, class Passes>
std::vector<Channel> newest(Table<Channel> const& table, Where const& where, Passes const& passes) {
    std::vector<Channel> channels;
    // Newest first, so that the oldest rows are the ones left out when too many pass. The ids
    // settle the order of rows with equal times.
    table.for_each(where, "start_time DESC, end_time DESC, record_id DESC, device_id DESC, dau_id DESC, chn_id DESC",
                   [&](Channel const& channel) {
                       // Rejected rows do not count towards the limit, so the search goes on past
                       // them.
                       if (passes(channel)) channels.push_back(channel);
                       return channels.size() < kMaxDirCount;
                   });
    std::ranges::reverse(channels);
    return channels;
}

/// By the assignment of the recorded channel or, when that is no longer configured, of its device.
bool is_assigned_as_filtered(AnalogRecording const& recorded, DirFilter const& filter) {
    // Spares the lookups below, which would otherwise run for each row.
    if (filter.filter_substation_id < 1 && filter.filter_element_id < 1) return true;
    auto const passes = [&](auto const& assigned) {
        return (filter.filter_substation_id < 1 || filter.filter_substation_id == assigned.substation_id) &&
               (filter.filter_element_id < 1 || filter.filter_element_id == assigned.element_id);
    };
    AnalogChannelRecord channel{};
    channel.device_id = recorded.device_id;
    channel.dau_id = recorded.dau_id;
    channel.chn_id = recorded.chn_id;
    // Only KD_NOT_FOUND leads on to the device. A configured channel with another assignment is
    // rejected, whatever its device is assigned to.
    if (loadAnalogChannel(&channel, 0) != KD_NOT_FOUND) return passes(channel);
    DeviceRecord device{};
    device.device_id = recorded.device_id;
    // The record starts zeroed, so an id that the load does not fill stays 0 and matches no filter
    // id of 1 or more.
    loadDevice(&device, KD_DEVICE | KD_ASSIGNMENT);
    return passes(device);
}

void loadAnalogChannelRecordingDirFromDatabase(Dir& dir) {
    trace_line("Funktion loadAnalogChannelRecordingDirFromDatabase.");
    DirFilter const& filter = dir.filter;
    auto channels = newest(
        kAnalogRecordings,
        overlapping(filter, kIsAnalog).equal_if(filter.filter_quantity >= 1, {"quantity", filter.filter_quantity}),
        [&](AnalogRecording const& channel) { return is_assigned_as_filtered(channel, filter); });
    for (AnalogRecording& channel : channels)
        channel.transformation_ratio = factor_or_one(channel.transformation_ratio);
    deliver(dir, channels);
}

void loadBinaryChannelRecordingDirFromDatabase(Dir& dir) {
    trace_line("Funktion loadBinaryChannelRecordingDirFromDatabase.");
    DirFilter const& filter = dir.filter;
    // Binary rows have a quantity below 0, so only a negative filter value restricts the search.
    // The filter's substation and element have no effect here.
    deliver(
        dir,
        newest(
            kBinaryRecordingsInFull,
            overlapping(filter, kIsBinary).equal_if(filter.filter_quantity < 0, {"quantity", filter.filter_quantity}),
            [](BinaryRecording const&) { return true; }));
}

KdStatus load_directory(Dir* dir, char const* export_name, void (*from_database)(Dir&)) {
    // The inner guarded turns a failed search into a status, so that the message can be traced
    // before the status is returned.
    return guarded({dir}, [&] {
        trace_line("Funktion %s.", export_name);
        require_empty(*dir);
        KdStatus const result = guarded({}, [&] { from_database(*dir); });
        if (result < 0) trace_line("\r\nVerzeichnis kann nicht geladen werden!");
        return result;
    });
}

// Unlike the directories, this ignores the filter's times, record_id, chn_id and quantity. Mask 6
// passes writers 0, 2 and 4; 3 fails because it has two bits, 8 because it lies outside the mask.
Where extreme_time_conditions(DirFilter const& filter) {
    Where where;
    where.equal_if(filter.filter_device_id >= 1, {"device_id", filter.filter_device_id})
        .equal_if(filter.filter_dau_id >= 1, {"dau_id", filter.filter_dau_id})
        // No writer, or a single one that is in the mask.
        .also("mv_writer >= 0 AND (mv_writer & (mv_writer - 1)) = 0 AND (mv_writer & :writers) = mv_writer",
              {{"writers", filter.filter_writer_mask}});
    std::string const channels =
        "(device_id, dau_id, chn_id) IN (SELECT device_id, dau_id, chn_id FROM analog_channel WHERE ";
    // An element takes precedence: the substation is then not tested. Recordings of channels that
    // analog_channel does not list drop out, with no recourse to the device.
    if (filter.filter_element_id >= 1) {
        where.also(channels + "element_id = :id)", {{"id", filter.filter_element_id}});
    } else if (filter.filter_substation_id >= 1) {
        where.also(channels + "substation_id = :id)", {{"id", filter.filter_substation_id}});
    }
    return where;
}

}  // namespace

KdStatus loadAnalogChannelRecordingDir(Dir* dir) {
    return load_directory(dir, "loadAnalogChannelRecordingDir", loadAnalogChannelRecordingDirFromDatabase);
}

KdStatus loadBinaryChannelRecordingDir(Dir* dir) {
    return load_directory(dir, "loadBinaryChannelRecordingDir", loadBinaryChannelRecordingDirFromDatabase);
}

void makeAnalogChannelRecordingDir(RecordingRecord const* recording, Dir* dir) {
    // The Dir gets the recording's own handle and not a copy, so the channels may be freed through
    // only one of the two. What the Dir held before is overwritten, not freed.
    guarded({recording, dir}, [&] {
        *dir = {sizeof(AnalogRecording), recording->nCountAnalog, recording->hAnalogChannelRecordings, {}};
    });
}

KdStatus deleteAnalogChannelRecordingDirContents(Dir* dir) {
    return guarded({dir}, [&] {
        trace_line("Funktion deleteAnalogChannelRecordingDirContents.");
        // The value blocks go first, because their handles are stored in the elements that
        // removeAll then discards.
        for (AnalogRecording& channel : elements_held<AnalogRecording>(*dir))
            deleteChannelRecordingContents(&channel, nullptr);
        removeAll(dir);
    });
}

int32_t getAnalogChannelRecordingExtTime(DirFilter const* filter, int32_t latest) {
    int32_t result = -1;
    guarded({filter}, [&] {
        Where const where = extreme_time_conditions(*filter);
        std::string const extreme = latest != 0 ? "MAX(end_time)" : "MIN(start_time)";
        int32_t seconds = 0;
        int16_t indicator = 0;
        OutputVariable const outputs[] = {{HostType::kInt32, sizeof seconds, &seconds},
                                          {HostType::kIndicator, sizeof indicator, &indicator}};
        SqlStatus const status =
            send_receive("SELECT " + extreme + " FROM channel_recording" + where.clause(), where.parameters(), outputs);
        // MIN and MAX over no rows still give one row, holding NULL. The negative indicator tells
        // this from a real time, and the result stays -1.
        if (status == kSqlOk && indicator >= 0) result = seconds;
    });
    return result;
}
