/*
 * Lists recordings in two ways: as a Dir of the newest ones that pass a filter, and as a set of
 * those around a point in time. For a Dir, the filter becomes SQL conditions on recordings joined
 * with their devices, the newest rows are taken up to a limit, events are loaded and the list is
 * delivered oldest first. For a set, SQL picks a window of whole seconds, the rows are thinned out
 * in memory, and each remaining recording is loaded into a block that the set owns. The contents
 * of both must be freed through their own delete functions, which free what each recording holds
 * before the list itself.
 */
#include <algorithm>

#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/sorted_records.hpp"
#include "kd_dat/recordings/recording_table.hpp"
#include "kd_dat/recordings/recording_times.hpp"
#include "platform/bytes.hpp"

using namespace kd_dat;

namespace {

constexpr int kDirectoryLimit = 10000;
// Lies below both kinds of test in matchRecordingFilter. Some fields apply from 1 on, others from
// 0 on, where 0 is a value to search for; -1 would do as well, as it does for filter_reason.
constexpr std::int16_t kAny = -2;
constexpr std::int32_t kAllDeviceTypes = 65535;
constexpr std::int32_t kAllWriters = 4095;
constexpr std::int32_t kDefaultWriterMask = 65535;

/// CROSS makes SQLite walk the recordings by their index, in order, and not start from the devices.
auto const kRecordingsOfDevices =
    kRecordings.joining("CROSS JOIN _device_ ON _device_.device_id = recording.device_id");

// Begins with the fields of compareRecordings in the same order, so the list, once reversed, is
// sorted as that function compares.
constexpr std::string_view kNewestFirst =
    "time_sec DESC, time_msec DESC, recording.device_id DESC, mv_writer DESC, reason DESC, group_id DESC, record_id "
    "DESC";

/// The conditions under which a recording, joined with its device, passes the filter.
Where matchRecordingFilter(DirFilter const& filter) {
    Where where;
    // The placeholder is named after the parameter, as in "ifnull(region_id, 0) = :region_id", so
    // each name may be used for only one value in a Where.
    auto const require = [&](bool applies, std::string const& expression, Parameter const& value) {
        if (applies) where.also(expression + " = :" + std::string{value.name()}, {value});
    };
    // For recordings of a type other than 1 these columns count as 0. A filter on group, dau or
    // channel, which starts at 1, therefore excludes them, while a binary_index of 0 lets them
    // pass.
    auto const require_of_group = [&](bool applies, std::string_view column, int value) {
        require(applies, "iif(recording_type = 1, " + std::string{column} + ", 0)", {column, value});
    };
    where
        .also("time_sec BETWEEN :first AND :last",
              {{"first", filter.filter_start_time}, {"last", filter.filter_end_time}})
        .equal_if(filter.filter_device_id >= 1, {"recording.device_id", filter.filter_device_id})
        .equal_if(filter.filter_reason >= 0, {"reason", filter.filter_reason})
        .equal_if(filter.filter_event_id >= 1, {"event_id", filter.filter_event_id})
        .equal_if(filter.filter_nominal_voltage >= 0, {"recording.nominal_voltage", filter.filter_nominal_voltage});
    require_of_group(filter.filter_group_id >= 1, "group_id", filter.filter_group_id);
    require_of_group(filter.filter_dau_id >= 1, "dau_id", filter.filter_dau_id);
    require_of_group(filter.filter_chn_id >= 1, "chn_id", filter.filter_chn_id);
    require_of_group(filter.filter_binary_index >= 0, "binary_index", filter.filter_binary_index);
    // A missing region counts as 0, so a filter value of 0 finds the recordings without one. The
    // gateway works the same way.
    require(filter.filter_region_id >= 0, "ifnull(region_id, 0)", {"region_id", filter.filter_region_id});
    require(filter.filter_gateway_id >= 0, "ifnull(gateway_id, 0)", {"gateway_id", filter.filter_gateway_id});
    // The id only switches the condition on; what is compared is the name, with upper and lower
    // case kept apart.
    require(filter.filter_substation_id >= 0, "substation_name COLLATE BINARY",
            {"substation", field_text(filter.filter_substation_name)});
    require(filter.filter_element_id >= 0, "element_name COLLATE BINARY",
            {"element", field_text(filter.filter_element_name)});
    // One shared bit is enough here, while the writer mask below must cover all bits of mv_writer:
    // mask 6 passes writers 2, 4 and 6, but not 3.
    if (filter.filter_device_type_mask != kAllDeviceTypes)
        where.also("(device_type & :types) <> 0", {{"types", filter.filter_device_type_mask}});
    if (filter.filter_writer_mask != kAllWriters)
        where.also("(mv_writer & :writers) = mv_writer", {{"writers", filter.filter_writer_mask}});
    return where;
}

/// Oldest first.
std::vector<RecordingRecord> newest_recordings(Where const& where, std::size_t limit) {
    std::vector<RecordingRecord> recordings;
    // The walk checks the limit only after adding a row, so a limit of 0 would still give one.
    if (limit == 0) return recordings;
    kRecordingsOfDevices.for_each(where, kNewestFirst, [&](RecordingRow const& row) {
        recordings.push_back(recording_of(row));
        return recordings.size() < limit;
    });
    std::ranges::reverse(recordings);
    return recordings;
}

std::vector<std::int32_t> devices_of(RecordingSetRecord const& set) {
    // A missing block or a negative count gives an empty list, which members_of takes as no
    // restriction.
    std::vector<std::int32_t> devices(set.hDevices != 0 ? std::max<int>(set.nCountDevices, 0) : 0);
    std::span<char> const bytes =
        required_bytes(set.hDevices, std::ssize(devices) * std::int64_t{sizeof(std::int32_t)});
    platform::ByteReader list{{bytes.data(), bytes.size()}};
    for (std::int32_t& device : devices) device = list.read<std::int32_t>();
    return devices;
}

std::vector<RecordingRow> members_of(RecordingSetRecord const& set) {
    Moment const centre = moment_of(set.time);
    // Computed as double, so that a time near the end of the int32_t range plus the interval
    // cannot overflow.
    double const first = static_cast<double>(centre.seconds) - set.interval;
    double const last = static_cast<double>(centre.seconds) + set.interval;
    std::vector<std::int32_t> const devices = devices_of(set);

    auto rows =
        kRecordings.select(Where{}.also("time_sec BETWEEN :first AND :last", {{"first", first}, {"last", last}}));
    std::erase_if(rows, [&](RecordingRow const& row) {
        RecordingRecord const& recording = row.head;
        // SQL compares whole seconds only, so the milliseconds are applied here at the two edges.
        // With a centre of 100.500 and an interval of 10, SQL gives seconds 90 to 110; 90.499 and
        // 110.501 are dropped, 90.500 and 110.500 stay.
        if (recording.time_sec == first && recording.time_msec < centre.milliseconds) return true;
        if (recording.time_sec == last && recording.time_msec > centre.milliseconds) return true;
        // Without a device list the writer mask is not applied either.
        if (devices.empty()) return false;
        return std::ranges::count(devices, int{recording.device_id}) == 0 ||
               (set.writerMask & static_cast<std::uint32_t>(recording.mv_writer)) == 0;
    });
    return rows;
}

}  // namespace

