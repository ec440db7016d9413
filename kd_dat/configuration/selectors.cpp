// The trigger settings of channels and devices, and the daily windows of automatic operation.
#include "kd_dat/configuration/channel_family.hpp"
#include "kd_dat/frame/codecs.hpp"

using namespace kd_dat;

namespace {

// Upper bounds for the keys sel_id and auto_t_id, tested in the enter overloads before a single
// record is read or written.
constexpr int kHighestStartSelector = 32;
constexpr int kHighestAutoTime = 999;

auto const kAnalogSelectors =
    KD_TABLE(AnselRecord, "analog_selector", channel_key<Row>(), KD_COLUMN(smax), KD_COLUMN(smin), KD_COLUMN(p_sperr),
             KD_COLUMN(steigpos), KD_COLUMN(steigneg), KD_COLUMN(filtertime));

// These columns share one code conversion, kRaisedCodes, so the values in the record differ from
// those in the table. The field function has another name in the database, `_function_`.
auto const kBinarySelectors =
    KD_TABLE(BinselRecord, "binary_selector", channel_key<Row>(), KD_COLUMN(regist).coded(kRaisedCodes),
             KD_COLUMN(contact).coded(kRaisedCodes), KD_COLUMN(osc_trig).coded(kRaisedCodes),
             KD_COLUMN(p_sperr).coded(kRaisedCodes), KD_COLUMN(function).named("_function_").coded(kRaisedCodes));

// The key has three parts: device, selector and channel. There is no dau_id, so the helpers for
// channels that take a DAU don't fit this table, and its exports for counting and listing are
// written out below.
auto const kStartSelectors =
    KD_TABLE(StartselRecord, "start_selector", KD_KEY(device_id), KD_KEY(sel_id), KD_KEY(chn_id), KD_COLUMN(type_nr),
             KD_COLUMN(smax), KD_COLUMN(smin), KD_COLUMN(osc_trig), KD_COLUMN(steigpos), KD_COLUMN(steigneg),
             KD_COLUMN(freq_mr_nr));

auto const kAutoTimes = KD_TABLE(AutoTimeRecord, "auto_time", KD_KEY(auto_t_id), KD_COLUMN(start_t), KD_COLUMN(end_t));

// The first steps of an export that takes one record: its trace line and the test of its key.
template <class Selector>
void enter(char const* export_name, Selector const& selector) {
    // This general form serves the analog and binary selectors, whose key is the common channel
    // key.
    trace_channel(export_name, selector);
    check_channel_key(selector);
}

// This overload and the next are preferred to the template for their record types. They must stay
// above get_row and set_row: the call there finds only overloads of this namespace that are
// declared before it.
void enter(char const* export_name, StartselRecord const& selector) {
    trace_line("Funktion %s. device_id : %d, sel_id : %d, chn_id : %d", export_name, selector.device_id,
               selector.sel_id, selector.chn_id);
    check_id(selector.device_id, "device_id");
    checkRange(selector.sel_id, 1, kHighestStartSelector, "sel_id");
    check_id(selector.chn_id, "chn_id");
}

void enter(char const* export_name, AutoTimeRecord const& window) {
    trace_line("Funktion %s. auto_t_id : %d", export_name, window.auto_t_id);
    checkRange(window.auto_t_id, 1, kHighestAutoTime, "auto_t_id");
}

// The caller fills in the key fields of the record; they are tested first, and then the rest is
// read into the same record.
template <class Record>
KdStatus get_row(char const* export_name, Table<Record> const& table, Record* record) {
    return guarded({record}, [&] {
        enter(export_name, *record);
        table.get(*record);
    });
}

// The record is const and no new id is made here, so the caller must supply the complete key, for
// automatic times as well. The note is passed on to the table's store.
template <class Record>
KdStatus set_row(char const* export_name, Table<Record> const& table, Record const* record, char const* insert_note) {
    return guarded({record}, [&] {
        enter(export_name, *record);
        table.store(*record, insert_note);
    });
}

// The first element of the array is input as well as output: its device_id and dau_id say what to
// list, and the first row then overwrites it. The caller must set both again before reusing the
// array for another call.
template <class Selector>
KdStatus get_all_of_dau(char const* export_name, Table<Selector> const& table, Selector* selectors, int capacity) {
    return guarded({selectors}, [&] {
        trace_line("Funktion %s. device_id : %d, dau_id : %d", export_name, selectors->device_id, selectors->dau_id);
        check_id(selectors->device_id, "device_id");
        // A negative dau_id leaves out the second condition, so device 4 with dau_id -1 lists the
        // selectors of all its DAUs. A dau_id of 0 is a real restriction.
        auto const rows = table.select(
            Where{{"device_id", selectors->device_id}}.equal_if(selectors->dau_id >= 0, {"dau_id", selectors->dau_id}));
        return traced_delivery(capacity, copy_out(rows, selectors, capacity));
    });
}

}  // namespace

