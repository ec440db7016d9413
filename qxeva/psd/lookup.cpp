/*
 * Finds records of a Psd by id, name, label, parent or key, and answers two questions about
 * stations that need several tables. The public functions mostly just choose a table, a text
 * member and a link to a parent; find_by, find_under, find_element and find_channel do the work.
 * These pass the table a function that hashes a record, the hash that is sought, and a test that
 * confirms a candidate. Texts are compared without regard to case, and nothing in the description
 * is changed.
 */
#include "psd/lookup.hpp"

#include <unordered_set>

#include "psd/definitions.hpp"
#include "psd/object_reference.hpp"
#include "psd/text_key.hpp"

namespace qxeva {
namespace {

// Pointers to members, passed as template arguments to choose the text to search by. Each text
// thereby gets its own text_hash function, which is what tells the table by which key to search.
constexpr auto kName = &PsdObjectHead::name;
constexpr auto kLabel = &PsdObjectHead::label;

/// The record that carries the name: an element's node or branch, else the record itself.
template <typename Record>
auto const& named_record(Record const& record) {
    // Busbars, feeders, switches and the like have no name of their own to search by but borrow
    // that of their node or branch. The pointer is followed without a test, so an element must
    // have its node or branch before it is looked up.
    if constexpr (std::is_base_of_v<PsdNodeElement, Record>) {
        return *record.node;
    } else if constexpr (std::is_base_of_v<PsdBranchElement, Record>) {
        return *record.branch;
    } else {
        return record;
    }
}

// Must hash in the same way as find_by hashes the text it seeks. If only one side ignored case,
// "Bay1" and "BAY1" would get different hashes and the record would not be found.
template <auto Text, typename Record>
std::size_t text_hash(Record const& record) {
    return hash_ignoring_case(named_record(record).*Text);
}

// The extra condition is tested along with the text, so a record of the right name that fails it
// is passed over and does not end the search.
template <auto Text, typename Record, typename Predicate>
Record const* find_by(PsdTable<Record> const& table, std::string_view text, Predicate also) {
    return table.find(text_hash<Text, Record>, hash_ignoring_case(text), [&](Record const& record) {
        // Different texts can share a hash, so the text itself has to be compared as well.
        return also(record) && equals_ignoring_case(named_record(record).*Text, text);
    });
}

template <auto Text, typename Record>
Record const* find_by(PsdTable<Record> const& table, std::string_view text) {
    return find_by<Text>(table, text, [](Record const&) { return true; });
}

/// The parent is no part of the index key, so that a record may change its parent without a new index.
template <auto Text, typename Record, typename Link>
Record const* find_under(PsdTable<Record> const& table, Link link, PsdParentName parent_name, std::string_view text) {
    return find_by<Text>(table, text, [&](Record const& record) {
        // For an element, the link is a member of its node or branch, which is why the busbar
        // functions pass &PsdNode::network.
        auto const* parent = named_record(record).*link;
        // Without a parent name any parent will do, even none. With one, a record that has no
        // parent never matches. The parent is compared by its name, so two parents of the same
        // name are not told apart.
        return !parent_name || (parent && equals_ignoring_case(parent->name, *parent_name));
    });
}

template <typename Element>
Element const* find_element(PsdTable<Element> const& table, std::uint32_t id) {
    // The id itself serves as the hash. Different ids therefore never share one, and the test has
    // nothing left to check.
    return table.find([](Element const& element) -> std::size_t { return named_record(element).id; }, id,
                      [](Element const&) { return true; });
}

/// Thousands of devices have a channel "1", so the device's name is part of the index key.
std::size_t channel_hash(std::string_view device_name, std::string_view key_id) {
    // The hash of the device's name is the starting value for that of the key, so channel "1" of
    // device "A" and channel "1" of device "B" normally land apart. The key type is left out, and
    // find_channel has to compare it.
    return hash_ignoring_case(key_text(key_id), hash_ignoring_case(device_name));
}

// Without a device, any device of the given name matches. With one, the channel must belong to
// that very record, which tells devices of the same name apart; device_name must then be its name,
// as the hash is still made from it.
template <typename Channel>
Channel const* find_channel(PsdTable<Channel> const& table, std::string_view device_name, PsdChannelKeyType key_type,
                            std::string_view key_id, PsdDevice const* device = nullptr) {
    // The channel's device is followed without a test, so it must be set for the channels of the
    // table.
    return table.find(
        [](Channel const& channel) { return channel_hash(channel.device->name, channel.key_id); },
        channel_hash(device_name, key_id),
        [&](Channel const& channel) {
            // key_text is applied to both sides here, as in the hash. A change to one place alone
            // would make hash and comparison disagree.
            return channel.key_type == key_type && equals_ignoring_case(key_text(channel.key_id), key_text(key_id)) &&
                   (device ? channel.device == device : equals_ignoring_case(channel.device->name, device_name));
        });
}

// Serves nodes, branches and devices alike. A null record gives null, so callers can pass an
// optional link as it is.
template <typename Record>
PsdStation const* station_of(Record const* record) {
    return record ? record->station : nullptr;
}

// The node has precedence; the branch counts only when there is no node or the node has no
// station.
PsdStation const* monitored_station(PsdChannel const& channel) {
    auto const* station = station_of(channel.monitored_node);
    return station ? station : station_of(channel.monitored_branch);
}

}  // namespace

// Records with an id of their own are found through with_id. Busbars, feeders, switches and line
// sections go through find_element instead, by the id of their node or branch.
PsdConfigurationVersion const* PsdFindConfigurationVersionById(Psd const& psd, std::uint32_t id) {
    return psd.configuration_versions.with_id(id);
}

PsdRegion const* PsdFindRegionByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.regions, name);
}

