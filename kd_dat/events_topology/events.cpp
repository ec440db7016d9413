/*
 * Loads, stores, filters and deletes events together with the recordings assigned to them. Reads
 * go through eventBuffer, which takes its rows from kEvents; writes go straight to the table,
 * after announce_change has told the buffer. An event carries its recordings in a nested
 * directory, which is filled or stored only when the flags contain KD_ASSIGNMENT. That directory
 * has contents of its own, so they must be released before the event's record is.
 */
#include "kd_dat/events_topology/event_summary.hpp"
#include "kd_dat/frame/new_ids.hpp"
#include "kd_dat/frame/table.hpp"
#include "kd_dat/frame/table_buffer.hpp"

using namespace kd_dat;

namespace {

auto const kEvents =
    KD_TABLE(EventRecord, "event", KD_KEY(event_id), KD_COLUMN(time_sec), KD_COLUMN(time_microsec),
             KD_COLUMN(initiating_time), KD_COLUMN(final_time), KD_COLUMN(duration), KD_COLUMN(tefl_type_short),
             KD_COLUMN(tefl_type_translated), KD_COLUMN(fault_distance), KD_COLUMN(fault_distance_percent),
             KD_COLUMN(fault_resistance), KD_COLUMN(fault_reactance), KD_COLUMN(fault_current),
             KD_COLUMN(fault_loc_quality), KD_COLUMN(line_length), KD_COLUMN(residual_cost_db), KD_COLUMN(line_name),
             KD_COLUMN(from_station_name), KD_COLUMN(faulted_element_name), KD_COLUMN(fault_loc_algorithm),
             KD_COLUMN(conclusion), KD_OPTIONAL(full_text_id), KD_OPTIONAL(xml_text_id), KD_OPTIONAL(xml_ref_text_id));

TableBuffer<EventRecord> eventBuffer{
    {.id = Buffer::kEvents, .name = "Event", .cache_file = "Event.kdc", .stamped = true, .growing_table = "event"},
    [](Where const& where) { return kEvents.select(where); },
    compareEvents};

// Replaces the whole record, including its directory of recordings, so contents still held there
// must be released beforehand.
void selectFromEventDir(EventRecord& event) {
    trace_line("Funktion selectFromEventDir. eventId : %d", event.event_id);
    event = eventBuffer.find_by_key(kEvents.key_of(event), event);
}

void filter_events(std::span<EventRecord> source, Dir& target) {
    trace_line("Funktion filterEventDir.");
    auto selected = select_and_mark(source, [&](EventRecord const& event) {
        // Both ends belong to the window: from 100 to 200, events at 100 and at 200 are kept and
        // one at 201 is not.
        return target.filter.filter_start_time <= event.time_sec && event.time_sec <= target.filter.filter_end_time;
    });
    for (EventRecord& event : selected) initDir(&event.recordings);  // They stay the source's.
    deliver_filtered(target, selected, source.size());
}

/// The caller's other filter fields hold. A filter that is still zero, as it is after the event itself was loaded,
/// would select only second 0 of 1970 and so no recording at all; it stands for "no restriction" instead.
void load_recordings_of(EventRecord& event) {
    Dir& recordings = event.recordings;
    if (recordings.count < 1 && recordings.filter.filter_end_time == 0) initRecordingDir(&recordings);
    recordings.filter.filter_event_id = event.event_id;
    check(loadRecordingDir(&recordings, KD_RECORDING));
}

// Each recording gets the event's id and a copy of its results. The work is done on a copy that
// replaces the element only after its store has passed the check, so a recording that fails stays
// unchanged in the caller's directory.
void assign_recordings(EventRecord const& event) {
    for (RecordingRecord& element : elements<RecordingRecord>(event.recordings)) {
        RecordingRecord recording = element;
        recording.event_id = event.event_id;
        copy_event_results(event, recording.event);
        check(storeRecording(&recording, KD_ASSIGNMENT));
        element = recording;
    }
}

// The texts go first because the subquery finds their ids through the event's row. With the event
// removed first, it would select nothing and the texts would remain.
void delete_with_texts(std::int32_t event_id) {
    for (std::string const column : {"full_text_id", "xml_text_id", "xml_ref_text_id"}) {
        delete_rows("text", Where{}.also("text_id IN (SELECT " + column + " FROM event WHERE event_id = :event_id)",
                                         {{"event_id", event_id}}));
    }
    kEvents.remove({{"event_id", event_id}});
}

}  // namespace

KdStatus loadEvent(EventRecord* event, uint32_t flags) {
    return guarded({event}, [&] {
        trace_line("Funktion loadEvent. lEventId : %d", event->event_id);
        // Has to precede the recordings, since it overwrites the directory that they are loaded
        // into. With KD_ASSIGNMENT alone, the event_id in the caller's record is enough.
        if ((flags & KD_EVENT) != 0) selectFromEventDir(*event);
        if ((flags & KD_ASSIGNMENT) != 0) load_recordings_of(*event);
    });
}

KdStatus storeEvent(EventRecord* event, uint32_t flags) {
    return guarded({event}, [&] {
        trace_line("Funktion storeEvent. lEventId : %d", event->event_id);
        eventBuffer.announce_change();
        // The id must be final before assign_recordings copies it into each recording.
        if (event->event_id == 0) event->event_id = new_id(KD_ID_EVENT);
        kEvents.store(*event, "Neuen Eintrag in Tabelle event einf\374gen.");
        if ((flags & KD_ASSIGNMENT) != 0) assign_recordings(*event);
    });
}

KdStatus deleteEvent(int32_t event_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteEvent. lEventId : %d", event_id);
        eventBuffer.announce_change();
        // A positive id deletes that event, 0 clears out events without results, and a negative id
        // deletes nothing.
        if (event_id > 0) delete_with_texts(event_id);
        if (event_id == 0) {
            // A conclusion of blanks counts as empty, since rtrim leaves length 0. A NULL
            // conclusion doesn't match, because its length is NULL too.
            kEvents.remove(
                Where{}.also("length(rtrim(conclusion)) = 0 AND full_text_id IS NULL AND message_text_id IS NULL"));
        }
    });
}

KdStatus deleteEventContents(EventRecord* event) {
    return guarded({event}, [&] { deleteRecordingDirContents(&event->recordings); });
}

// The sort order of eventBuffer, by event_id. A null pointer compares as equal to anything.
int16_t compareEvents(EventRecord const* a, EventRecord const* b) {
    if (a == nullptr || b == nullptr) return 0;
    return order_by({a->event_id}, {b->event_id});
}

KdStatus loadEventDir(Dir* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadEventDir.");
        require_empty(*dir);
        Where window;
        window.also("time_sec BETWEEN :first AND :last",
                    {{"first", dir->filter.filter_start_time}, {"last", dir->filter.filter_end_time}});
        // The window limits what is read from the table, and filter_events tests the times again,
        // so rows outside the window that the buffer may hold don't reach the caller.
        eventBuffer.with_rows([&](std::span<EventRecord> events) { filter_events(events, *dir); }, window);
    });
}

KdStatus filterEventDir(Dir* source, Dir* target) {
    return guarded({source, target}, [&] { filter_events(elements<EventRecord>(*source), *target); });
}

KdStatus deleteEventDirContents(Dir* dir) {
    return guarded({dir}, [&] {
        // Before removeAll, because the records are the way to the nested recordings.
        for (EventRecord& event : elements_held<EventRecord>(*dir)) deleteEventContents(&event);
        removeAll(dir);
    });
}
