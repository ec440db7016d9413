// The groups of a device's DAUs, and the matrix by which one group triggers another.
#include <cstring>

#include "kd_dat/configuration/analog_channels.hpp"
#include "kd_dat/configuration/daus.hpp"
#include "kd_dat/frame/codecs.hpp"

using namespace kd_dat;

namespace {

// Upper limit for group_id in storeGroup and also the side length of the trigger matrix, so
// changing it affects the layout of MatrixRow.
constexpr std::int16_t kGroupsPerDevice = 15;

// A group number is unique within its device, not across devices.
auto const kGroups = KD_TABLE(GroupRecord, "_group_", KD_KEY(device_id), KD_KEY(group_id), KD_COLUMN(group_name),
                              KD_COLUMN(nominal_voltage), KD_COLUMN(sfreq_par), KD_COLUMN(lmax), KD_COLUMN(lmin),
                              KD_COLUMN(lflanke), KD_COLUMN(hist_par));

// storeGroup discards this buffer instead of updating it, so the next read sees the stored state.
TableBuffer<GroupRecord> groupBuffer{{.id = Buffer::kGroups, .name = "Group", .cache_file = "Group.kdc"},
                                     [](Where const& where) { return kGroups.select(where); },
                                     compareGroups};

// One stored line of the matrix: the 15 values of a row travel together in a single column.
struct MatrixRow {
    std::int16_t device_id;
    std::int16_t row_id;
    std::int16_t row_value[kGroupsPerDevice];
};

// row_value is an array, so it passes through a codec, which reading and writing share because
// both use this table.
auto const kMatrixRows = KD_TABLE(MatrixRow, "group_trigger_matrix", KD_KEY(device_id), KD_KEY(row_id),
                                  KD_COLUMN(row_value).coded(kRaisedCodes));

void trace_group(char const* export_name, int device_id, int group_id) {
    trace_line("Funktion %s. device_id : %d, group_id : %d", export_name, device_id, group_id);
}

// With KD_LOOK_UP the group is found by its name, otherwise by its key. The name is compared
// within one device, so two devices may use the same group name.
GroupRecord selectFromGroupDir(GroupRecord const& wanted) {
    trace_line("Funktion selectFromGroupDir.");
    if (wanted.group_id != KD_LOOK_UP) return groupBuffer.find_by_key(kGroups.key_of(wanted), wanted);
    return groupBuffer.find_first({{"device_id", wanted.device_id}}, [&](GroupRecord const& group) {
        return group.device_id == wanted.device_id && field_text(group.group_name) == field_text(wanted.group_name);
    });
}

// A negative device id selects the groups of all devices; 0 is compared as it stands and is no
// wildcard.
void filter_groups(std::span<GroupRecord> source, Dir& target) {
    trace_line("Funktion filterGroupDir.");
    int const device_id = target.filter.filter_device_id;
    auto const selected = select_and_mark(
        source, [&](GroupRecord const& group) { return device_id < 0 || group.device_id == device_id; });
    deliver_filtered(target, selected, source.size());
}

// Copies groups, not DAUs, so a group with several DAUs appears once and the order is kept. With
// groups 1, 2 and 3 and DAUs in 1, 1 and 3, the result is groups 1 and 3. The -1 asks daus_of for
// DAUs of whatever group.
std::vector<GroupRecord> those_with_a_dau(std::span<GroupRecord const> groups, std::int16_t device_id) {
    std::vector<DauRecord> const daus = daus_of(device_id, -1);
    std::vector<GroupRecord> used;
    std::ranges::copy_if(groups, std::back_inserter(used), [&](GroupRecord const& group) {
        return std::ranges::any_of(daus, [&](DauRecord const& dau) { return dau.group_id == group.group_id; });
    });
    return used;
}

}  // namespace

KdStatus loadGroup(GroupRecord* group, uint32_t flags) {
    return guarded({group}, [&] {
        trace_group("loadGroup", group->device_id, group->group_id);
        *group = selectFromGroupDir(*group);
        // The scope uses the ids of the loaded record. After a lookup by name, the group number is
        // known just from there.
        if ((flags & KD_ASSIGNMENT) != 0) take_assignment(*group, {group->device_id, group->group_id});
    });
}