PsdRegion const* PsdFindRegionByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.regions, label);
}

PsdSpot const* PsdFindSpotByName(Psd const& psd, std::string_view name) { return find_by<kName>(psd.spots, name); }

PsdSpot const* PsdFindSpotByLabel(Psd const& psd, std::string_view label) { return find_by<kLabel>(psd.spots, label); }

// The parent's name is a plain string_view here and thus has to be given. The functions that take
// a PsdParentName also accept none and then search under all parents.
PsdSpot const* PsdFindSpotByRegionAndName(Psd const& psd, std::string_view region_name, std::string_view name) {
    return find_under<kName>(psd.spots, &PsdSpot::region, region_name, name);
}

PsdSpot const* PsdFindSpotByRegionAndLabel(Psd const& psd, std::string_view region_name, std::string_view label) {
    return find_under<kLabel>(psd.spots, &PsdSpot::region, region_name, label);
}

PsdFamily const* PsdFindFamilyByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.families, name);
}

PsdFamily const* PsdFindFamilyByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.families, label);
}

PsdStation const* PsdFindStationById(Psd const& psd, std::uint32_t id) { return psd.stations.with_id(id); }

PsdStation const* PsdFindStationByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.stations, name);
}

PsdStation const* PsdFindStationByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.stations, label);
}

PsdBay const* PsdFindBayById(Psd const& psd, std::uint32_t id) { return psd.bays.with_id(id); }

PsdBay const* PsdFindBayByName(Psd const& psd, std::string_view name) { return find_by<kName>(psd.bays, name); }

PsdBay const* PsdFindBayByLabel(Psd const& psd, std::string_view label) { return find_by<kLabel>(psd.bays, label); }

PsdBay const* PsdFindBayByStationAndName(Psd const& psd, std::string_view station_name, std::string_view name) {
    return find_under<kName>(psd.bays, &PsdBay::station, station_name, name);
}

PsdBay const* PsdFindBayByStationAndLabel(Psd const& psd, std::string_view station_name, std::string_view label) {
    return find_under<kLabel>(psd.bays, &PsdBay::station, station_name, label);
}

