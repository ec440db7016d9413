#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "psd/records.hpp"

// What records are created from. A definition names its parents; an empty name means none.
// They are made for designated initialisers:
//
//     PsdCreateNetwork(psd, {.name = "N220", .label = "220 kV", .data = {.nominal_voltage = 220e3F}});

namespace qxeva {

struct PsdBookkeepingDefinition {
    std::string comment{};
    bool conf_in_progress{};             ///< ignored for cubicles
    bool obsolete{};                     ///< taken for stations, bays, lines and families only
    std::int32_t flags{};                ///< ignored for channels
    std::int32_t creation_version_id{};  ///< an id that no version has leaves the link empty
    std::int32_t update_version_id{};
};

struct PsdRegionDefinition {
    std::string name{};
    std::string label{};
};

struct PsdSpotDefinition {
    std::string name{};
    std::string label{};
    std::string region_name{};
    std::array<std::uint32_t, 8> reserved{};
};

struct PsdFamilyDefinition {
    std::string name{};
    std::string label{};
    PsdFamilyType family_type{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdRelationshipDefinition {
    std::string object1_name{};  ///< a name, "*" for all objects, or a name that begins with "No" for none
    PsdObjectType object1_type{};
    std::string object2_name{};
    PsdObjectType object2_type{};
    PsdRelationshipType relationship_type{};
    PsdOperationType operation{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdStationDefinition {
    std::string name{};
    std::string label{};
    std::string region_name{};
    std::string spot_name{};
    PsdStationType station_type{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdBayDefinition {
    std::string name{};
    std::string label{};
    std::string station_name{};
    PsdBayType bay_type{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdCubicleDefinition {
    std::string name{};
    std::string label{};
    std::string station_name{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdLineDefinition {
    std::string name{};
    std::string label{};
    std::string region_name{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdNetworkDefinition {
    std::string name{};
    std::string label{};
    std::string region_name{};  ///< not used: a created network has no region
    PsdNetworkData data{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdNodeDefinition {
    std::string name{};
    std::string label{};
    PsdNodeKind node_kind{};
    std::uint16_t node_subtype{};
    std::string network_name{};
    std::string station_name{};
    std::string bay_name{};
    std::string line_name{};
    bool located{};
    float x{};
    float y{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdBranchDefinition {
    std::string name{};
    std::string label{};
    PsdBranchKind branch_kind{};
    std::uint16_t branch_subtype{};
    std::string network_name{};
    std::string node1_name{};
    std::string node2_name{};
    std::string station_name{};
    std::string bay_name{};
    std::string line_name{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdBusbarDefinition {
    std::string name{};
    std::string label{};
    PsdBusbarType busbar_type{};
    std::string network_name{};
    std::string station_name{};
    std::string bay_name{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdFeederDefinition {
    std::string name{};
    std::string label{};
    PsdFeederType feeder_type{};
    std::string network_name{};
    std::string station_name{};
    std::string bay_name{};
    PsdFeederData data{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdSwitchDefinition {
    std::string name{};
    std::string label{};
    PsdSwitchType switch_type{};
    std::string network_name{};
    std::string node1_name{};
    std::string node2_name{};
    std::string station_name{};
    std::string bay_name{};
    std::string line_name{};
    PsdSwitchData data{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdLoadDefinition {
    std::string name{};
    std::string label{};
    PsdFeederType load_type{};  ///< transformer (a consumer), generator, capacitor or inductor
    std::string network_name{};
    std::string node_name{};
    PsdLoadData data{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdLineSectionDefinition {
    std::string name{};
    std::string label{};
    PsdLineTechnology line_technology{};
    std::string network_name{};
    std::string node1_name{};
    std::string node2_name{};
    std::string line_name{};
    PsdLineSectionData data{};
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdSectionCouplingDefinition {
    std::string name{};
    std::string label{};
    std::string branch1_name{};
    std::string branch2_name{};
    bool reverse{};
    float r0m{};  ///< ohm/km
    float l0m{};  ///< H/km
    PsdBookkeepingDefinition bookkeeping{};
};

struct PsdDeviceDefinition {
    std::string name{};
    std::string label{};
    std::string station_name{};
    std::string bay_name{};
    std::string cubicle_name{};
    std::string monitored_node_name{};
    std::string monitored_node_label{};  ///< used when the name is empty
    PsdDeviceData data{};
    PsdBookkeepingDefinition bookkeeping{};
};

/// What a channel measures. Names go before labels; among either, a node goes before a busbar and that before a
/// feeder, a branch before a switch.
struct PsdMonitoredObjects {
    std::string network_name{};  ///< narrows the search for the node and the branch
    std::string node_name{};
    std::string node_label{};
    std::string branch_name{};
    std::string branch_label{};
    std::string busbar_name{};
    std::string busbar_label{};
    std::string feeder_name{};
    std::string feeder_label{};
    std::string switch_name{};
    std::string switch_label{};
    std::string device_name{};  ///< binary channels only
    std::string device_label{};
};

template <typename Data>
struct PsdChannelDefinition {
    std::string device_name{};
    PsdChannelKeyType key_type{};
    std::string key_id{};
    std::string label{};
    std::string original_label{};
    PsdMonitoredObjects monitored{};
    Data data{};
    PsdBookkeepingDefinition bookkeeping{};
};

using PsdAnalogChannelDefinition = PsdChannelDefinition<PsdAnalogChannelData>;
using PsdBinaryChannelDefinition = PsdChannelDefinition<PsdBinaryChannelData>;

}  // namespace qxeva
