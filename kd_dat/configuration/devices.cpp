// Devices, their directory, and the components of those that are balance units.
#include "kd_dat/configuration/analog_channels.hpp"
#include "kd_dat/configuration/device_table.hpp"
#include "kd_dat/configuration/nested_connection.hpp"
#include "kd_dat/configuration/specific_data.hpp"
#include "kd_dat/frame/new_ids.hpp"

using namespace kd_dat;

namespace {

constexpr std::string_view kQualityRecorders = "quality_recorder";
constexpr std::string_view kSpecificDevice = "specific_device";

// The key pairs a balance unit's device_id with an element_id, so an element occurs at most once
// per unit but may belong to several units, with its own factor in each.
auto const kComponents = KD_TABLE(BalanceUnitComponentRecord, "balance_unit_component", KD_KEY(device_id),
                                  KD_KEY(element_id), KD_COLUMN(addition_factor), KD_BYTE(include_voltage),
                                  KD_BYTE(include_frequency), KD_BYTE(include_power_factor));

// Decides for both loadDevice and storeDevice whether KD_ASSIGNMENT has an effect, so the two
// agree on which kinds carry an assignment.
bool has_channels(DeviceRecord const& device) {
    return device.device_type == KD_KIND_BRANDOLIX || device.device_type == KD_KIND_PROTECTION ||
           device.device_type == KD_KIND_QUALITY_RECORDER;
}

// Points the directory's filter at this device, whatever the caller left there. Loading selects by
// that id and storing writes under it, so call this after the device has its final id.
Dir* components_of(DeviceRecord& device) {
    device.kind.components.filter.filter_device_id = device.device_id;
    return &device.kind.components;
}

/// A device is of use without its connection, which then holds only its key.
void load_connection(DeviceRecord& device, std::uint32_t flags) {
    // Only KD_NOT_FOUND leads to a second try. The result of that try is not examined, since a
    // missing connection must not make the device fail to load.
    if (load_nested_connection(device, flags) != KD_NOT_FOUND) return;
    discard({Buffer::kConnections});  // Another process may have stored it since the buffer was filled.
    load_nested_connection(device, flags);
}

// Without stored data the handle and size in the record stay as they are.
void load_specific_device(DeviceRecord& device) {
    auto const data = load_specific_data(kQualityRecorders, kSpecificDevice, {{"device_id", device.device_id}});
    if (!data) return;
    device.kind.quality_recorder.hSpecificDevice = data->handle;
    device.kind.quality_recorder.specificDeviceSize = data->size;
}

// Takes a copy on purpose: the lookup replaces its whole record by the stored one, and storeDevice
// must keep the caller's new values and take over just the id.
std::int16_t id_by_name(DeviceRecord device) {
    selectFromDeviceDir(device);
    return device.device_id;
}

// The type filter is a bit mask, so kinds can be combined with |, and a mask of 0 selects nothing.
// A gateway id below 1 does not restrict the selection.
void filter_devices(std::span<DeviceRecord> source, Dir& target) {
    trace_line("Funktion filterDeviceDir.");
    DirFilter const& filter = target.filter;
    auto selected = select_and_mark(source, [&](DeviceRecord const& device) {
        return (device.device_type & filter.filter_device_type_mask) != 0 &&
               (filter.filter_gateway_id < 1 || device.gateway_id == filter.filter_gateway_id);
    });
    // The nested records are not filled on this path, so leftovers from the source are cleared.
    for (DeviceRecord& device : selected) {
        device.region = {};
        device.connection = {};
        // The parts of the kinds share their storage. Zeroing the recorder's fields in a device of
        // another kind would overwrite that kind's data.
        if (device.device_type != KD_KIND_QUALITY_RECORDER) continue;
        device.kind.quality_recorder.hSpecificDevice = 0;
        device.kind.quality_recorder.specificDeviceSize = 0;
    }
    deliver_filtered(target, selected, source.size());
}

// Groups, DAUs and channels are buffered apart from the devices, so deleting a device or its
// parametrisation has to drop these buffers too.
void discard_parametrisation_buffers() {
    discard({Buffer::kGroups, Buffer::kDaus, Buffer::kAnalogChannels, Buffer::kBinaryChannels});
}

}  // namespace

// Without KD_DEVICE the record is taken as the caller filled it, and its type and ids steer the
// rest. With it, the row must come first, because the later steps depend on the device_type,
// region_id and gateway_id it brings and fill nested parts that it would overwrite.
KdStatus loadDevice(DeviceRecord* device, uint32_t flags) {
    return guarded({device}, [&] {
        trace_line("Funktion loadDevice. nDeviceId : %d", device->device_id);
        if ((flags & KD_DEVICE) != 0) selectFromDeviceDir(*device);
        if ((flags & KD_ASSIGNMENT) != 0 && has_channels(*device)) take_assignment(*device, {device->device_id});
        // An id of 0 or below means that the device has no region; the same goes for the gateway
        // below.
        if ((flags & KD_REGION) != 0 && device->region_id > 0) {
            device->region.region_id = device->region_id;
            check(getRegion(&device->region));
        }
        if ((flags & KD_GATEWAY) != 0 && device->gateway_id > 0) {
            device->gateway.device_id = device->gateway_id;
            // loadGateway calls back into loadDevice but removes KD_GATEWAY, so the nesting ends
            // after one level even if the gateway itself names a gateway.
            check(loadGateway(&device->gateway, flags));
        }
        // Unlike the other parts, the connection is loaded without asking for a flag here; the
        // flags are just passed on.
        load_connection(*device, flags);
        if ((flags & KD_COMPONENTS) != 0 && device->device_type == KD_KIND_BALANCE_UNIT) {
            check(loadComponentDir(components_of(*device), flags));
        }
        if ((flags & KD_VALUES) != 0 && (device->device_type & KD_KIND_QUALITY_RECORDER) != 0)
            load_specific_device(*device);
    });
}