// The checks come before the write, so a group_id of 0 or 16 is refused and no row is stored. The
// assignment follows the group row.
KdStatus storeGroup(GroupRecord const* group, uint32_t flags) {
    return guarded({group}, [&] {
        trace_group("storeGroup", group->device_id, group->group_id);
        groupBuffer.discard();
        check_id(group->device_id, "device_id");
        checkRange(group->group_id, 1, kGroupsPerDevice, "group_id");
        kGroups.store(*group, "Neuen Eintrag in Tabelle group einf\374gen.");
        if ((flags & KD_ASSIGNMENT) != 0) storeAssignment({group->device_id, group->group_id}, assignment_of(*group));
    });
}

// The device id in the directory's own filter selects the groups and must be set beforehand; the
// directory must still be empty.
KdStatus loadGroupDir(Dir* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadGroupDir.");
        require_empty(*dir);
        groupBuffer.with_rows([&](std::span<GroupRecord> groups) { filter_groups(groups, *dir); });
    });
}

KdStatus filterGroupDir(Dir* source, Dir* target) {
    return guarded({source, target}, [&] { filter_groups(elements<GroupRecord>(*source), *target); });
}

// Compares the fields of the table key; a null on either side counts as equal.
int16_t compareGroups(GroupRecord const* a, GroupRecord const* b) {
    if (a == nullptr || b == nullptr) return 0;
    return order_by({a->device_id, a->group_id}, {b->device_id, b->group_id});
}

KdStatus getGroup(GroupRecord* group) { return loadGroup(group, 0); }

KdStatus setGroup(GroupRecord const* group) { return storeGroup(group, 0); }

// Just the sign of group_id matters. With groups 1, 2 and 3 stored and DAUs in 1 and 3, a positive
// value gives 2, the groups in use, and a negative one gives 3, the stored groups. The return type
// is spelled out so that the different return expressions convert to one type.
KdStatus countGroup(int16_t device_id, int16_t group_id) {
    return guarded({}, [&]() -> int {
        trace_group("countGroup", device_id, group_id);
        if (device_id < 1 || group_id == 0) return 0;
        return group_id > 0 ? countDau(device_id, kGroupsInUse) : as_count(kGroups.count({{"device_id", device_id}}));
    });
}

// The first element of the output array holds the request, so both ids are copied out before
// results overwrite it. As in countGroup, a negative group_id asks for the device's stored groups,
// a positive one for those with a DAU, and 0 for none.
KdStatus getAllGroup(GroupRecord* groups, int16_t capacity) {
    return guarded({groups}, [&] {
        int16_t const device_id = groups->device_id;
        int16_t const group_id = groups->group_id;
        trace_group("getAllGroup", device_id, group_id);
        LocalDir dir;
        dir.filter.filter_device_id = device_id;
        check(loadGroupDir(&dir, 0));
        auto const all = elements<GroupRecord>(dir);
        if (device_id < 1 || group_id == 0) return 0;
        if (group_id < 0) return copy_out(all, groups, capacity);
        int const copied = copy_out(those_with_a_dau(all, device_id), groups, capacity);
        trace_copied(copied, all.size());
        return copied;
    });
}

// Assembles the matrix from 15 separate rows. row_id runs from 0 to 14, unlike group_id, which
// starts at 1.
KdStatus getFolgetrigger(TriggerMatrixRecord* matrix) {
    return guarded({matrix}, [&] {
        trace_line("Funktion getFolgetrigger. device_id : %d", matrix->device_id);
        check_id(matrix->device_id, "device_id");
        for (MatrixRow row{matrix->device_id, 0, {}}; row.row_id < kGroupsPerDevice; ++row.row_id) {
            kMatrixRows.get(row);
            // Copies 15 values of 2 bytes, 30 bytes in all, so a row of cells must hold at least
            // that many in the same layout.
            std::memcpy(matrix->cells[row.row_id], row.row_value, sizeof row.row_value);
        }
    });
}

// Writes the rows under the same numbers 0 to 14 that getFolgetrigger reads, so the two loops must
// stay alike.
KdStatus setFolgetrigger(TriggerMatrixRecord const* matrix) {
    return guarded({matrix}, [&] {
        trace_line("Funktion setFolgetriger. device_id : %d", matrix->device_id);
        check_id(matrix->device_id, "device_id");
        char const* note = "Neue Zeilen in Tabelle group_trigger_matrix einf\374gen.";
        for (MatrixRow row{matrix->device_id, 0, {}}; row.row_id < kGroupsPerDevice; ++row.row_id) {
            std::memcpy(row.row_value, matrix->cells[row.row_id], sizeof row.row_value);
            // store reports whether it inserted the row. After the first insert the note is
            // dropped, so a new matrix does not pass the same message 15 times.
            if (kMatrixRows.store(row, note)) note = nullptr;
        }
    });
}