void initRecordingDir(Dir* dir) {
    if (dir == nullptr) return;
    initDir(dir);
    DirFilter& filter = dir->filter;
    filter.filter_region_id = filter.filter_gateway_id = filter.filter_device_id = kAny;
    filter.filter_network_id = filter.filter_substation_id = filter.filter_element_id = filter.filter_element2_id =
        kAny;
    filter.filter_group_id = filter.filter_dau_id = filter.filter_chn_id = filter.filter_binary_index = kAny;
    filter.filter_device_type_mask = kAllDeviceTypes;
    filter.filter_writer_mask = kDefaultWriterMask;
    filter.filter_end_time = kMaxLongId;
    filter.filter_nominal_voltage = kAny;
    filter.filter_reason = -1;
}

KdStatus loadRecordingDir(Dir* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadRecordingDir.");
        require_empty(*dir);
        return loadRecordingDirFromDatabase(dir, kDirectoryLimit, nullptr);
    });
}

KdStatus loadRecordingDirFromDatabase(Dir* dir, int16_t nCount, int32_t* total) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadRecordingDirFromDatabase. nCount : %d", nCount);
        // Set before the checks below, so that the caller finds 0 when one of them fails.
        if (total != nullptr) *total = 0;
        require_empty(*dir);
        if (nCount < 0) fail(KD_WRONG_PARAMETER);

        Where const where = matchRecordingFilter(dir->filter);
        std::size_t const limit = std::min<int>(nCount, kDirectoryLimit);
        auto recordings = newest_recordings(where, limit);
        // A list shorter than the limit is complete, so its size is the total and the count query
        // is spared. A full list may have been cut: with a limit of 100 and 250 matches the total
        // is 250. With nCount 0 a caller gets the total alone.
        if (total != nullptr) {
            *total =
                recordings.size() < limit ? static_cast<int32_t>(recordings.size()) : kRecordingsOfDevices.count(where);
        }
        for (RecordingRecord& recording : recordings) {
            if (recording.event_id > 0) check(loadRecording(&recording, KD_EVENT));
        }
        deliver(*dir, recordings);
    });
}