PsdCubicle const* PsdFindCubicleByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.cubicles, name);
}

PsdCubicle const* PsdFindCubicleByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.cubicles, label);
}

PsdCubicle const* PsdFindCubicleByStationAndName(Psd const& psd, std::string_view station_name, std::string_view name) {
    return find_under<kName>(psd.cubicles, &PsdCubicle::station, station_name, name);
}

PsdCubicle const* PsdFindCubicleByStationAndLabel(Psd const& psd, std::string_view station_name,
                                                  std::string_view label) {
    return find_under<kLabel>(psd.cubicles, &PsdCubicle::station, station_name, label);
}

PsdLine const* PsdFindLineByName(Psd const& psd, std::string_view name) { return find_by<kName>(psd.lines, name); }

PsdLine const* PsdFindLineByLabel(Psd const& psd, std::string_view label) { return find_by<kLabel>(psd.lines, label); }

PsdNetwork const* PsdFindNetworkById(Psd const& psd, std::uint32_t id) { return psd.networks.with_id(id); }

PsdNetwork const* PsdFindNetworkByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.networks, name);
}

PsdNetwork const* PsdFindNetworkByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.networks, label);
}

// The level is compared as text and not as a number, so "110 kV" and "110.0 kV" are different
// levels.
PsdNetwork const* PsdFindNetworkByVoltageLevel(Psd const& psd, std::string_view voltage_level) {
    return find_by<&PsdNetwork::voltage_level>(psd.networks, voltage_level);
}

PsdNode const* PsdFindNodeById(Psd const& psd, std::uint32_t id) { return psd.nodes.with_id(id); }

PsdNode const* PsdFindNodeByName(Psd const& psd, std::string_view name) { return find_by<kName>(psd.nodes, name); }

PsdNode const* PsdFindNodeByLabel(Psd const& psd, std::string_view label) { return find_by<kLabel>(psd.nodes, label); }

PsdNode const* PsdFindNodeByNetworkAndName(Psd const& psd, std::string_view network_name, std::string_view name) {
    return find_under<kName>(psd.nodes, &PsdNode::network, network_name, name);
}

PsdNode const* PsdFindNodeByNetworkAndLabel(Psd const& psd, std::string_view network_name, std::string_view label) {
    return find_under<kLabel>(psd.nodes, &PsdNode::network, network_name, label);
}

PsdNode const* PsdFindNodeByStationAndName(Psd const& psd, std::string_view station_name, std::string_view name) {
    return find_under<kName>(psd.nodes, &PsdNode::station, station_name, name);
}

PsdNode const* PsdFindNodeByStationAndLabel(Psd const& psd, std::string_view station_name, std::string_view label) {
    return find_under<kLabel>(psd.nodes, &PsdNode::station, station_name, label);
}

// The first pair of parent and text that is complete decides, the network before the station and
// the name before the label. There is no second try: with a network, a station and a name given, a
// node missing from that network is not sought in the station. A name or label without any parent
// gives null.
PsdNode const* PsdFindNode(Psd const& psd, std::string_view station_name, std::string_view network_name,
                           std::string_view name, std::string_view label) {
    if (!network_name.empty() && !name.empty()) return PsdFindNodeByNetworkAndName(psd, network_name, name);
    if (!network_name.empty() && !label.empty()) return PsdFindNodeByNetworkAndLabel(psd, network_name, label);
    if (!station_name.empty() && !name.empty()) return PsdFindNodeByStationAndName(psd, station_name, name);
    if (!station_name.empty() && !label.empty()) return PsdFindNodeByStationAndLabel(psd, station_name, label);
    return nullptr;
}

PsdBranch const* PsdFindBranchById(Psd const& psd, std::uint32_t id) { return psd.branches.with_id(id); }

PsdBranch const* PsdFindBranchByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.branches, name);
}

PsdBranch const* PsdFindBranchByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.branches, label);
}

