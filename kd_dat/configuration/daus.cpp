// Data-acquisition units.
#include "kd_dat/configuration/daus.hpp"

#include "kd_dat/configuration/analog_channels.hpp"
#include "kd_dat/configuration/specific_data.hpp"

using namespace kd_dat;

namespace {

constexpr std::string_view kSpecificDau = "specific_dau";
// Storing a DAU of this type deletes its analog channels and selectors.
constexpr int kTypeWithoutAnalogChannels = 2;
// Storing a DAU of one of these types deletes its binary channels and selectors up to chn_id 4.
constexpr int kTypesWithoutFirstBinaryChannels[] = {1, 4, 5};

// The key is device_id and dau_id together, so two devices may both have a DAU 1. hSpecificDau and
// specificDauSize are not columns here; loadDau and storeDau move them separately.
auto const kDaus =
    KD_TABLE(DauRecord, "dau", KD_KEY(device_id), KD_KEY(dau_id), KD_COLUMN(group_id), KD_COLUMN(dau_name),
             KD_COLUMN(type_nr), KD_COLUMN(fw_version), KD_COLUMN(mode_op), KD_COLUMN(p_sperr), KD_COLUMN(scanfreq),
             KD_COLUMN(wiring_type1), KD_COLUMN(wiring_type2), KD_COLUMN(voltage_dau_ref));

// write_row puts a stored record into this buffer, while deleteDau discards the buffer.
// compareDaus looks at the same two fields that form the table key.
TableBuffer<DauRecord> dauBuffer{{.id = Buffer::kDaus, .name = "Dau", .cache_file = "Dau.kdc"},
                                 [](Where const& where) { return kDaus.select(where); },
                                 compareDaus};

void trace_dau(char const* operation, int device_id, int dau_id) {
    trace_line("Funktion %s. device_id : %d, dau_id : %d", operation, device_id, dau_id);
}

// The group comes from the record, not from the key, so loadDau must read the row before it asks
// for the scope.
ChannelScope scope_of(DauRecord const& dau) { return {dau.device_id, dau.group_id, dau.dau_id}; }

DauRecord selectFromDauDir(DauRecord const& key) {
    trace_line("Funktion selectFromDauDir.");
    return dauBuffer.find_by_key(kDaus.key_of(key), key);
}

// A negative filter id matches everything, while 0 is compared like any other number. With device
// 3 and group -1 the target gets the DAUs of device 3 in whatever group.
void filter_daus(std::span<DauRecord> source, Dir& target) {
    trace_line("Funktion filterDauDir.");
    DirFilter const& filter = target.filter;
    auto selected = select_and_mark(source, [&](DauRecord const& dau) {
        return (filter.filter_device_id < 0 || dau.device_id == filter.filter_device_id) &&
               (filter.filter_group_id < 0 || dau.group_id == filter.filter_group_id);
    });
    // No specific data is loaded on this path, so a handle left in a source record must not reach
    // the target, where it would look like data of its own.
    for (DauRecord& dau : selected) {
        dau.hSpecificDau = 0;
        dau.specificDauSize = 0;
    }
    deliver_filtered(target, selected, source.size());
}

// The type decides which channels go. Type 2 loses its analog ones; types 1, 4 and 5 lose binary
// channels up to chn_id 4, so a channel 5 stays; other types lose nothing. Channels and selectors
// have separate tables, and both are cleared.
void delete_channels_that_its_type_lacks(DauRecord const& dau) {
    if (dau.type_nr == kTypeWithoutAnalogChannels) {
        discard({Buffer::kAnalogChannels});
        for (char const* table : {"analog_channel", "analog_selector"}) delete_rows(table, kDaus.key_of(dau));
    } else if (std::ranges::count(kTypesWithoutFirstBinaryChannels, int{dau.type_nr}) > 0) {
        discard({Buffer::kBinaryChannels});
        for (char const* table : {"binary_channel", "binary_selector"})
            delete_rows(table, kDaus.key_of(dau).also("chn_id <= 4"));
    }
}

// A DAU without a stored row counts as changed: is_found gives false, and the empty `stored` is
// not compared.
bool is_unchanged(DauRecord const& dau) {
    DauRecord stored{};
    return is_found([&] { stored = selectFromDauDir(dau); }) && kDaus.are_equal(dau, stored);
}

// The result of store tells an insert from an update, which here decides the name in the trace
// line. The buffer gets the record in the form that as_stored returns, not the caller's own.
void write_row(DauRecord const& dau) {
    bool const inserted = kDaus.store(dau, "Neuen Eintrag in Tabelle dau einf\374gen.");
    trace_dau(inserted ? "insertIntoDauDir" : "updateDauDir", dau.device_id, dau.dau_id);
    dauBuffer.put(kDaus.as_stored(dau));
}

}  // namespace