int16_t compareRecordings(RecordingRecord const* a, RecordingRecord const* b) {
    // A missing recording compares as equal to any other.
    if (a == nullptr || b == nullptr) return 0;
    int16_t const order = order_by({a->time_sec, a->time_msec, a->device_id, a->mv_writer, a->reason},
                                   {b->time_sec, b->time_msec, b->device_id, b->mv_writer, b->reason});
    // The group_id breaks a tie only when `a` is a group recording; for other types, equal fields
    // up to here mean equal recordings.
    if (order != 0 || a->recording_type != KD_GROUP_RECORDING) return order;
    return order_by({a->type.group.group_id}, {b->type.group.group_id});
}

KdStatus deleteRecordingDirContents(Dir* dir) {
    return guarded({dir}, [&] {
        // Frees what each recording holds while its handles can still be reached; removeAll then
        // discards the elements.
        for (RecordingRecord& recording : elements_held<RecordingRecord>(*dir)) deleteRecordingContents(&recording);
        removeAll(dir);
    });
}

KdStatus loadRecordingSet(RecordingSetRecord* set, uint32_t flags) {
    return guarded({set}, [&] {
        trace_line("Funktion loadRecordingSet.");
        trace_line("Zeitintervall %.24s +/-%03d s", set->time, set->interval);
        // A set that still holds recordings is refused, since its handle would be overwritten and
        // the block lost.
        if (set->nCountRecordings >= 1 || set->hRecordings != 0) fail(KD_WRONG_PARAMETER);
        // A mask of 0 stands for all writers. The change stays in the caller's set.
        if (set->writerMask == 0) set->writerMask = ~uint32_t{0};
        set->nCountRecordings = 0;

        std::vector<RecordingRow> const members = members_of(*set);
        if (members.empty()) return;
        // Checked before the count is narrowed to int16_t. An empty result has already returned,
        // with the handle still 0.
        if (members.size() > kMaxDirCount) fail(KD_OUT_OF_MEMORY);
        set->hRecordings = allocate(std::ssize(members) * std::int64_t{sizeof(RecordingRecord)});
        // Entered before the loads, so that deleteRecordingSetContents can free the set however
        // they end.
        set->nCountRecordings = static_cast<int16_t>(members.size());
        auto member = members.begin();
        for (RecordingRecord& recording : records_held<RecordingRecord>(set->hRecordings, set->nCountRecordings)) {
            RecordingRecord const& header = member++->head;
            trace_line("Aufzeichnung mit device_id : %d, record_id : %d laden.", header.device_id, header.record_id);
            // Only the id is taken over from the row; KD_RECORDING is added to the caller's flags
            // so that the recording itself is loaded too. One that fails to load keeps its place
            // in the set.
            recording.record_id = header.record_id;
            loadRecording(&recording, flags | KD_RECORDING);  // One damaged recording does not withhold the others.
        }
    });
}

KdStatus deleteRecordingSetContents(RecordingSetRecord* set) {
    return guarded({set}, [&] {
        trace_line("Funktion deleteRecordingSetContents.");
        for (auto& recording : records_held<RecordingRecord>(set->hRecordings, set->nCountRecordings)) {
            deleteRecordingContents(&recording);
        }
        GlobalFree(set->hRecordings);
        // With handle and count at 0, loadRecordingSet accepts the set again.
        set->hRecordings = 0;
        set->nCountRecordings = 0;
    });
}
