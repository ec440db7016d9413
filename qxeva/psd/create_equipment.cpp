#include "frame/messages.hpp"
#include "psd/creation.hpp"
#include "psd/creation_rules.hpp"
#include "psd/lookup.hpp"

namespace qxeva {

using namespace creation;

namespace {

PsdNode const* find_node_of_device(Psd const& psd, PsdDeviceDefinition const& definition) {
    auto const& name = definition.monitored_node_name;
    auto const& label = definition.monitored_node_label;
    if (!definition.station_name.empty()) return PsdFindNode(psd, definition.station_name, "", name, label);
    if (!name.empty()) return PsdFindNodeByName(psd, name);
    return label.empty() ? nullptr : PsdFindNodeByLabel(psd, label);
}

/// The lookups by which a channel's objects are found: those by name, or those by label.
struct MonitoredSearch {
    using Text = std::string PsdMonitoredObjects::*;
    template <typename Record>
    using Find = Record const* (*)(Psd const&, std::string_view);
    template <typename Record, typename ParentName = std::string_view>
    using FindUnder = Record const* (*)(Psd const&, ParentName, std::string_view);

    char const* word;
    Text node, busbar, feeder, branch, switch_, device;
    Find<PsdNode> find_node;
    FindUnder<PsdNode> find_node_in_network;
    FindUnder<PsdBusbar, PsdParentName> find_busbar_in_station;
    FindUnder<PsdFeeder, PsdParentName> find_feeder_in_station;
    Find<PsdBranch> find_branch;
    FindUnder<PsdBranch> find_branch_in_network;
    FindUnder<PsdSwitch, PsdParentName> find_switch_in_station;
    Find<PsdDevice> find_device;
};

using Objects = PsdMonitoredObjects;

constexpr MonitoredSearch kSearches[] = {
    {"name", &Objects::node_name, &Objects::busbar_name, &Objects::feeder_name, &Objects::branch_name,
     &Objects::switch_name, &Objects::device_name, PsdFindNodeByName, PsdFindNodeByNetworkAndName,
     PsdFindBusbarByStationAndName, PsdFindFeederByStationAndName, PsdFindBranchByName, PsdFindBranchByNetworkAndName,
     PsdFindSwitchByStationAndName, PsdFindDeviceByName},
    {"label", &Objects::node_label, &Objects::busbar_label, &Objects::feeder_label, &Objects::branch_label,
     &Objects::switch_label, &Objects::device_label, PsdFindNodeByLabel, PsdFindNodeByNetworkAndLabel,
     PsdFindBusbarByStationAndLabel, PsdFindFeederByStationAndLabel, PsdFindBranchByLabel,
     PsdFindBranchByNetworkAndLabel, PsdFindSwitchByStationAndLabel, PsdFindDeviceByLabel},
};

PsdNode const* carrier_of(PsdNodeElement const& element) { return element.node; }
PsdBranch const* carrier_of(PsdBranchElement const& element) { return element.branch; }

/// Finds what a channel of one device monitors. The first text that is given decides; a miss is posted.
class MonitoredFinder {
public:
    MonitoredFinder(Psd const& psd, PsdDevice const& device, Objects const& objects)
        : psd_{psd}, station_{device.station}, objects_{objects} {}

    PsdNode const* node() const {
        for (auto const& by : kSearches) {
            if (given(by.node)) return in_network("Node", by, by.node, by.find_node_in_network, by.find_node);
            if (given(by.busbar)) return in_station("Busbar", by, by.busbar, by.find_busbar_in_station, by.find_node);
            if (given(by.feeder)) return in_station("Feeder", by, by.feeder, by.find_feeder_in_station, by.find_node);
        }
        return nullptr;
    }

    PsdBranch const* branch() const {
        for (auto const& by : kSearches) {
            if (given(by.branch)) return in_network("Branch", by, by.branch, by.find_branch_in_network, by.find_branch);
            if (given(by.switch_))
                return in_station("Switch", by, by.switch_, by.find_switch_in_station, by.find_branch);
        }
        return nullptr;
    }

    PsdDevice const* device() const {
        for (auto const& by : kSearches) {
            if (given(by.device)) return anywhere("Monitored device", by, by.device, by.find_device);
        }
        return nullptr;
    }

private:
    using Text = MonitoredSearch::Text;

    bool given(Text text) const { return !(objects_.*text).empty(); }

    template <typename Record>
    Record const* anywhere(char const* kind, MonitoredSearch const& by, Text text,
                           MonitoredSearch::Find<Record> find) const {
        auto const* found = find(psd_, objects_.*text);
        if (!found) {
            msg_number_printf(kPsdObjectNotFound, MsgLevel::kError, "%s not found: %s='%s'%s", kind, by.word,
                              (objects_.*text).c_str(), PsdCreationSource::suffix().c_str());
        }
        return found;
    }

