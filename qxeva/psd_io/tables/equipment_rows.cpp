#include <type_traits>

#include "frame/flag_set.hpp"
#include "psd/channel_vocabulary.hpp"
#include "psd/creation.hpp"
#include "psd/keywords.hpp"
#include "psd/lookup.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/tables/handlers.hpp"

namespace qxeva::tables {
namespace {

// Devices

bool read_device(TableRow const& row, PsdDeviceDefinition& device) {
    PsdDeviceData& data = device.data;
    CellReader const node_name = whole_text(device.monitored_node_name);
    CellReader const node_label = whole_text(device.monitored_node_label, kPsdLabelLength);
    return row.read_named(PsdObjectType::kDevice, device,
                          {{"KeyType", keyword(data.key_type, PsdParseDeviceKeyType)},
                           {"KeyId", cut_text(data.key_id, kPsdPathLength)},
                           {"Profile", cut_text(data.profile, kPsdLabelLength)},
                           {"Type", keyword(data.device_type, PsdParseDeviceType)},
                           {"Family", keyword(data.device_type, PsdParseDeviceType)},
                           {"MainFunction", cut_text(data.main_function)},
                           {"Manufacturer", cut_text(data.manufacturer)},
                           {"Model", cut_text(data.model)},
                           {"Digital", boolean(data.digital)},
                           {"TransientsRecorderFunction", boolean(data.transients_recorder_function)},
                           {"DigitalDataSource", boolean(data.transients_recorder_function)},
                           {"PowerMeterFunction", boolean(data.power_meter_function)},
                           {"CommNetworkAddress", cut_text(data.comm_network_address, kPsdLabelLength)},
                           {"SyncRate", keyword(data.sync_rate, PsdParseSyncRate)},
                           {"SyncSource", cut_text(data.sync_source)},
                           {"SyncAccuracy", number(data.sync_accuracy)},
                           {"MonitoredPowerMeasurementSpot", node_name},
                           {"MonitoredNodeName", node_name},
                           {"ProtectedFeederName", node_name},
                           {"MonitoredPowerMeasurementSpotLabel", node_label},
                           {"MonitoredNodeLabel", node_label},
                           {"ProtectedFeederLabel", node_label}});
}

PsdDevice const* find_device(TableRow const& row, PsdDeviceDefinition const& device, bool may_create) {
    if (!device.name.empty()) return PsdFindDeviceByName(row.psd, device.name);
    if (row.station) return PsdFindDeviceByStationAndLabel(row.psd, row.station->name, device.label);
    return may_create ? nullptr : PsdFindDeviceByLabel(row.psd, device.label);
}

/// A relay that names no node protects the feeder of its bay, if there is exactly one.
void associate_relay(TableRow const& row, PsdDeviceDefinition& device) {
    if (device.data.device_type != PsdDeviceType::kProtection || !row.bay || row.bay->bay_type != PsdBayType::kFeeder ||
        !device.monitored_node_name.empty() || !device.monitored_node_label.empty()) {
        return;
    }
    PsdNode const* feeder = nullptr;
    for (PsdNode const& node : row.psd.nodes) {
        if (node.bay != row.bay || node.node_kind != PsdNodeKind::kFeeder) continue;
        if (feeder) return;
        feeder = &node;
    }
    if (!feeder) return;
    device.monitored_node_name = feeder->name;
    device.monitored_node_label = feeder->label;
    QX_TRACE(4, "Automatic association of protection relay \"%s\" to protected feeder \"%s\"\n", device.name.c_str(),
             feeder->name.c_str());
}

// Channels

/// What the lines of analog and binary channels have in common.
template <typename Data>
struct ChannelCells : PsdChannelDefinition<Data> {
    static constexpr bool kAnalog = std::is_same_v<Data, PsdAnalogChannelData>;
    static constexpr char const* kKind = kAnalog ? "analog" : "binary";
    static constexpr PsdChannelKeyType kNumberedKey =
        kAnalog ? PsdChannelKeyType::kKadelDauAndAnalogNumber : PsdChannelKeyType::kKadelDauAndBinaryNumber;

    explicit ChannelCells(TableRow const& table_row) : row{table_row} {
        bool const online = row.is_in({PsdImportTable::kOnlineAnalogChannels, PsdImportTable::kOnlineBinaryChannels});
        this->device_name = row.device->name;
        this->data.value_type = table_value_type = online ? PsdValueType::kSingleValue : PsdValueType::kSampleValue;
    }

