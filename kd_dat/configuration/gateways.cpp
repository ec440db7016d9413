// Gateways are devices; this is their short record.
#include <algorithm>

#include "kd_dat/configuration/device_table.hpp"

using namespace kd_dat;

namespace {

/// The fields that both records have under one name, from either to the other, without the nested records.
template <class From, class To>
void copy_shared_fields(From const& from, To& to) {
    // Serves both directions, so a field added to both records needs one line here to be loaded
    // and stored. The names are arrays, which cannot be assigned, hence the copy; the target array
    // must be at least as long as the source.
    to.device_id = from.device_id;
    std::ranges::copy(from.device_name, to.device_name);
    to.fw_version = from.fw_version;
    to.device_address = from.device_address;
    to.region_id = from.region_id;
    to.connection_id = from.connection_id;
    to.transmission_mode = from.transmission_mode;
    to.timeout_std = from.timeout_std;
    to.timeout_long = from.timeout_long;
    to.message_list_id = from.message_list_id;
    to.log_list_id = from.log_list_id;
}

// region and connection stay empty here; loadGateway adds them afterwards.
GatewayRecord gateway_of(DeviceRecord const& device) {
    GatewayRecord gateway{};
    copy_shared_fields(device, gateway);
    gateway.gateway_type = device.kind.gateway.gateway_type;
    std::ranges::copy(device.kind.gateway.control_type, gateway.control_type);
    return gateway;
}

// Fields that a gateway record does not have stay zero. The type is set here because storing picks
// the kind's table by it.
DeviceRecord device_of(GatewayRecord const& gateway) {
    DeviceRecord device{};
    copy_shared_fields(gateway, device);
    device.device_type = KD_KIND_GATEWAY;
    device.kind.gateway.gateway_type = gateway.gateway_type;
    std::ranges::copy(gateway.control_type, device.kind.gateway.control_type);
    return device;
}

// Filters device records and converts just the selected ones. The size handed on is that of the
// whole source, so it counts devices of other kinds too.
void filter_gateways(std::span<DeviceRecord> source, Dir& target) {
    trace_line("Funktion filterGatewayDir.");
    int const region_id = target.filter.filter_region_id;
    auto const devices = select_and_mark(source, [&](DeviceRecord const& device) {
        return (device.device_type & KD_KIND_GATEWAY) != 0 && (region_id < 1 || device.region_id == region_id);
    });
    // Sized beforehand because transform writes to existing elements and does not append.
    std::vector<GatewayRecord> gateways(devices.size());
    std::ranges::transform(devices, gateways.begin(), gateway_of);
    deliver_filtered(target, gateways, source.size());
}

}  // namespace

// Goes through a temporary device that has nothing but the id, so KD_DEVICE is added to the flags
// whatever the caller passed. Removing KD_GATEWAY keeps loadDevice from calling back here.
KdStatus loadGateway(GatewayRecord* gateway, uint32_t flags) {
    return guarded({gateway}, [&] {
        trace_line("Funktion loadGateway. nGatewayId : %d", gateway->device_id);
        DeviceRecord device{};
        device.device_id = gateway->device_id;
        // The kind is not checked, and the memory that other kinds load would have no owner here.
        check(loadDevice(&device, (flags & ~(KD_GATEWAY | KD_COMPONENTS | KD_VALUES)) | KD_DEVICE));
        *gateway = gateway_of(device);
        // These two must follow the conversion, which replaces the whole gateway record.
        gateway->region = device.region;
        gateway->connection = device.connection;
    });
}

// The record is rebuilt from the stored device, so a gateway passed with id 0 returns with its new
// number. Its nested region and connection come back empty. The flags of 0 keep storeDevice to the
// device and kind rows.
KdStatus storeGateway(GatewayRecord* gateway, uint32_t /*unused*/) {
    return guarded({gateway}, [&] {
        trace_line("Funktion storeGateway. GatewayId : %d", gateway->device_id);
        DeviceRecord device = device_of(*gateway);
        check(storeDevice(&device, 0));
        *gateway = gateway_of(device);
    });
}

KdStatus deleteGateway(int16_t device_id) { return deleteDevice(device_id); }

// There is no separate gateway buffer: the gateways are picked out of the buffered devices, then
// completed one by one through loadGateway.
KdStatus loadGatewayDir(Dir* dir, uint32_t flags) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadGatewayDir.");
        require_empty(*dir);
        deviceBuffer.with_rows([&](std::span<DeviceRecord> devices) { filter_gateways(devices, *dir); });
        complete_elements(*dir, loadGateway, flags & ~KD_GATEWAY);
    });
}

// The two directories hold different types: the source must contain DeviceRecord elements, while
// the target receives GatewayRecord elements.
KdStatus filterGatewayDir(Dir* devices, Dir* target) {
    return guarded({devices, target}, [&] { filter_gateways(elements<DeviceRecord>(*devices), *target); });
}