PsdBranch const* PsdFindBranchByNetworkAndName(Psd const& psd, std::string_view network_name, std::string_view name) {
    return find_under<kName>(psd.branches, &PsdBranch::network, network_name, name);
}

PsdBranch const* PsdFindBranchByNetworkAndLabel(Psd const& psd, std::string_view network_name, std::string_view label) {
    return find_under<kLabel>(psd.branches, &PsdBranch::network, network_name, label);
}

PsdBranch const* PsdFindBranchByStationAndName(Psd const& psd, std::string_view station_name, std::string_view name) {
    return find_under<kName>(psd.branches, &PsdBranch::station, station_name, name);
}

// The id is that of the node. If node 7 is a feeder and not a busbar, PsdFindNodeById finds it by
// 7 while this function finds no busbar.
PsdBusbar const* PsdFindBusbarById(Psd const& psd, std::uint32_t node_id) { return find_element(psd.busbars, node_id); }

PsdBusbar const* PsdFindBusbarByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.busbars, name);
}

PsdBusbar const* PsdFindBusbarByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.busbars, label);
}

// A busbar has its network and station through its node, so the links here are members of PsdNode.
// Switches and line sections use those of PsdBranch in the same way.
PsdBusbar const* PsdFindBusbarByNetworkAndName(Psd const& psd, PsdParentName network_name, std::string_view name) {
    return find_under<kName>(psd.busbars, &PsdNode::network, network_name, name);
}

PsdBusbar const* PsdFindBusbarByNetworkAndLabel(Psd const& psd, PsdParentName network_name, std::string_view label) {
    return find_under<kLabel>(psd.busbars, &PsdNode::network, network_name, label);
}

PsdBusbar const* PsdFindBusbarByStationAndName(Psd const& psd, PsdParentName station_name, std::string_view name) {
    return find_under<kName>(psd.busbars, &PsdNode::station, station_name, name);
}

PsdBusbar const* PsdFindBusbarByStationAndLabel(Psd const& psd, PsdParentName station_name, std::string_view label) {
    return find_under<kLabel>(psd.busbars, &PsdNode::station, station_name, label);
}

PsdFeeder const* PsdFindFeederById(Psd const& psd, std::uint32_t node_id) { return find_element(psd.feeders, node_id); }

PsdFeeder const* PsdFindFeederByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.feeders, name);
}

PsdFeeder const* PsdFindFeederByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.feeders, label);
}

PsdFeeder const* PsdFindFeederByNetworkAndName(Psd const& psd, PsdParentName network_name, std::string_view name) {
    return find_under<kName>(psd.feeders, &PsdNode::network, network_name, name);
}

PsdFeeder const* PsdFindFeederByNetworkAndLabel(Psd const& psd, PsdParentName network_name, std::string_view label) {
    return find_under<kLabel>(psd.feeders, &PsdNode::network, network_name, label);
}

PsdFeeder const* PsdFindFeederByStationAndName(Psd const& psd, PsdParentName station_name, std::string_view name) {
    return find_under<kName>(psd.feeders, &PsdNode::station, station_name, name);
}

PsdFeeder const* PsdFindFeederByStationAndLabel(Psd const& psd, PsdParentName station_name, std::string_view label) {
    return find_under<kLabel>(psd.feeders, &PsdNode::station, station_name, label);
}

PsdSwitch const* PsdFindSwitchById(Psd const& psd, std::uint32_t branch_id) {
    return find_element(psd.switches, branch_id);
}

PsdSwitch const* PsdFindSwitchByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.switches, name);
}

PsdSwitch const* PsdFindSwitchByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.switches, label);
}

PsdSwitch const* PsdFindSwitchByNetworkAndName(Psd const& psd, PsdParentName network_name, std::string_view name) {
    return find_under<kName>(psd.switches, &PsdBranch::network, network_name, name);
}