// The whole record is replaced by the stored one first; assignment and specific data are then
// added to it, each if its flag is set. In the other order the replacement would wipe them out.
KdStatus loadDau(DauRecord* dau, uint32_t flags) {
    return guarded({dau}, [&] {
        trace_dau("loadDau", dau->device_id, dau->dau_id);
        *dau = selectFromDauDir(*dau);
        if ((flags & KD_ASSIGNMENT) != 0) take_assignment(*dau, scope_of(*dau));
        if ((flags & KD_VALUES) == 0) return;
        // Missing specific data is no error: the default SpecificData then supplies handle and
        // size.
        SpecificData const data =
            load_specific_data(kDaus.name(), kSpecificDau, kDaus.key_of(*dau)).value_or(SpecificData{});
        dau->hSpecificDau = data.handle;
        dau->specificDauSize = data.size;
    });
}

// Both ids are checked before anything is deleted or written. The steps then run from the channels
// to the row, the assignment and the specific data.
KdStatus storeDau(DauRecord const* dau, uint32_t flags) {
    return guarded({dau}, [&] {
        trace_dau("storeDau", dau->device_id, dau->dau_id);
        check_id(dau->device_id, "device_id");
        check_id(dau->dau_id, "dau_id");
        // This runs even if the row turns out to be unchanged, so storing a DAU again also clears
        // channels added since that its type lacks.
        delete_channels_that_its_type_lacks(*dau);
        bool const with_data = (flags & KD_VALUES) != 0;
        // An equal row is not written again, unless specific data is to be stored with it.
        if (with_data || !is_unchanged(*dau)) write_row(*dau);
        if ((flags & KD_ASSIGNMENT) != 0) storeAssignment(scope_of(*dau), assignment_of(*dau));
        if (with_data)
            store_specific_data(kDaus.name(), kSpecificDau, kDaus.key_of(*dau),
                                {dau->hSpecificDau, dau->specificDauSize});
    });
}

// The channel buffers go together with the DAU buffer, so that channels of the deleted DAU are not
// served from memory.
KdStatus deleteDau(int16_t device_id, int16_t dau_id) {
    return guarded({}, [&] {
        trace_dau("deleteDau", device_id, dau_id);
        discard({Buffer::kDaus, Buffer::kAnalogChannels, Buffer::kBinaryChannels});
        kDaus.remove({{"device_id", device_id}, {"dau_id", dau_id}});
        trace_dau("deleteFromDauDir", device_id, dau_id);
    });
}

// The directory carries its own filter, which must be set before the call, and must hold no
// elements yet.
KdStatus loadDauDir(Dir* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadDauDir.");
        require_empty(*dir);
        dauBuffer.with_rows([&](std::span<DauRecord> daus) { filter_daus(daus, *dir); });
    });
}

// Selects from a directory in memory by the target's filter; the source's filter plays no part.
KdStatus filterDauDir(Dir* source, Dir* target) {
    return guarded({source, target}, [&] { filter_daus(elements<DauRecord>(*source), *target); });
}

// A null on either side gives 0, the same answer as for equal keys.
int16_t compareDaus(DauRecord const* a, DauRecord const* b) {
    if (a == nullptr || b == nullptr) return 0;
    return order_by({a->device_id, a->dau_id}, {b->device_id, b->dau_id});
}

KdStatus getDau(DauRecord* dau) { return loadDau(dau, 0); }

KdStatus setDau(DauRecord const* dau) { return storeDau(dau, 0); }

// With DAUs in groups 0, 1, 1 and 3, group_id 1 counts 2, 0 counts 1, and a negative one counts 4.
// kGroupsInUse counts 2, the distinct groups above 0, and is tested first because it would
// otherwise pass as a group number.
KdStatus countDau(int16_t device_id, int16_t group_id) {
    return guarded({}, [&] {
        trace_line("Funktion countDau. device_id : %d, group_id : %d", device_id, group_id);
        if (device_id < 1) return 0;
        Where own{{"device_id", device_id}};
        if (group_id == kGroupsInUse)
            return as_count(select_int("COUNT(DISTINCT group_id)", kDaus.name(), own.also("group_id > 0")));
        return as_count(kDaus.count(own.equal_if(group_id >= 0, {"group_id", group_id})));
    });
}

// The first element of the output array is also the input: its device_id and group_id select the
// DAUs. They are read before copy_out writes over that element.
KdStatus getAllDau(DauRecord* daus, int16_t capacity) {
    return guarded({daus}, [&] {
        trace_dau("getAllDau", daus->device_id, daus->dau_id);
        return copy_out(daus_of(daus->device_id, daus->group_id), daus, capacity);
    });
}

// The records are copied into a vector because the directory that holds them ends with this
// function.
std::vector<DauRecord> kd_dat::daus_of(std::int16_t device_id, std::int16_t group_id) {
    LocalDir dir;
    dir.filter.filter_device_id = device_id;
    dir.filter.filter_group_id = group_id;
    check(loadDauDir(&dir, 0));
    auto const daus = elements<DauRecord>(dir);
    return {daus.begin(), daus.end()};
}
