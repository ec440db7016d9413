// Output devices and statistic patterns, and the three tables that assign them.
#include "kd_dat/configuration/nested_connection.hpp"
#include "kd_dat/frame/new_ids.hpp"
#include "kd_dat/frame/table.hpp"

using namespace kd_dat;

namespace {

// Two of the tables below join this one through KD_JOINED, so it has to be defined above them. A
// column added or renamed here therefore also changes what kDeviceOutputs and kPatternOutputs
// read, not just the exports for output devices.
auto const kOutputDevices =
    KD_TABLE(OutputDeviceRecord, "output_device", KD_KEY(output_device_id), KD_COLUMN(output_device_name),
             KD_SHORT(output_device_type), KD_COLUMN(windows_name), KD_OPTIONAL(connection_id));

auto const kPatterns = KD_TABLE(StatisticPatternRecord, "statistic_pattern", KD_KEY(pattern_id),
                                KD_COLUMN(pattern_name), KD_COLUMN(ref_norm), KD_COLUMN(q_profile),
                                KD_COLUMN(report_template), KD_COLUMN(start_time), KD_COLUMN(time_int));

// The output device is optional, hence the LEFT JOIN: an output whose output_device_id is NULL
// still yields a row, with the joined columns NULL. Both tables have a column output_device_id, so
// conditions and sort orders must name the table.
auto const kDeviceOutputs =
    KD_TABLE(DeviceOutputRecord, "device_output", KD_KEY(output_id), KD_OPTIONAL(output_device_id),
             KD_OPTIONAL(device_id), KD_COLUMN(group_id), KD_BYTE(global_output), KD_COLUMN(contents),
             KD_COLUMN(format), KD_COLUMN(extentX), KD_COLUMN(extentY), KD_COLUMN(representation),
             KD_JOINED(output_device, kOutputDevices))
        .joining("LEFT JOIN output_device ON output_device.output_device_id = device_output.output_device_id");

// The key is the pair of feeder and pattern, so a feeder can have several patterns. The inner join
// drops an assignment whose pattern no longer exists.
auto const kFeederPatterns =
    KD_TABLE(FeederPatternRecord, "feeder_pattern", KD_KEY(feeder_id), KD_KEY(pattern_id), KD_COLUMN(time_statistic),
             KD_JOINED(statistic_pattern, kPatterns))
        .joining("JOIN statistic_pattern ON statistic_pattern.pattern_id = feeder_pattern.pattern_id");

auto const kPatternOutputs =
    KD_TABLE(PatternOutputRecord, "pattern_output", KD_KEY(pattern_id), KD_KEY(output_device_id),
             KD_JOINED(output_device, kOutputDevices))
        .joining("JOIN output_device ON output_device.output_device_id = pattern_output.output_device_id");

// Takes the rows by value so that each nested output device can be completed before anything
// reaches the caller's directory. Without KD_CONNECTION in the flags the loop changes nothing and
// the rows are delivered as read.
template <class Assignment>
void deliver_with_connections(Dir& dir, std::vector<Assignment> assignments, std::uint32_t flags) {
    for (Assignment& assignment : assignments) check(load_nested_connection(assignment.output_device, flags));
    deliver(dir, assignments);
}

// For replace_rows on tables whose key consists of the assigned ids themselves. The running number
// has no column to go to there, whereas device_output uses it as output_id.
template <class Record>
void keep_as_it_is(Record& /*record*/, std::int16_t /*number*/) {}

}  // namespace

// KD_OUTPUT_DEVICE decides whether the row is read first. Without it the record counts as loaded
// already and its connection_id is used as it stands, which is how loadOutputDeviceDir calls this.
KdStatus loadOutputDevice(OutputDeviceRecord* device, uint32_t flags) {
    return guarded({device}, [&] {
        trace_line("Funktion loadOutputDevice. nOutputDeviceId : %d", device->output_device_id);
        if ((flags & KD_OUTPUT_DEVICE) != 0) {
            check_id(device->output_device_id, "output_device_id");
            kOutputDevices.get(*device);
            // Emptied because load_nested_connection leaves the field alone when the flags don't
            // ask for a connection or the device has none. Otherwise a connection from an earlier
            // use of the record could remain beside the new row.
            device->connection = {};
        }
        return load_nested_connection(*device, flags);
    });
}

