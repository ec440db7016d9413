/*
 * Reads and writes devices whose data is spread over _device_ and one further table per kind, so
 * that callers deal with a single DeviceRecord. When the buffer is filled, the joined device rows
 * are selected first and the kind tables are then laid over them, which also settles each matched
 * device's type. Lookups by id or name go through that buffer. Storing discards it, writes the
 * device row and walks the same list of kinds, so a kind added to the list is both loaded and
 * stored.
 */
#include "kd_dat/configuration/device_table.hpp"

#include <unordered_map>

#include "kd_dat/frame/table.hpp"

namespace kd_dat {
namespace {

// LEFT JOIN keeps devices that have no substation or element. substation_element is joined twice,
// the second time through the busbar_id of the first, hence the aliases. For a device at element
// 12 whose busbar_id is 7, element_name comes from row 12 and busbar_name from row 7.
auto const kDevices =
    KD_TABLE(DeviceRecord, "_device_", KD_KEY(device_id), KD_COLUMN(device_name), KD_SHORT(device_type),
             KD_COLUMN(label), KD_COLUMN(manufacturer), KD_COLUMN(fw_version), KD_COLUMN(device_address),
             KD_OPTIONAL(region_id), KD_OPTIONAL(gateway_id), KD_COLUMN(device_id_gateway), KD_OPTIONAL(substation_id),
             KD_OPTIONAL(element_id), KD_OPTIONAL(connection_id), KD_COLUMN(transmission_mode), KD_COLUMN(password),
             KD_COLUMN(timeout_std), KD_COLUMN(timeout_long), KD_COLUMN(nominal_frequency), KD_COLUMN(nominal_voltage),
             KD_COLUMN(request_mode), KD_COLUMN(request_step), KD_COLUMN(automatic_mode), KD_COLUMN(automatic_mode2),
             KD_COLUMN(recs_per_cycle), KD_COLUMN(time_rec_dir), KD_COLUMN(diag_mode), KD_COLUMN(diag_interval),
             KD_COLUMN(diag_starttime), KD_COLUMN(diag_lastfaulttime), KD_COLUMN(export_scanfreq),
             KD_OPTIONAL(message_list_id), KD_OPTIONAL(log_list_id), KD_COLUMN(substation_name).of("substation"),
             KD_COLUMN(element_name).of("element"), KD_COLUMN(busbar_id).named("element_id").of("busbar"),
             KD_COLUMN(busbar_name).named("element_name").of("busbar"))
        .joining(
            "LEFT JOIN substation ON substation.substation_id = _device_.substation_id "
            "LEFT JOIN substation_element AS element ON element.element_id = _device_.element_id "
            "LEFT JOIN substation_element AS busbar ON busbar.element_id = element.busbar_id");

// Ties a value of device_type to the table that holds the columns of that kind.
struct Kind {
    std::int32_t device_type;
    char const* name;  ///< in trace lines
    Table<DeviceRecord> table;
};

/// `part` lists the columns by the kind's own member of DeviceKindPart.
Kind kind_of(std::int32_t device_type, char const* name, std::string_view table, Columns const& part) {
    using Row = DeviceRecord;
    // The part's column offsets count from its own start, so they are shifted to where `kind` lies
    // in DeviceRecord. The kind tables can then read and write whole device records. The parts
    // share that one starting offset, so a record holds the data of one kind at a time.
    return {device_type, name, {table, {KD_KEY(device_id), part.nested_at(offsetof(Row, kind))}}};
}

/// A device that has rows of several kinds loads as the last of them.
Kind const kKinds[] = {
    kind_of(KD_KIND_GATEWAY, "Gateway", "gateway",
            KD_COLUMNS(GatewayPart, KD_COLUMN(gateway_type), KD_COLUMN(control_type))),
    kind_of(KD_KIND_QUALITY_RECORDER, "QualityRecorder", "quality_recorder",
            KD_COLUMNS(QualityRecorderPart, KD_COLUMN(recorder_type), KD_COLUMN(mv_start_time), KD_COLUMN(mv_len),
                       KD_COLUMN(mv_writer), KD_COLUMN(er_end_time), KD_COLUMN(er_last_status_valid),
                       KD_COLUMN(er_last_status1), KD_COLUMN(er_last_status2), KD_COLUMN(er_last_status3),
                       KD_COLUMN(er_last_status4))),
    kind_of(KD_KIND_BRANDOLIX, "Brandolix", "brandolix",
            KD_COLUMNS(BrandolixPart, KD_COLUMN(brandolix_type), KD_COLUMN(device_par_id), KD_COLUMN(blocksize),
                       KD_COLUMN(ze_dau_anz), KD_BYTE(printer), KD_COLUMN(summertime), KD_COLUMN(wintertime),
                       KD_COLUMN(mode_op), KD_BYTE(synchron), KD_BYTE(prn_comp), KD_BYTE(prn_lines),
                       KD_COLUMN(language), KD_COLUMN(phone_no))),
    kind_of(KD_KIND_PROTECTION, "ProtectionDevice", "protection_device",
            KD_COLUMNS(ProtectionDevicePart, KD_COLUMN(function_type), KD_COLUMN(protection_type),
                       KD_COLUMN(protection_level), KD_COLUMN(scaling_mode))),
};

// Reads each kind table once and matches its rows by device id, instead of querying per device.
// The map points into the vector, which must not grow or be reordered while the map is in use.
void add_kind_parts(std::vector<DeviceRecord>& devices) {
    std::unordered_map<int, DeviceRecord*> by_id;
    for (DeviceRecord& device : devices) by_id.emplace(int{device.device_id}, &device);
    Where only_device;
    // For a single device the kind queries are narrowed to its id; otherwise they run without a
    // condition.
    if (devices.size() == 1) only_device.equal({"device_id", devices.front().device_id});

    for (Kind const& kind : kKinds) {
        trace_line("Funktion load%sDirFromDatabase.", kind.name);
        kind.table.for_each(only_device, {}, [&](DeviceRecord const& row) {
            // The kind tables may return devices that the first select left out; those rows are
            // skipped.
            if (auto const device = by_id.find(int{row.device_id}); device != by_id.end()) {
                // The table in which the row was found decides the type, whatever _device_ says. A
                // device without a row in the kind tables keeps the type read from _device_.
                device->second->device_type = kind.device_type;
                device->second->kind = row.kind;
            }
            return true;
        });
    }
}

// The kind parts come second because they are written into the finished list, which keeps its
// order by name.
std::vector<DeviceRecord> devices_with_kinds(Where const& where) {
    auto devices = kDevices.select(where, "device_name");
    add_kind_parts(devices);
    return devices;
}

}  // namespace

// Filled through devices_with_kinds, so buffered devices already have their kind's part and type.
TableBuffer<DeviceRecord> deviceBuffer{{.id = Buffer::kDevices, .name = "Device", .cache_file = "Device.kdc"},
                                       devices_with_kinds};

// The condition and the predicate state the same test, once for columns and once for records, and
// must be changed together.
void selectFromDeviceDir(DeviceRecord& device) {
    trace_line("Funktion selectFromDeviceDir.");
    if (device.device_id == KD_LOOK_UP) {
        // The precision limits the output to 33 characters, so a name that fills its field without
        // a terminator is not read beyond that.
        trace_line("deviceName : %.33s", device.device_name);
        // The name is taken from the record that the lookup will replace. The assignment happens
        // after find_first has returned, so the text is intact during the search.
        std::string_view const name = field_text(device.device_name);
        device = deviceBuffer.find_first({{"device_name", name}}, [&](DeviceRecord const& candidate) {
            return field_text(candidate.device_name) == name;
        });
    } else {
        trace_line("deviceId : %d", device.device_id);
        device = deviceBuffer.find_first(kDevices.key_of(device), [&](DeviceRecord const& candidate) {
            return candidate.device_id == device.device_id;
        });
    }
}

// The device row is written before the row of its kind. When device 5 changes from a gateway to a
// protection device, the loop deletes its gateway row and stores one in protection_device. A type
// that matches no entry leaves the device without a row in the four kind tables.
void store_device_rows(DeviceRecord const& device) {
    deviceBuffer.discard();
    kDevices.store(device, "Neuen Eintrag in Tabelle device einf\374gen.");
    for (Kind const& kind : kKinds) {
        if (kind.device_type != device.device_type) {
            kind.table.remove(kind.table.key_of(device));
            continue;
        }
        trace_line("Funktion store%s. nDeviceId : %d", kind.name, device.device_id);
        // The temporary string lives until the end of the full expression, so the pointer stays
        // valid for the whole call to store.
        kind.table.store(device,
                         ("Neuen Eintrag in Tabelle " + std::string{kind.table.name()} + " einf\374gen.").c_str());
    }
}

}  // namespace kd_dat