    template <typename Record>
    Record const* in_network(char const* kind, MonitoredSearch const& by, Text text,
                             MonitoredSearch::FindUnder<Record> find_in_network,
                             MonitoredSearch::Find<Record> find) const {
        if (objects_.network_name.empty()) return anywhere(kind, by, text, find);
        auto const* found = find_in_network(psd_, objects_.network_name, objects_.*text);
        if (!found) {
            msg_number_printf(kPsdObjectNotFound, MsgLevel::kError, "%s not found: network='%s', %s='%s'%s", kind,
                              objects_.network_name.c_str(), by.word, (objects_.*text).c_str(),
                              PsdCreationSource::suffix().c_str());
        }
        return found;
    }

    /// The element in the device's station, else any node or branch that goes by the text.
    template <typename Element, typename Record>
    Record const* in_station(char const* kind, MonitoredSearch const& by, Text text,
                             MonitoredSearch::FindUnder<Element, PsdParentName> find_in_station,
                             MonitoredSearch::Find<Record> find) const {
        auto const* element = station_ ? find_in_station(psd_, station_->name, objects_.*text) : nullptr;
        return element ? carrier_of(*element) : anywhere(kind, by, text, find);
    }

    Psd const& psd_;
    PsdStation const* station_;
    Objects const& objects_;
};

template <typename Channel, typename Data, typename FindDuplicate>
Status create_channel(Psd& psd, PsdTable<Channel>& table, PsdChannelDefinition<Data> const& definition,
                      FindDuplicate find_duplicate, Status when_duplicate, std::size_t* position) {
    Channel channel;
    link_if_named(channel.device, definition.device_name, psd, PsdFindDeviceByName);
    if (!channel.device) {
        msg_number_printf(kPsdDeviceNotFound, MsgLevel::kError, "Parent device name='%s'",
                          definition.device_name.c_str());
        return kPsdDeviceNotFound;
    }
    channel.key_type = definition.key_type;
    channel.key_id = as_label(definition.key_id);
    if (find_duplicate(psd, definition.device_name, channel.key_type, channel.key_id)) return when_duplicate;

    channel.label = as_label(definition.label);
    channel.original_label = as_label(definition.original_label);
    set_data(channel, definition.data);
    set_bookkeeping(channel, psd, definition.bookkeeping);
    channel.flags = 0;
    channel.described_at = PsdCreationSource::where();

    MonitoredFinder const monitored{psd, *channel.device, definition.monitored};
    channel.monitored_node = monitored.node();
    channel.monitored_branch = monitored.branch();
    if constexpr (std::is_same_v<Channel, PsdBinaryChannel>) {
        channel.monitored_device = monitored.device();
    } else {
        limit(channel.unit);
    }
    return append_with_next_id(psd, table, channel, position);
}

}  // namespace

Status PsdCreateDevice(Psd& psd, PsdDeviceDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.devices, kPsdTooManyDevices, definition)) return status;
    auto device = named<PsdDevice>(definition);
    if (!link_if_named(device.station, definition.station_name, psd, PsdFindStationByName)) return kPsdStationNotFound;
    if (!link_within(device.bay, definition.bay_name, device.station, psd, PsdFindBayByStationAndName,
                     PsdFindBayByName)) {
        return kPsdBayNotFound;
    }
    if (!link_within(device.cubicle, definition.cubicle_name, device.station, psd, PsdFindCubicleByStationAndName,
                     PsdFindCubicleByName)) {
        return kPsdCubicleNotFound;
    }
    if (PsdFindDeviceByName(psd, device.name) ||
        (device.station && PsdFindDeviceByStationAndLabel(psd, device.station->name, device.label))) {
        return kPsdDuplicateDevice;
    }

    device.monitored_node = find_node_of_device(psd, definition);
    set_data(device, definition.data);
    if (device.described_at.empty()) device.described_at = PsdCreationSource::where();
    limit(device.key_id, kPsdPathLength);
    for (auto* text : {&device.profile, &device.comm_network_address}) limit(*text, kPsdLabelLength);
    for (auto* text : {&device.main_function, &device.manufacturer, &device.model, &device.sync_source}) limit(*text);
    set_bookkeeping(device, psd, definition.bookkeeping);
    return append_with_next_id(psd, psd.devices, device, position);
}

Status PsdCreateAnalogChannel(Psd& psd, PsdAnalogChannelDefinition const& definition, std::size_t* position) {
    if (refused_for_room(psd.analog_channels)) return kPsdTooManyAnalogChannels;
    return create_channel(psd, psd.analog_channels, definition, PsdFindAnalogChannelByDeviceNameAndKey,
                          kPsdDuplicateAnalogChannel, position);
}

Status PsdCreateBinaryChannel(Psd& psd, PsdBinaryChannelDefinition const& definition, std::size_t* position) {
    if (refused_for_room(psd.binary_channels)) return kPsdTooManyBinaryChannels;
    return create_channel(psd, psd.binary_channels, definition, PsdFindBinaryChannelByDeviceNameAndKey,
                          kPsdDuplicateBinaryChannel, position);
}

}  // namespace qxeva