// An output_device_id of 0 asks for a new device. The new id is written into the caller's record
// before the check and the store, so the caller can read it there afterwards.
KdStatus storeOutputDevice(OutputDeviceRecord* device) {
    return guarded({device}, [&] {
        trace_line("Funktion storeOutputDevice. nOutputDeviceId : %d", device->output_device_id);
        if (device->output_device_id == 0) device->output_device_id = new_short_id(KD_ID_OUTPUT_DEVICE);
        // The row holds just the connection_id, so the nested connection is not stored. The
        // caller's record comes back with it emptied and needs loadOutputDevice to fill it again.
        device->connection = {};
        check_id(device->output_device_id, "output_device_id");
        kOutputDevices.store(*device, "Neuen Eintrag in Tabelle outputDevice einf\374gen.");
    });
}

KdStatus deleteOutputDevice(int16_t output_device_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteOutputDevice. OutputDeviceId : %d", output_device_id);
        kOutputDevices.remove({{"output_device_id", output_device_id}});
    });
}

KdStatus loadOutputDeviceDir(Dir* dir, uint32_t flags) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadOutputDeviceDir.");
        deliver(*dir, kOutputDevices.select({}, "output_device_name"));
        // The rows have just been read, so KD_OUTPUT_DEVICE is masked out to avoid a second query
        // for each device. Flags of KD_OUTPUT_DEVICE | KD_CONNECTION thus arrive as KD_CONNECTION
        // alone.
        complete_elements(*dir, loadOutputDevice, flags & ~KD_OUTPUT_DEVICE);
    });
}

KdStatus loadDeviceOutputDir(Dir* dir, uint32_t flags) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadDeviceOutputDir.");
        // An output without an output device is listed; one whose output device is gone is not.
        Where listed;
        // IS compares NULL like a value. An output without a device gives NULL IS NULL, which is
        // true; one that refers to a missing device 5 gives 5 IS NULL, which is false. A plain =
        // would drop the first kind as well.
        listed.also("device_output.output_device_id IS output_device.output_device_id");
        deliver_with_connections(
            *dir, kDeviceOutputs.select(listed, "device_id, group_id, device_output.output_device_id"), flags);
    });
}

KdStatus storeDeviceOutputDir(Dir const* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion storeDeviceOutputDir.");
        // The condition is empty, so the directory stands for the whole table, not for the outputs
        // of one device. Each output_id is set from the running number, so ids in the caller's
        // records don't survive the store.
        replace_rows(kDeviceOutputs, {}, *dir,
                     [](DeviceOutputRecord& output, int16_t number) { output.output_id = number; });
    });
}

KdStatus loadStatisticPatternDir(Dir* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadStatisticPatternDir.");
        deliver(*dir, kPatterns.select());
    });
}

KdStatus storeStatisticPattern(StatisticPatternRecord* pattern) {
    return guarded({pattern}, [&] {
        trace_line("Funktion storeStatisticPattern. nPatternId : %d", pattern->pattern_id);
        // As with output devices, 0 asks for a new id, which the caller finds in the record.
        if (pattern->pattern_id == 0) pattern->pattern_id = new_short_id(KD_ID_PATTERN);
        check_id(pattern->pattern_id, "pattern_id");
        kPatterns.store(*pattern, nullptr);
    });
}

KdStatus deleteStatisticPattern(int16_t pattern_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteStatisticPattern. PatternId : %d", pattern_id);
        kPatterns.remove({{"pattern_id", pattern_id}});
    });
}

KdStatus loadFeederPatternDir(Dir* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadFeederPatternDir.");
        deliver(*dir, kFeederPatterns.select());
    });
}

KdStatus storeFeederPatternDir(Dir const* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion storeFeederPatternDir.");
        replace_rows(kFeederPatterns, {}, *dir, keep_as_it_is<FeederPatternRecord>);
    });
}

KdStatus loadPatternOutputDir(Dir* dir, uint32_t flags) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadPatternOutputDir.");
        // The flags matter only for the connections of the output devices; the devices themselves
        // come with the join.
        deliver_with_connections(*dir, kPatternOutputs.select(), flags);
    });
}

KdStatus storePatternOutputDir(Dir const* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion storePatternOutputDir.");
        replace_rows(kPatternOutputs, {}, *dir, keep_as_it_is<PatternOutputRecord>);
    });
}
