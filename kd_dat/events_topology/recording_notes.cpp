// The two small tables that hang off a recording: its transfers and its balance components.
#include <algorithm>

#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/table.hpp"

using namespace kd_dat;

namespace {

// A row of the table next to its numeric time. A select fills mom_trans here but not
// record.mom_trans, which is no column, so readers must convert the number back to text.
struct Transfer {
    EvtHistRecord record;
    std::int32_t mom_trans;  ///< the record has it as text
};

// Time is part of the key in whole seconds, so two transfers of one recording within the same
// second share a key.
auto const kTransfers = KD_TABLE(Transfer, "recording_history", KD_KEY(record.record_id), KD_KEY(mom_trans),
                                 KD_COLUMN(record.pc_name), KD_COLUMN(record.user_name));

// Every column belongs to the key. A row therefore says nothing beyond its own existence, and
// there is nothing to update.
auto const kBalanceComponents =
    KD_TABLE(BalanceComponentRecord, "balance_component", KD_KEY(record_id), KD_KEY(device_id), KD_KEY(dau_id),
             KD_KEY(chn_id), KD_KEY(time_sec), KD_KEY(time_msec));

// Common start of loading and storing a component. The ids are traced before they are checked, so
// refused values show up in the trace; chn_id and the two time fields are not checked.
void enter(char const* export_name, BalanceComponentRecord const& component) {
    trace_line("Funktion %s. RecordId : %d, DeviceId : %d, DauId : %d, ChannelId : %d", export_name,
               component.record_id, component.device_id, component.dau_id, component.chn_id);
    checkRange(component.record_id, 1, kMaxLongId, "record_id");
    check_id(component.device_id, "device_id");
    check_id(component.dau_id, "dau_id");
}

// Works on a copy because load writes into the record it is given, while the callers hold theirs
// as const.
bool is_stored(BalanceComponentRecord component) { return kBalanceComponents.load(component); }

}  // namespace

KdStatus countEvt_hist(int32_t record_id) {
    return guarded({}, [&] {
        trace_line("Funktion countEvt_hist. record_id : %d", record_id);
        return as_count(kTransfers.count({{"record_id", record_id}}));
    });
}

KdStatus getAllEvt_hist(EvtHistRecord* transfers, int16_t capacity) {
    return guarded({transfers}, [&] {
        trace_line("Funktion getAllEvt_hist. record_id: %d", transfers->record_id);
        auto const rows = kTransfers.select({{"record_id", transfers->record_id}});
        // With 5 rows, a capacity of 3 delivers 3 and a capacity of -1 delivers none. The first
        // array element supplies the record_id to search for; the loop leaves the record_id of all
        // elements as it was.
        int const count = std::clamp<int>(capacity, 0, as_count(std::ssize(rows)));
        for (int i = 0; i < count; ++i) {
            set_text(transfers[i].mom_trans, time_text(rows[i].mom_trans));
            set_text(transfers[i].pc_name, field_text(rows[i].record.pc_name));
            set_text(transfers[i].user_name, field_text(rows[i].record.user_name));
        }
        return traced_delivery(capacity, count);
    });
}

KdStatus setEvt_hist(EvtHistRecord const* transfer) {
    return guarded({transfer}, [&] {
        trace_line("Funktion setEvt_hist. record_id : %d", transfer->record_id);
        // The text has to pass this check before seconds_of turns it into the key.
        require_time_text("mom_trans", field_text(transfer->mom_trans), false);
        checkRange(transfer->record_id, 1, kMaxLongId, "record_id");
        // A transfer for a recording that is not in the table is dropped without failing.
        if (count_rows("recording", {{"record_id", transfer->record_id}}) < 1) return;
        kTransfers.store({*transfer, seconds_of(field_text(transfer->mom_trans))},
                         "Neue Zeile in Tabelle einf\374gen.");
    });
}

KdStatus loadBalanceComponentDir(Dir* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadBalanceComponentDir.");
        require_empty(*dir);
        deliver(*dir, kBalanceComponents.select({{"record_id", dir->filter.filter_record_id}}));
    });
}

// Nothing but the status comes back: the call only tells whether exactly this component is stored.
KdStatus loadBalanceComponent(BalanceComponentRecord const* component) {
    return guarded({component}, [&] {
        enter("loadBalanceComponent", *component);
        if (!is_stored(*component)) report_and_fail(KD_NOT_FOUND);
    });
}

KdStatus storeBalanceComponent(BalanceComponentRecord const* component) {
    return guarded({component}, [&] {
        enter("storeBalanceComponent", *component);
        // Taken before the look-up, so that no other writer can insert the same key between
        // is_stored and the insert.
        take_write_lock();
        if (is_stored(*component)) return;
        trace_line("Neuen Eintrag in Tabelle BalanceComponent einf\374gen.");
        kBalanceComponents.insert(*component);
    });
}