// The id is settled first, since the rows, specific data, components and assignment are all stored
// under it. It is written into the caller's record, which is how the caller learns the id of a new
// device. The nested region, gateway and connection are not stored.
KdStatus storeDevice(DeviceRecord* device, uint32_t flags) {
    return guarded({device}, [&] {
        trace_line("Funktion storeDevice. nDeviceId : %d", device->device_id);
        deviceBuffer.discard();  // A name is looked up among the devices as they are now.
        // KD_LOOK_UP stores over the existing device of that name. A name that is not found fails
        // here, before a row is written.
        if (device->device_id == KD_LOOK_UP) device->device_id = id_by_name(*device);
        // An id of 0 asks for a new device and is replaced by a fresh number before the range
        // check.
        if (device->device_id == 0) device->device_id = new_short_id(KD_ID_DEVICE);
        check_id(device->device_id, "device_id");
        store_device_rows(*device);
        if ((flags & KD_VALUES) != 0 && device->device_type == KD_KIND_QUALITY_RECORDER) {
            QualityRecorderPart const& recorder = device->kind.quality_recorder;
            store_specific_data(kQualityRecorders, kSpecificDevice, {{"device_id", device->device_id}},
                                {recorder.hSpecificDevice, recorder.specificDeviceSize});
        }
        if ((flags & KD_COMPONENTS) != 0 && device->device_type == KD_KIND_BALANCE_UNIT) {
            // components_of sets the filter to the id settled above, so the components of a new
            // device also get its new number.
            check(storeComponentDir(components_of(*device), flags));
        }
        if ((flags & KD_ASSIGNMENT) != 0 && has_channels(*device))
            storeAssignment({device->device_id}, assignment_of(*device));
    });
}

// Elements that refer to the device are reset to 0 by a statement of their own, so that none keeps
// the id of a deleted device.
KdStatus deleteDevice(int16_t device_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteDevice. DeviceId : %d", device_id);
        deviceBuffer.discard();
        discard_parametrisation_buffers();
        delete_rows("_device_", {{"device_id", device_id}});
        execute("UPDATE substation_element SET tefl_device_id = 0 WHERE tefl_device_id = :device_id",
                {{"device_id", device_id}});
    });
}

// Removes the trigger matrix, groups and DAUs but leaves the device row, so deviceBuffer need not
// be discarded.
KdStatus deleteParametrisation(int16_t device_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteParametrisation. device_id : %d", device_id);
        discard_parametrisation_buffers();
        for (char const* table : {"group_trigger_matrix", "_group_", "dau"})
            delete_rows(table, {{"device_id", device_id}});
    });
}

// Works in two passes: the filter copies matching devices out of the buffer, then loadDevice
// completes each copy. KD_DEVICE is taken out of the flags because the rows are already there. The
// second pass starts after with_rows has returned, and may use deviceBuffer again for gateways.
KdStatus loadDeviceDir(Dir* dir, uint32_t flags) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadDeviceDir.");
        require_empty(*dir);
        deviceBuffer.with_rows([&](std::span<DeviceRecord> devices) { filter_devices(devices, *dir); }, {},
                               "2.Versuch mi\337lungen!");
        complete_elements(*dir, loadDevice, flags & ~KD_DEVICE);
    });
}

KdStatus filterDeviceDir(Dir* source, Dir* target) {
    return guarded({source, target}, [&] { filter_devices(elements<DeviceRecord>(*source), *target); });
}

KdStatus deleteDeviceDirContents(Dir* dir) { return free_plain_dir(dir); }

// Filter ids below 1 do not restrict the selection, so device 4 with element 0 gives the
// components of device 4. The rows are selected from the table directly, without a buffer.
KdStatus loadComponentDir(Dir* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadComponentDir.");
        require_empty(*dir);
        DirFilter const& filter = dir->filter;
        deliver(*dir, kComponents.select(
                          Where{}
                              .equal_if(filter.filter_device_id >= 1, {"device_id", filter.filter_device_id})
                              .equal_if(filter.filter_element_id >= 1, {"element_id", filter.filter_element_id})));
    });
}

// The directory stands for the full set of the device's components, not for additions to it. The
// device id comes from the filter and is written into each component, so the elements need not
// carry it.
KdStatus storeComponentDir(Dir const* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion storeComponentDir.");
        int16_t const device_id = dir->filter.filter_device_id;
        replace_rows(kComponents, {{"device_id", device_id}}, *dir,
                     [&](BalanceUnitComponentRecord& component, int16_t) { component.device_id = device_id; });
    });
}
