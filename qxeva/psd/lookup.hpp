/*
 * Finds records of a Psd by id, name, label, key or parent and hands them back as pointers to
 * const. A caller picks the function by what it knows; a search with a parent takes the parent's
 * name first, then the text of the record itself. The pointers give no ownership and refer to
 * records in the tables of the Psd, so they must not be used once PsdFree has cleared those
 * tables. The searches rely on indexes that Psd::keys_changed makes the tables forget.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "psd/psd.hpp"

// Each lookup gives the first matching record in table order, or null, through a hash index. Texts are compared without
// regard to the case of A to Z; every other byte counts as it is. A record without the named kind of parent never
// matches.

namespace qxeva {

// Declared only, since PsdFindRelationship takes it by reference; a caller that fills one in needs
// the full definition.
struct PsdRelationshipDefinition;

using PsdParentName = std::optional<std::string_view>;

// Null is the normal answer for an id that no record has, so test the result before reading from
// it.
PsdConfigurationVersion const* PsdFindConfigurationVersionById(Psd const& psd, std::uint32_t id);

// "North" finds a region named "NORTH", but an accented letter has to match byte for byte.
PsdRegion const* PsdFindRegionByName(Psd const& psd, std::string_view name);
PsdRegion const* PsdFindRegionByLabel(Psd const& psd, std::string_view label);

// If two regions have a spot of the same name, this gives whichever comes first in the table; the
// search with a region tells them apart.
PsdSpot const* PsdFindSpotByName(Psd const& psd, std::string_view name);
PsdSpot const* PsdFindSpotByLabel(Psd const& psd, std::string_view label);
PsdSpot const* PsdFindSpotByRegionAndName(Psd const& psd, std::string_view region_name, std::string_view name);
// Only the spot goes by its label here; the region is still given by its name. Both are string
// views, so swapped arguments compile and search for the wrong pair.
PsdSpot const* PsdFindSpotByRegionAndLabel(Psd const& psd, std::string_view region_name, std::string_view label);

// PsdResolveObjectReference finds families through this search, so a reference has to hold the
// family's name, not its label.
PsdFamily const* PsdFindFamilyByName(Psd const& psd, std::string_view name);
PsdFamily const* PsdFindFamilyByLabel(Psd const& psd, std::string_view label);

// PsdObjectTypeDisplayName finds stations through this search and shows "?" when the result is
// null.
PsdStation const* PsdFindStationById(Psd const& psd, std::uint32_t id);
PsdStation const* PsdFindStationByName(Psd const& psd, std::string_view name);
PsdStation const* PsdFindStationByLabel(Psd const& psd, std::string_view label);

PsdBay const* PsdFindBayById(Psd const& psd, std::uint32_t id);
PsdBay const* PsdFindBayByName(Psd const& psd, std::string_view name);
PsdBay const* PsdFindBayByLabel(Psd const& psd, std::string_view label);
// If stations "A" and "B" both have a bay "Q1", PsdFindBayByName gives the one earlier in the
// table, while "B" and "Q1" here give the bay of "B".
PsdBay const* PsdFindBayByStationAndName(Psd const& psd, std::string_view station_name, std::string_view name);
PsdBay const* PsdFindBayByStationAndLabel(Psd const& psd, std::string_view station_name, std::string_view label);

// Cubicles have no search by id, and PsdObjectTypeDisplayName shows them without a name.
PsdCubicle const* PsdFindCubicleByName(Psd const& psd, std::string_view name);
PsdCubicle const* PsdFindCubicleByLabel(Psd const& psd, std::string_view label);
PsdCubicle const* PsdFindCubicleByStationAndName(Psd const& psd, std::string_view station_name, std::string_view name);
PsdCubicle const* PsdFindCubicleByStationAndLabel(Psd const& psd, std::string_view station_name,
                                                  std::string_view label);

// Gives the line itself; its sections have searches of their own that take the line's name as the
// parent.
PsdLine const* PsdFindLineByName(Psd const& psd, std::string_view name);
PsdLine const* PsdFindLineByLabel(Psd const& psd, std::string_view label);

PsdNetwork const* PsdFindNetworkById(Psd const& psd, std::uint32_t id);
PsdNetwork const* PsdFindNetworkByName(Psd const& psd, std::string_view name);
PsdNetwork const* PsdFindNetworkByLabel(Psd const& psd, std::string_view label);
// The level is compared as text, not as a number: "110" does not find "110.0". If several networks
// share a level, the first in the table is the result.
PsdNetwork const* PsdFindNetworkByVoltageLevel(Psd const& psd, std::string_view voltage_level);

PsdNode const* PsdFindNodeById(Psd const& psd, std::uint32_t id);
PsdNode const* PsdFindNodeByName(Psd const& psd, std::string_view name);
PsdNode const* PsdFindNodeByLabel(Psd const& psd, std::string_view label);
// The parent cannot be left out with `std::nullopt` here; PsdFindNode is the search that accepts
// empty parts. Given station "S", network "N", no name and label "L", it searches by network and
// label, and does not go on to the station if that finds nothing.
PsdNode const* PsdFindNodeByNetworkAndName(Psd const& psd, std::string_view network_name, std::string_view name);
PsdNode const* PsdFindNodeByNetworkAndLabel(Psd const& psd, std::string_view network_name, std::string_view label);
PsdNode const* PsdFindNodeByStationAndName(Psd const& psd, std::string_view station_name, std::string_view name);
PsdNode const* PsdFindNodeByStationAndLabel(Psd const& psd, std::string_view station_name, std::string_view label);

/// One search with what is not empty: the network goes before the station, the name before the label.
PsdNode const* PsdFindNode(Psd const& psd, std::string_view station_name, std::string_view network_name,
                           std::string_view name, std::string_view label);

PsdBranch const* PsdFindBranchById(Psd const& psd, std::uint32_t id);
PsdBranch const* PsdFindBranchByName(Psd const& psd, std::string_view name);
PsdBranch const* PsdFindBranchByLabel(Psd const& psd, std::string_view label);
PsdBranch const* PsdFindBranchByNetworkAndName(Psd const& psd, std::string_view network_name, std::string_view name);
PsdBranch const* PsdFindBranchByNetworkAndLabel(Psd const& psd, std::string_view network_name, std::string_view label);
// Within a station a branch is searched by name only; there is no counterpart for the label.
PsdBranch const* PsdFindBranchByStationAndName(Psd const& psd, std::string_view station_name, std::string_view name);

// Busbars and feeders go by the id, name and label of their node, switches and line sections by those of their branch.
// Without a parent name (`std::nullopt`) the parent is not tested.

PsdBusbar const* PsdFindBusbarById(Psd const& psd, std::uint32_t node_id);
PsdBusbar const* PsdFindBusbarByName(Psd const& psd, std::string_view name);
PsdBusbar const* PsdFindBusbarByLabel(Psd const& psd, std::string_view label);
// `std::nullopt` and an empty text differ: the first compares the busbar's name alone, the second
// is still a parent name to be tested.
PsdBusbar const* PsdFindBusbarByNetworkAndName(Psd const& psd, PsdParentName network_name, std::string_view name);
PsdBusbar const* PsdFindBusbarByNetworkAndLabel(Psd const& psd, PsdParentName network_name, std::string_view label);
PsdBusbar const* PsdFindBusbarByStationAndName(Psd const& psd, PsdParentName station_name, std::string_view name);
PsdBusbar const* PsdFindBusbarByStationAndLabel(Psd const& psd, PsdParentName station_name, std::string_view label);

// The id is that of the node, so the same number can lead to the node through PsdFindNodeById and
// to its feeder here.
PsdFeeder const* PsdFindFeederById(Psd const& psd, std::uint32_t node_id);
PsdFeeder const* PsdFindFeederByName(Psd const& psd, std::string_view name);
PsdFeeder const* PsdFindFeederByLabel(Psd const& psd, std::string_view label);
PsdFeeder const* PsdFindFeederByNetworkAndName(Psd const& psd, PsdParentName network_name, std::string_view name);
PsdFeeder const* PsdFindFeederByNetworkAndLabel(Psd const& psd, PsdParentName network_name, std::string_view label);
PsdFeeder const* PsdFindFeederByStationAndName(Psd const& psd, PsdParentName station_name, std::string_view name);
PsdFeeder const* PsdFindFeederByStationAndLabel(Psd const& psd, PsdParentName station_name, std::string_view label);

// Psd keeps separate last ids for nodes and branches, so a node id passed here by mistake may find
// an unrelated switch instead of null.
PsdSwitch const* PsdFindSwitchById(Psd const& psd, std::uint32_t branch_id);
PsdSwitch const* PsdFindSwitchByName(Psd const& psd, std::string_view name);
PsdSwitch const* PsdFindSwitchByLabel(Psd const& psd, std::string_view label);
PsdSwitch const* PsdFindSwitchByNetworkAndName(Psd const& psd, PsdParentName network_name, std::string_view name);
PsdSwitch const* PsdFindSwitchByNetworkAndLabel(Psd const& psd, PsdParentName network_name, std::string_view label);
PsdSwitch const* PsdFindSwitchByStationAndName(Psd const& psd, PsdParentName station_name, std::string_view name);
PsdSwitch const* PsdFindSwitchByStationAndLabel(Psd const& psd, PsdParentName station_name, std::string_view label);

PsdLineSection const* PsdFindLineSectionById(Psd const& psd, std::uint32_t branch_id);
PsdLineSection const* PsdFindLineSectionByName(Psd const& psd, std::string_view name);
PsdLineSection const* PsdFindLineSectionByLabel(Psd const& psd, std::string_view label);
PsdLineSection const* PsdFindLineSectionByNetworkAndName(Psd const& psd, PsdParentName network_name,
                                                         std::string_view name);
PsdLineSection const* PsdFindLineSectionByNetworkAndLabel(Psd const& psd, PsdParentName network_name,
                                                          std::string_view label);
// The parent is the line here; line sections can also be searched by network, but not by station.
PsdLineSection const* PsdFindLineSectionByLineAndName(Psd const& psd, PsdParentName line_name, std::string_view name);
PsdLineSection const* PsdFindLineSectionByLineAndLabel(Psd const& psd, PsdParentName line_name, std::string_view label);

// Couplings are searched by name or label alone, so a parent cannot tell equal names apart.
PsdSectionCoupling const* PsdFindSectionCouplingByName(Psd const& psd, std::string_view name);
PsdSectionCoupling const* PsdFindSectionCouplingByLabel(Psd const& psd, std::string_view label);

PsdDevice const* PsdFindDeviceById(Psd const& psd, std::uint32_t id);
PsdDevice const* PsdFindDeviceByName(Psd const& psd, std::string_view name);
PsdDevice const* PsdFindDeviceByLabel(Psd const& psd, std::string_view label);
// Within a station a device is searched by label only; PsdFindDeviceByName tests no station.
PsdDevice const* PsdFindDeviceByStationAndLabel(Psd const& psd, std::string_view station_name, std::string_view label);

/// An undefined key type or an empty key finds nothing.
PsdDevice const* PsdFindDeviceByKey(Psd const& psd, PsdDeviceKeyType key_type, std::string_view key_id);

// The device is taken by reference, so a pointer from one of the device searches must be tested
// for null before it is passed on.
PsdAnalogChannel const* PsdFindAnalogChannelByKey(Psd const& psd, PsdDevice const& device, PsdChannelKeyType key_type,
                                                  std::string_view key_id);
// Null does not tell whether the device name or the key was unknown; find the device first if that
// matters.
PsdAnalogChannel const* PsdFindAnalogChannelByDeviceNameAndKey(Psd const& psd, std::string_view device_name,
                                                               PsdChannelKeyType key_type, std::string_view key_id);
// Analog and binary channels are searched apart, so a caller that does not know the kind has to
// try both.
PsdBinaryChannel const* PsdFindBinaryChannelByKey(Psd const& psd, PsdDevice const& device, PsdChannelKeyType key_type,
                                                  std::string_view key_id);
PsdBinaryChannel const* PsdFindBinaryChannelByDeviceNameAndKey(Psd const& psd, std::string_view device_name,
                                                               PsdChannelKeyType key_type, std::string_view key_id);

/// The relationship with the same type and operation between the objects that the definition names.
PsdRelationship const* PsdFindRelationship(Psd const& psd, PsdRelationshipDefinition const& definition);

/// The device's own station, else the first one that it or one of its channels monitors something in.
PsdStation const* PsdGetDeviceStation(Psd const& psd, PsdDevice const& device);

/// Whether the stations are the same, or both have a feeder on one line.
bool PsdStationsShareLine(Psd const& psd, PsdStation const* first, PsdStation const* second);

}  // namespace qxeva
