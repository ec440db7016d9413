#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/table.hpp"
#include "kd_dat/frame/transactions.hpp"

using namespace kd_dat;

namespace {

constexpr std::string_view kPackedTables =
    "text user card port connection auto_time message_list region network substation substation_element feeder section "
    "section_order section_coupling _device_ gateway quality_recorder brandolix protection_device "
    "balance_unit_component _group_ group_trigger_matrix dau analog_channel analog_selector binary_channel "
    "binary_selector start_selector binary_quantity output_device device_output device_privilege statistic_pattern "
    "feeder_pattern pattern_output event recording brandolix_recording protection_recording balance_component "
    "channel_recording measured_values recording_history";

struct EventId {
    std::int32_t event_id;
};

auto const kEventIds = KD_TABLE(EventId, "event", KD_KEY(event_id));

/// Not NOT IN, which finds nothing as soon as one recording has no event.
Where without_recording() {
    return Where{}.also("NOT EXISTS (SELECT 1 FROM recording WHERE recording.event_id = event.event_id)");
}

std::vector<EventId> orphaned_events() {
    std::vector<EventId> ids;
    kEventIds.for_each(without_recording(), {}, [&](EventId const& id) {
        ids.push_back(id);
        return ids.size() < kMaxDirCount;
    });
    return ids;
}

void delete_if_still_orphaned(EventId id) {
    KdStatus const result = guarded({}, [&] {
        take_write_lock();  // Another process may have assigned a recording since the list was read.
        if (kEventIds.count(without_recording().equal({"event_id", id.event_id})) > 0) check(deleteEvent(id.event_id));
    });
    check(save_db(result < 0 ? KD_ROLLBACK : KD_COMMIT));
    check(result);
}

}  // namespace

KdStatus optimizeDatabase() {
    return guarded({}, [] {
        trace_line("Funktion optimizeDatabase.");
        forget_buffered_rows();
        for (std::string_view const table : platform::tokens(kPackedTables, " "))
            execute("PACK " + std::string{table} + ";");

        check(beginTransaction(KD_READ_ONLY, kReadCommitted));
        check(save_db(KD_COMMIT));
        std::vector<EventId> const orphans = orphaned_events();

        check(beginTransaction(KD_READ_WRITE, kRepeatableRead));
        for (EventId const id : orphans) delete_if_still_orphaned(id);
        check(save_db(KD_COMMIT));
    });
}
