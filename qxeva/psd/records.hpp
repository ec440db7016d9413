#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "psd/enums.hpp"

// The records of a power-system description. A link points to a record of the same description or is null.
// The `...Data` structures hold the values that a record and its definition have in common.

namespace qxeva {

/// The most characters that a text of the description holds.
inline constexpr std::size_t kPsdNameLength = 63;    ///< names and all texts that state no other limit
inline constexpr std::size_t kPsdLabelLength = 127;  ///< labels, comments, channel keys, profiles, addresses
inline constexpr std::size_t kPsdPathLength = 255;   ///< path names and device keys

/// The node of this name is the earth. The topology scan does not pass through it.
inline constexpr char const* kPsdGroundNodeName = "GROUND";

struct PsdObjectHead {
    std::uint32_t id{};   ///< unique within the table
    std::string name{};   ///< the key, compared without regard to the case of A to Z
    std::string label{};  ///< the display text
};

/// The name of a linked record, empty without one.
inline char const* name_of(PsdObjectHead const* record) { return record ? record->name.c_str() : ""; }

/// The label of a linked record, empty without one.
inline char const* label_of(PsdObjectHead const* record) { return record ? record->label.c_str() : ""; }

/// The id of a linked record, 0 without one.
template <typename Record>
std::uint32_t id_of(Record const* record) {
    return record ? record->id : 0;
}

/// Where and when records came from.
struct PsdConfigurationVersion {
    std::uint32_t id{};
    std::string source_type{};  ///< "USER", "EXCEL" (delimited tables), "KADEL" or "PELTA"
    std::string source_label{};
    std::string contents{};
    std::string path_name{};
    std::uint32_t date_and_time{};  ///< seconds since 1970-01-01 00:00 UTC
    std::string comment{};
};

struct PsdBookkeeping {
    std::string comment{};
    bool conf_in_progress{};  ///< the configuration is not finished; never set for cubicles
    bool obsolete{};          ///< stations, bays, lines, families and relationships only
    std::int32_t flags{};     ///< carried for other programs; channels have none
    PsdConfigurationVersion const* creation_version{};
    PsdConfigurationVersion const* update_version{};
};

// ---- Organisation ----

struct PsdRegion : PsdObjectHead {};

/// A place inside a region.
struct PsdSpot : PsdObjectHead {
    PsdRegion const* region{};
    std::array<std::uint32_t, 8> reserved{};
};

/// A company or an administration that holds rights.
struct PsdFamily : PsdObjectHead, PsdBookkeeping {
    PsdFamilyType family_type{};
};

/// One side of a relationship.
struct PsdObjectReference {
    PsdObjectType object_type{};
    bool resolved{};                ///< `object` is set
    PsdObjectHead const* object{};  ///< a family, station, bay, line or device, as `object_type` says
    PsdReferenceScope scope{};

    bool operator==(PsdObjectReference const&) const = default;
};

/// A right: object 1 includes or excludes object 2 for an operation.
struct PsdRelationship : PsdBookkeeping {
    std::uint32_t id{};
    PsdObjectReference object1{};
    PsdObjectReference object2{};
    PsdRelationshipType relationship_type{};
    PsdOperationType operation{};
};

struct PsdStation : PsdObjectHead, PsdBookkeeping {
    PsdRegion const* region{};
    PsdSpot const* spot{};
    PsdStationType station_type{};
};

struct PsdBay : PsdObjectHead, PsdBookkeeping {
    PsdStation const* station{};
    PsdBayType bay_type{};
};

/// Where devices are mounted.
struct PsdCubicle : PsdObjectHead, PsdBookkeeping {
    PsdStation const* station{};
};

/// An electrical line, made of line sections.
struct PsdLine : PsdObjectHead, PsdBookkeeping {
    PsdRegion const* region{};
};

struct PsdNetworkData {
    PsdNetworkType network_type{};
    float nominal_voltage{};          ///< V
    std::string voltage_level{};      ///< the name of the voltage level
    float operating_voltage{};        ///< V
    float nominal_frequency{};        ///< Hz
    float nominal_frequency_given{};  ///< Hz, as the description gave it where that was none and was replaced; else 0
    std::uint16_t angle_reference{};  ///< clock hours of 30 degrees
    PsdGroundingMode grounding_mode{};
    PsdVoltageLevelType load_connection_type{};
    float telecontrol_frequency{};  ///< Hz
};

/// The network of one voltage level. Every node and branch belongs to one.
struct PsdNetwork : PsdObjectHead, PsdNetworkData, PsdBookkeeping {
    PsdRegion const* region{};   ///< only a binary file sets it
    std::string described_at{};  ///< the file and the place in it, for the findings
};

// ---- Topology ----

struct PsdNode : PsdObjectHead, PsdBookkeeping {
    PsdNodeKind node_kind{};
    std::uint16_t node_subtype{};  ///< read it with the accessor that fits `node_kind`
    PsdNetwork const* network{};   ///< never null
    PsdStation const* station{};
    PsdBay const* bay{};
    PsdLine const* line{};
    bool located{};  ///< `x` and `y` hold the position for drawings
    float x{};
    float y{};