PsdSwitch const* PsdFindSwitchByNetworkAndLabel(Psd const& psd, PsdParentName network_name, std::string_view label) {
    return find_under<kLabel>(psd.switches, &PsdBranch::network, network_name, label);
}

PsdSwitch const* PsdFindSwitchByStationAndName(Psd const& psd, PsdParentName station_name, std::string_view name) {
    return find_under<kName>(psd.switches, &PsdBranch::station, station_name, name);
}

PsdSwitch const* PsdFindSwitchByStationAndLabel(Psd const& psd, PsdParentName station_name, std::string_view label) {
    return find_under<kLabel>(psd.switches, &PsdBranch::station, station_name, label);
}

PsdLineSection const* PsdFindLineSectionById(Psd const& psd, std::uint32_t branch_id) {
    return find_element(psd.line_sections, branch_id);
}

PsdLineSection const* PsdFindLineSectionByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.line_sections, name);
}

PsdLineSection const* PsdFindLineSectionByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.line_sections, label);
}

PsdLineSection const* PsdFindLineSectionByNetworkAndName(Psd const& psd, PsdParentName network_name,
                                                         std::string_view name) {
    return find_under<kName>(psd.line_sections, &PsdBranch::network, network_name, name);
}

PsdLineSection const* PsdFindLineSectionByNetworkAndLabel(Psd const& psd, PsdParentName network_name,
                                                          std::string_view label) {
    return find_under<kLabel>(psd.line_sections, &PsdBranch::network, network_name, label);
}

// The line is a link of the section's branch, not of the section itself.
PsdLineSection const* PsdFindLineSectionByLineAndName(Psd const& psd, PsdParentName line_name, std::string_view name) {
    return find_under<kName>(psd.line_sections, &PsdBranch::line, line_name, name);
}

PsdLineSection const* PsdFindLineSectionByLineAndLabel(Psd const& psd, PsdParentName line_name,
                                                       std::string_view label) {
    return find_under<kLabel>(psd.line_sections, &PsdBranch::line, line_name, label);
}

PsdSectionCoupling const* PsdFindSectionCouplingByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.section_couplings, name);
}

PsdSectionCoupling const* PsdFindSectionCouplingByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.section_couplings, label);
}

PsdDevice const* PsdFindDeviceById(Psd const& psd, std::uint32_t id) { return psd.devices.with_id(id); }

PsdDevice const* PsdFindDeviceByName(Psd const& psd, std::string_view name) {
    return find_by<kName>(psd.devices, name);
}

PsdDevice const* PsdFindDeviceByLabel(Psd const& psd, std::string_view label) {
    return find_by<kLabel>(psd.devices, label);
}

PsdDevice const* PsdFindDeviceByStationAndLabel(Psd const& psd, std::string_view station_name, std::string_view label) {
    return find_under<kLabel>(psd.devices, &PsdDevice::station, station_name, label);
}

PsdDevice const* PsdFindDeviceByKey(Psd const& psd, PsdDeviceKeyType key_type, std::string_view key_id) {
    std::string_view const key = key_text(key_id);
    // Without this test, an undefined type with an empty key would match a device whose own key is
    // just as undefined and empty.
    if (key_type == PsdDeviceKeyType::kUndefined || key.empty()) return nullptr;
    return psd.devices.find(
        [](PsdDevice const& device) { return hash_ignoring_case(key_text(device.key_id)); }, hash_ignoring_case(key),
        [&](PsdDevice const& device) {
            // The index key holds only the id, so devices with equal ids under different key types
            // are told apart here.
            return device.key_type == key_type && equals_ignoring_case(key_text(device.key_id), key);
        });
}

// The device must be the record of the table and not a copy, since the channels are compared with
// its address.
PsdAnalogChannel const* PsdFindAnalogChannelByKey(Psd const& psd, PsdDevice const& device, PsdChannelKeyType key_type,
                                                  std::string_view key_id) {
    return find_channel(psd.analog_channels, device.name, key_type, key_id, &device);
}