    /// Reads the common columns and `own`, and completes the key. False when the line names no channel.
    bool read(std::initializer_list<Property> own) {
        PsdMonitoredObjects& target = this->monitored;
        may_create = row.read(
            kAnalog ? PsdObjectType::kAnalogChannel : PsdObjectType::kBinaryChannel, this->bookkeeping,
            {{"DauNumber", key_number(dau_number)},
             {"ChannelNumber", key_number(channel_number)},
             {"KeyType", noting(has_key, keyword(this->key_type, PsdParseChannelKeyType))},
             {"KeyId", whole_text(this->key_id, kPsdLabelLength)},
             {"Label", whole_text(this->label, kPsdLabelLength)},
             {"OriginalLabel", whole_text(this->original_label, kPsdLabelLength)},
             {"MonitoredObjectType", keyword(object_type, PsdParseObjectType)},
             {"MonObjType", keyword(object_type, PsdParseObjectType)},
             {"MonitoredObjectName", whole_text(object_name)},
             {"MonObj", whole_text(object_name)},
             {"MonitoredNetworkName", whole_text(target.network_name)},
             {"MonitoredNodeName", whole_text(target.node_name)},
             {"MonitoredNodeLabel", whole_text(target.node_label, kPsdLabelLength)},
             {"MonitoredBranchName", whole_text(target.branch_name)},
             {"MonitoredBranchLabel", whole_text(target.branch_label, kPsdLabelLength)},
             {"MonitoredBusbarName", whole_text(target.busbar_name)},
             {"MonitoredBusbarLabel", whole_text(target.busbar_label, kPsdLabelLength)},
             {"MonitoredFeederName", whole_text(target.feeder_name)},
             {"MonitoredFeederLabel", whole_text(target.feeder_label, kPsdLabelLength)},
             {"MonitoredSwitchName", whole_text(target.switch_name)},
             {"MonitoredSwitchLabel", whole_text(target.switch_label, kPsdLabelLength)},
             {"PhaseCode", cut_text(phase_code)},
             {"QuantityCode", cut_text(quantity_code)},
             {"ValueTypeCode", [this](std::string_view cell) { read_value_type(cell); }},
             {"Phase", integer(this->data.phase)},
             {"Discard", boolean(this->data.discard)},
             {"HideToNormalUser", boolean(this->data.hide_to_normal_user)}},
            [own](std::string_view property, std::string_view cell) { return read_property(own, property, cell); });
        if (!has_key && this->key_id.empty()) return false;

        if (this->key_id.empty() && this->key_type == kNumberedKey) {
            this->key_id = kAnalog ? str_printf("%u,%u", dau_number, channel_number)
                                   : str_printf("%u,%u,%u", dau_number, group_number, channel_number);
        }
        if (this->key_id.empty() && this->key_type != PsdChannelKeyType::kUndefined) this->key_id = this->label;
        return true;
    }

    /// A number by which the recorder system addresses the channel.
    CellReader key_number(std::uint32_t& field) {
        return [this, &field](std::string_view cell) {
            integer(field)(cell);
            this->key_type = kNumberedKey;
            has_key = true;
        };
    }

    void read_value_type(std::string_view cell) {
        bool const may_average = kAnalog && table_value_type == PsdValueType::kSingleValue;
        if (may_average && equals_ignoring_case(cell, PsdValueTypeKeyword(PsdValueType::kAverageValue))) {
            this->data.value_type = PsdValueType::kAverageValue;
        } else if (!equals_ignoring_case(cell, PsdValueTypeKeyword(table_value_type))) {
            row.error(kAnalog ? kPsdAnalogValueTypeUnfit : kPsdBinaryValueTypeUnfit,
                      "Value type \"%s\" while reading %s channel: %s", std::string{cell}.c_str(), kKind,
                      text().c_str());
        }
    }

    /// True when the channel does not exist and may be created.
    [[nodiscard]] bool is_to_create(auto find, Status not_found) const {
        if (!this->key_id.empty() && find(row.psd, this->device_name, this->key_type, this->key_id)) return false;
        if (!may_create) row.error(not_found, "Searching %s channel: %s", kKind, text().c_str());
        return may_create;
    }

    /// Files the object that was named together with its type.
    void place_monitored_object() {
        if (object_name.empty()) return;
        if (object_type == PsdObjectType::kBusbar || object_type == PsdObjectType::kFeeder) {
            this->monitored.node_name = object_name;
        } else if (object_type == PsdObjectType::kSwitch) {
            this->monitored.branch_name = object_name;
        } else if (object_type == PsdObjectType::kDevice && !kAnalog) {
            this->monitored.device_name = object_name;
        }
    }

    [[nodiscard]] std::string text() const {
        return str_printf("device=\"%s\", key_type=%d, key_id=\"%s\", label=\"%s\"", this->device_name.c_str(),
                          to_underlying(this->key_type), this->key_id.c_str(), this->label.c_str());
    }