    PsdNodeType node_type() const { return PsdNodeType{node_subtype}; }
    PsdBusbarType busbar_type() const { return PsdBusbarType{node_subtype}; }
    PsdFeederType feeder_type() const { return PsdFeederType{node_subtype}; }
};

struct PsdBranch : PsdObjectHead, PsdBookkeeping {
    PsdBranchKind branch_kind{};
    std::uint16_t branch_subtype{};  ///< read it with the accessor that fits `branch_kind`
    std::uint32_t node1_id{};        ///< 0 without a node
    PsdNode const* node1{};
    std::uint32_t node2_id{};
    PsdNode const* node2{};       ///< a load has none
    PsdNetwork const* network{};  ///< never null
    PsdStation const* station{};
    PsdBay const* bay{};
    PsdLine const* line{};

    PsdSwitchType switch_type() const { return PsdSwitchType{branch_subtype}; }
    PsdLineTechnology line_technology() const { return PsdLineTechnology{branch_subtype}; }
    PsdFeederType load_type() const { return PsdFeederType{branch_subtype}; }
};

/// An element that takes its id, name, label, type and parents from its own node.
struct PsdNodeElement {
    std::uint32_t node_id{};
    PsdNode const* node{};  ///< never null
};

/// An element that takes its id, name, label, type and parents from its own branch.
struct PsdBranchElement {
    std::uint32_t branch_id{};
    PsdBranch const* branch{};  ///< never null
};

struct PsdBusbar : PsdNodeElement {};

/// The delimited tables store -1 for a value that is not given.
struct PsdFeederData {
    float nominal_current{};               ///< A, at least 1
    float maximum_load_current{};          ///< A
    float strong_overcurrent_threshold{};  ///< A
    float fault_location_range{};          ///< km
    float nominal_3i0{};                   ///< A
    float grounding_r{};                   ///< ohm
    float grounding_x{};                   ///< ohm
    PsdAutoReclosing auto_reclosing{};
    std::string described_at{};  ///< the file and the place in it, for the findings
};

struct PsdFeeder : PsdNodeElement, PsdFeederData {};

/// Currents in A, times in s.
struct PsdSwitchData {
    float nominal_current{};
    std::string technology{};
    std::string manufacturer{};
    std::string model{};
    bool normally_open{};
    bool normally_closed{};
    bool telecontrol{};
    bool three_poles_coupled{};
    bool can_operate_single_pole{};
    float maximum_make_time{};
    float minimum_aux_closing_time{};
    float maximum_aux_closing_time{};
    float maximum_break_time{};
    float minimum_aux_opening_time{};
    float maximum_aux_opening_time{};
    float maximum_pole_discrepancy{};
    float maximum_breaking_current{};
    float maximum_making_current{};
};

struct PsdSwitch : PsdBranchElement, PsdSwitchData {};

struct PsdLoadData {
    std::uint16_t status{};   ///< 2 leaves the load out of the load sums
    float nominal_voltage{};  ///< V
    float active_power{};     ///< W
    float reactive_power{};   ///< var
    std::uint16_t load_code{};
    std::string load_category{};  ///< "INDUSTRIAL" or "RESIDENTIAL"
};

/// A load at the first node of its branch.
struct PsdLoad : PsdBranchElement, PsdLoadData {};

/// The parameters of modes 0, 1 and 2: r in ohm/km, l in H/km, g in S/km, c in F/km.
/// Mode 2 equals mode 1 unless the transformation is one of Clarke's.
struct PsdLineSectionData {
    std::string technology_text{};
    std::string geometry{};
    float length{};  ///< km
    PsdModalTransformation modal_transformation{};
    float r0{}, l0{}, g0{}, c0{};
    float r1{}, l1{}, g1{}, c1{};
    float r2{}, l2{}, g2{}, c2{};
    float nominal_current{};       ///< A
    float maximum_load_current{};  ///< A
    float backup_overload_factor{};
    float permanent_fault_rate{};
    float transient_fault_rate{};
    std::string described_at{};  ///< the file and the place in it, for the findings
    bool length_assumed{};       ///< the file gave no length that could be taken, and a default stands in
    /// Of each mode, whether l came from a reactance and c from a susceptance, at the network's nominal frequency.
    std::array<bool, 3> l_from_reactance{};
    std::array<bool, 3> c_from_susceptance{};
};

struct PsdLineSection : PsdBranchElement, PsdLineSectionData {};

/// A length that is not a positive number gives no distance along the section; nothing may stand in for it unsaid.
inline bool has_length(PsdLineSectionData const& section) {
    return section.length > 0 && std::isfinite(section.length);
}

/// The zero-sequence mutual coupling of two line sections.
struct PsdSectionCoupling : PsdObjectHead, PsdBookkeeping {
    PsdBranch const* branch1{};
    PsdBranch const* branch2{};
    bool reverse{};  ///< the sections run in opposite directions
    float r0m{};     ///< ohm/km
    float l0m{};     ///< H/km
};

// ---- Equipment ----

struct PsdDeviceData {
    PsdDeviceKeyType key_type{};
    std::string key_id{};
    std::string profile{};
    PsdDeviceType device_type{};
    std::string main_function{};
    std::string manufacturer{};
    std::string model{};
    bool digital{};
    bool transients_recorder_function{};  ///< it has channels of sample values
    bool power_meter_function{};          ///< it has online channels
    std::string comm_network_address{};
    PsdSyncRate sync_rate{};
    std::string sync_source{};
    float sync_accuracy{};
    std::string described_at{};  ///< the file and the place in it, for the findings
};

struct PsdDevice : PsdObjectHead, PsdDeviceData, PsdBookkeeping {
    PsdStation const* station{};
    PsdBay const* bay{};
    PsdCubicle const* cubicle{};
    PsdNode const* monitored_node{};  ///< where it measures power, or the feeder that it protects
};

/// What analog and binary channels have in common.
struct PsdChannel : PsdBookkeeping {
    std::uint32_t id{};
    PsdChannelKeyType key_type{};
    std::string key_id{};       ///< with `key_type`, unique within the device
    PsdDevice const* device{};  ///< never null
    std::string label{};
    std::string original_label{};  ///< the label that the channel has in the device
    PsdNode const* monitored_node{};
    PsdBranch const* monitored_branch{};
    std::string described_at{};  ///< the file and the place in it, for the findings
};

struct PsdAnalogChannelData {
    float nominal_data_period{};  ///< of an online channel's values
    PsdValueType value_type{};
    PsdQuantity quantity{};
    PsdPhase phase{};
    float base_frequency{};  ///< Hz
    std::int32_t harmonic{};
    float time_skew{};  ///< s
    float scale_factor{};
    bool discard{};  ///< the data are not used
    bool hide_to_normal_user{};
    bool for_record_synchronisation{};
    std::string unit{};
    std::uint16_t decimal_steps{};
};

struct PsdAnalogChannel : PsdChannel, PsdAnalogChannelData {};

struct PsdBinaryChannelData {
    PsdValueType value_type{};
    PsdBinarySignal binary_signal{};
    PsdPhase phase{};
    bool discard{};  ///< the data are not used
    bool invert{};   ///< the recorded signal is inverted
    bool hide_to_normal_user{};
};

struct PsdBinaryChannel : PsdChannel, PsdBinaryChannelData {
    PsdDevice const* monitored_device{};  ///< the device whose state the signal reports
};

}  // namespace qxeva