// For callers that know only the name. Where two devices share it, a channel of either one can be
// the result.
PsdAnalogChannel const* PsdFindAnalogChannelByDeviceNameAndKey(Psd const& psd, std::string_view device_name,
                                                               PsdChannelKeyType key_type, std::string_view key_id) {
    return find_channel(psd.analog_channels, device_name, key_type, key_id);
}

PsdBinaryChannel const* PsdFindBinaryChannelByKey(Psd const& psd, PsdDevice const& device, PsdChannelKeyType key_type,
                                                  std::string_view key_id) {
    return find_channel(psd.binary_channels, device.name, key_type, key_id, &device);
}

PsdBinaryChannel const* PsdFindBinaryChannelByDeviceNameAndKey(Psd const& psd, std::string_view device_name,
                                                               PsdChannelKeyType key_type, std::string_view key_id) {
    return find_channel(psd.binary_channels, device_name, key_type, key_id);
}

// Goes through all relationships, without an index. The references are resolved once, before the
// loop, and then compared as objects, so two spellings of the same object lead to the same
// relationship. The two sides are not interchangeable: a search for A and B does not find a
// relationship of B and A.
PsdRelationship const* PsdFindRelationship(Psd const& psd, PsdRelationshipDefinition const& definition) {
    auto const object1 = PsdResolveObjectReference(psd, definition.object1_name, definition.object1_type);
    auto const object2 = PsdResolveObjectReference(psd, definition.object2_name, definition.object2_type);
    for (auto const& relationship : psd.relationships) {
        if (relationship.relationship_type == definition.relationship_type &&
            relationship.operation == definition.operation && relationship.object1 == object1 &&
            relationship.object2 == object2) {
            return &relationship;
        }
    }
    return nullptr;
}

// Takes the first station it finds, from the most direct source to the least: the device's own,
// that of the node it monitors, then those its analog and at last its binary channels monitor.
// Stations that contradict each other are not noticed; the earlier source wins. The channel tables
// are scanned in full if need be, so the cost grows with all channels and not just those of the
// device.
PsdStation const* PsdGetDeviceStation(Psd const& psd, PsdDevice const& device) {
    if (device.station) return device.station;
    if (auto const* station = station_of(device.monitored_node)) return station;
    for (auto const& channel : psd.analog_channels) {
        // Compares addresses, so the caller must pass the device record that the channels point
        // to.
        if (channel.device != &device) continue;
        if (auto const* station = monitored_station(channel)) return station;
    }
    for (auto const& channel : psd.binary_channels) {
        if (channel.device != &device) continue;
        if (auto const* station = monitored_station(channel)) return station;
        // Binary channels can also monitor a device. Only the station set on that device is taken;
        // calling this function for it again could run in a circle if two devices monitor each
        // other.
        if (auto const* station = station_of(channel.monitored_device)) return station;
    }
    return nullptr;
}

bool PsdStationsShareLine(Psd const& psd, PsdStation const* first, PsdStation const* second) {
    // An unknown station shares nothing, not even with another unknown one, so this test has to
    // come before the comparison of the two.
    if (!first || !second) return false;
    // A station counts as connected to itself even if it has no feeder on a line.
    if (first == second) return true;
    std::unordered_set<PsdLine const*> lines_of_first;
    for (auto const& feeder : psd.feeders) {
        // Feeders without a line are left out. Otherwise the set could hold null, and any feeder
        // of the second station without a line would count as a shared one.
        if (feeder.node->line && feeder.node->station == first) lines_of_first.insert(feeder.node->line);
    }
    return std::ranges::any_of(psd.feeders, [&](PsdFeeder const& feeder) {
        // Needs no null test of its own, as null is never in the set. The set keeps this to two
        // passes over the feeders instead of comparing each with each.
        return feeder.node->station == second && lines_of_first.contains(feeder.node->line);
    });
}

}  // namespace qxeva