    TableRow const& row;
    PsdValueType table_value_type{};
    bool may_create = false;
    bool has_key = false;
    std::uint32_t dau_number = 0;
    std::uint32_t group_number = 0;
    std::uint32_t channel_number = 0;
    PsdObjectType object_type{};
    std::string object_name;
    std::string phase_code;
    std::string quantity_code;
};

bool read_analog_channel(ChannelCells<PsdAnalogChannelData>& channel) {
    PsdAnalogChannelData& data = channel.data;
    data.scale_factor = 1.0F;
    auto const multiply = [&data](std::string_view cell) {
        data.scale_factor *= usable_scale_factor(PsdParseTextFloat(cell));
    };
    auto const signal = [&data](std::string_view cell) {
        auto const named = PsdParseChannelLabel(cell, true);
        if (!named) throw UnknownWord{};
        data.phase = named->phase;
        data.quantity = named->quantity;
    };
    auto const unit = [&data](std::string_view cell) {
        if (cell.size() > kPsdNameLength) throw LongText{kPsdNameLength, false};
        data.unit = PsdCopyWithoutQuotes(cell);
    };
    auto const microseconds = [&data](std::string_view cell) {
        data.time_skew = static_cast<float>(PsdParseTextFloat(cell) * kSecondsPerMicrosecond);
    };
    return channel.read({{"Quantity", integer(data.quantity)},
                         {"Signal", signal},
                         {"BaseFrequency", number(data.base_frequency)},
                         {"Harmonic", integer(data.harmonic, -1)},
                         {"TimeSkew", number(data.time_skew)},
                         {"TimeSkewInMicroseconds", microseconds},
                         {"ScaleFactor", multiply},
                         {"Multiplier", multiply},
                         {"Unit", unit},
                         {"DecimalSteps", integer(data.decimal_steps)},
                         {"ForRecordSynchr", boolean(data.for_record_synchronisation)},
                         {"NominalDataPeriod", number(data.nominal_data_period)}});
}

}  // namespace

void PsdImportTextDevice(TableRow& row) {
    PsdDeviceDefinition device{
        .station_name = name_of(row.station), .bay_name = name_of(row.bay), .cubicle_name = name_of(row.cubicle)};
    Names const names = names_of(device);
    bool const may_create = read_device(row, device);
    if (!names.given()) return;
    row.device = find_device(row, device, may_create);
    if (row.device) return;
    if (!may_create) {
        return row.error(kPsdDeviceNotFound, "Searching device: station=\"%s\", %s", name_of(row.station),
                         names.text().c_str());
    }
    if (row.table != PsdImportTable::kDevices) return row.wrong_table("Device", "DEVICES");

    row.complete_names(names, "device:");
    PsdDeviceData& data = device.data;
    data.digital = data.digital || data.transients_recorder_function || data.power_meter_function ||
                   !data.comm_network_address.empty();
    associate_relay(row, device);
    if (row.refused(PsdCreateDevice(row.psd, device), "Creating device \"%s\"", device.label.c_str())) return;
    row.device = &row.psd.devices.back();
    row.trace(3, "Device #%zu created: station=\"%s\", %s", row.psd.devices.size(), name_of(row.station),
              names.text().c_str());
}

void PsdImportTextAnalogChannel(TableRow& row) {
    ChannelCells<PsdAnalogChannelData> channel{row};
    PsdAnalogChannelData& data = channel.data;
    if (!read_analog_channel(channel)) return;
    PsdParsePhaseAndQuantity(channel.phase_code, channel.quantity_code, data.value_type, data.phase, data.quantity);
    if (!channel.is_to_create(PsdFindAnalogChannelByDeviceNameAndKey, kPsdAnalogChannelNotFound)) return;

    data.scale_factor = usable_scale_factor(data.scale_factor);
    channel.place_monitored_object();
    if (row.refused(PsdCreateAnalogChannel(row.psd, channel), "Creating analog channel \"%s\"", channel.label.c_str()))
        return;
    row.trace(3, "Analog channel #%zu created: %s", row.psd.analog_channels.size(), channel.text().c_str());
}

void PsdImportTextBinaryChannel(TableRow& row) {
    ChannelCells<PsdBinaryChannelData> channel{row};
    PsdBinaryChannelData& data = channel.data;
    PsdMonitoredObjects& monitored = channel.monitored;
    if (!channel.read({{"GroupNumber", channel.key_number(channel.group_number)},
                       {"MonitoredDeviceName", whole_text(monitored.device_name)},
                       {"MonitoredDeviceLabel", whole_text(monitored.device_label, kPsdLabelLength)},
                       {"AssociationCode", integer(data.binary_signal)},
                       {"InformationCode", integer(data.binary_signal)},
                       {"Invert", boolean(data.invert)}})) {
        return;
    }
    PsdParseBinarySignal(channel.phase_code, channel.quantity_code, data.value_type, data.phase, data.binary_signal);
    if (!channel.is_to_create(PsdFindBinaryChannelByDeviceNameAndKey, kPsdBinaryChannelNotFound)) return;

    channel.place_monitored_object();
    // A relay's own signals are about itself unless the line says otherwise.
    if (channel.object_type == PsdObjectType::kUnspecified && monitored.device_name.empty() &&
        monitored.device_label.empty() && row.device->device_type == PsdDeviceType::kProtection &&
        PsdBinarySignalIsForDevice(data.binary_signal)) {
        monitored.device_name = row.device->name;
    }
    if (row.refused(PsdCreateBinaryChannel(row.psd, channel), "Creating binary channel \"%s\"", channel.label.c_str()))
        return;
    row.trace(3, "Binary channel #%zu created: %s", row.psd.binary_channels.size(), channel.text().c_str());
}

}  // namespace qxeva::tables