KdStatus countAnsel(int16_t device_id, int16_t dau_id) {
    return count_channels("countAnsel", kAnalogSelectors, device_id, dau_id);
}

KdStatus getAnsel(AnselRecord* selector) { return get_row("getAnsel", kAnalogSelectors, selector); }

KdStatus getAllAnsel(AnselRecord* selectors, int16_t capacity) {
    return get_all_of_dau("getAllAnsel", kAnalogSelectors, selectors, capacity);
}

KdStatus setAnsel(AnselRecord const* selector) {
    return set_row("setAnsel", kAnalogSelectors, selector, "Neue Zeile in Tabelle analog_selector einf\374gen.");
}

KdStatus countBinsel(int16_t device_id, int16_t dau_id) {
    return count_channels("countBinsel", kBinarySelectors, device_id, dau_id);
}

KdStatus getBinsel(BinselRecord* selector) { return get_row("getBinsel", kBinarySelectors, selector); }

KdStatus getAllBinsel(BinselRecord* selectors, int16_t capacity) {
    return get_all_of_dau("getAllBinsel", kBinarySelectors, selectors, capacity);
}

KdStatus setBinsel(BinselRecord const* selector) {
    return set_row("setBinsel", kBinarySelectors, selector, "Neue Zeile in Tabelle binary_selector einf\374gen.");
}

KdStatus countStartsel(int16_t device_id) {
    return guarded({}, [&] {
        trace_line("Funktion countStartsel. device_id : %d", device_id);
        check_id(device_id, "device_id");
        return as_count(kStartSelectors.count({{"device_id", device_id}}));
    });
}

KdStatus getStartsel(StartselRecord* selector) { return get_row("getStartsel", kStartSelectors, selector); }

// As in get_all_of_dau, the first element carries the device_id and is overwritten by the result.
KdStatus getAllStartsel(StartselRecord* selectors, int16_t capacity) {
    return guarded({selectors}, [&] {
        trace_line("Funktion getAllStartsel. device_id : %d", selectors->device_id);
        check_id(selectors->device_id, "device_id");
        return copy_out_and_count_all(kStartSelectors.select({{"device_id", selectors->device_id}}), selectors,
                                      capacity);
    });
}

KdStatus setStartsel(StartselRecord const* selector) {
    return set_row("setStartsel", kStartSelectors, selector, "Neue Zeile in Tabelle einf\374gen.");
}

// Two forms of deletion: one selector of one channel, or everything that belongs to the device.
// The signs of sel_id and chn_id tell them apart.
KdStatus delStartsel(int16_t device_id, int16_t sel_id, int16_t chn_id) {
    return guarded({}, [&] {
        trace_line("Funktion delStartsel. device_id : %d, sel_id : %d, chn_id : %d", device_id, sel_id, chn_id);
        // Both ids must be positive here and both negative below. Other pairs, such as sel_id 3
        // with chn_id -1, or a 0 in either place, match neither test, so nothing is removed and
        // the call still succeeds.
        if (sel_id >= 1 && chn_id >= 1)
            kStartSelectors.remove({{"device_id", device_id}, {"sel_id", sel_id}, {"chn_id", chn_id}});
        if (sel_id < 0 && chn_id < 0) kStartSelectors.remove({{"device_id", device_id}});
    });
}

KdStatus countAutoTime() {
    return guarded({}, [] {
        trace_line("Funktion countAutoTime.");
        return as_count(kAutoTimes.count());
    });
}

KdStatus getAutoTime(AutoTimeRecord* window) { return get_row("getAutoTime", kAutoTimes, window); }

KdStatus getAllAutoTime(AutoTimeRecord* windows, int16_t capacity) {
    return guarded({}, [&] {
        trace_line("Funktion getAllAutoTime.");
        // Sorted by the start of the window, not by auto_t_id, so a position in the array says
        // nothing about the id.
        return copy_out_and_count_all(kAutoTimes.select({}, "start_t"), windows, capacity);
    });
}

KdStatus setAutoTime(AutoTimeRecord const* window) {
    return set_row("setAutoTime", kAutoTimes, window, "Neue Zeile in Tabelle auto_time einf\374gen.");
}
