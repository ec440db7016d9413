#include <utility>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "psd/creation.hpp"
#include "psd/creation_rules.hpp"
#include "psd/lookup.hpp"
#include "psd/object_reference.hpp"

namespace qxeva {

using namespace creation;

void creation::set_bookkeeping(PsdBookkeeping& record, Psd const& psd, PsdBookkeepingDefinition const& definition) {
    auto const version = [&](std::int32_t id) {
        return id > 0 ? PsdFindConfigurationVersionById(psd, static_cast<std::uint32_t>(id)) : nullptr;
    };
    record.comment = as_label(definition.comment);
    record.conf_in_progress = definition.conf_in_progress;
    record.flags = definition.flags;
    record.creation_version = version(definition.creation_version_id);
    record.update_version = version(definition.update_version_id);
}

namespace {

/// Of the innermost source.
std::string& creation_source() {
    static std::string where;
    return where;
}

}  // namespace

PsdCreationSource::PsdCreationSource(std::string where) : before_{std::move(creation_source())} {
    creation_source() = std::move(where);
}

PsdCreationSource::~PsdCreationSource() { creation_source() = std::move(before_); }

std::string const& PsdCreationSource::where() { return creation_source(); }

std::string PsdCreationSource::suffix() { return creation_source().empty() ? "" : " (" + creation_source() + ')'; }

namespace {

/// Finishes a station, bay, line or family: the records that can be obsolete.
template <typename Record>
Status append_lasting(Psd& psd, PsdTable<Record>& table, Record& record, PsdBookkeepingDefinition const& bookkeeping,
                      std::size_t* position) {
    set_bookkeeping(record, psd, bookkeeping);
    record.obsolete = bookkeeping.obsolete;
    return append_with_next_id(psd, table, record, position);
}

bool same_import(PsdConfigurationVersion const& a, PsdConfigurationVersion const& b) {
    return a.date_and_time == b.date_and_time && equals_ignoring_case(a.source_type, b.source_type) &&
           equals_ignoring_case(a.source_label, b.source_label);
}

bool has_lower_id(PsdConfigurationVersion const& a, PsdConfigurationVersion const& b) {
    return static_cast<std::int32_t>(a.id) < static_cast<std::int32_t>(b.id);
}

}  // namespace

PsdObjectReference PsdResolveRelationshipSide(Psd const& psd, int side, std::string const& name, PsdObjectType type) {
    auto const reference = PsdResolveObjectReference(psd, name, type);
    if (is_dangling(reference)) {
        msg_number_printf(kPsdObjectNotFound, MsgLevel::kError, "Object%d not found: name='%s'%s", side, name.c_str(),
                          PsdCreationSource::suffix().c_str());
    }
    return reference;
}

Status PsdCreateConfigurationVersion(Psd& psd, PsdConfigurationVersion const& definition, std::size_t* position) {
    auto& versions = psd.configuration_versions;
    if (refused_for_room(versions)) return kPsdTooManyConfigurationVersions;

    PsdConfigurationVersion version = definition;
    for (auto* text : {&version.source_type, &version.source_label, &version.contents}) limit(*text);
    limit(version.path_name, kPsdPathLength);
    limit(version.comment, kPsdLabelLength);

    std::uint32_t const id = version.id;
    if ((id != 0 && versions.with_id(id)) ||
        std::ranges::any_of(versions, [&](auto const& other) { return same_import(other, version); })) {
        return kPsdDuplicateConfigurationVersion;
    }
    if (id == 0) return append_with_next_id(psd, versions, version, position);

    append(psd, versions, version, nullptr);
    versions.sort(has_lower_id);
    if (position) *position = versions.position_of_id(id).value_or(0);
    return kOk;
}

Status PsdCreateRegion(Psd& psd, PsdRegionDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.regions, kPsdTooManyRegions, definition)) return status;
    auto region = named<PsdRegion>(definition);
    if (PsdFindRegionByName(psd, region.name)) return kPsdDuplicateRegion;
    return append_with_next_id(psd, psd.regions, region, position);
}

Status PsdCreateSpot(Psd& psd, PsdSpotDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.spots, kPsdTooManySpots, definition)) return status;
    auto spot = named<PsdSpot>(definition);
    if (!link_if_named(spot.region, definition.region_name, psd, PsdFindRegionByName)) return kPsdRegionNotFound;
    if (spot.region ? PsdFindSpotByRegionAndName(psd, spot.region->name, spot.name)
                    : PsdFindSpotByName(psd, spot.name)) {
        return kPsdDuplicateSpot;
    }
    spot.reserved = definition.reserved;
    return append_with_next_id(psd, psd.spots, spot, position);
}

Status PsdCreateFamily(Psd& psd, PsdFamilyDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.families, kPsdTooManyFamilies, definition)) return status;
    auto family = named<PsdFamily>(definition);
    if (PsdFindFamilyByName(psd, family.name)) return kPsdDuplicateFamily;
    family.family_type = definition.family_type;
    return append_lasting(psd, psd.families, family, definition.bookkeeping, position);
}

Status PsdCreateRelationship(Psd& psd, PsdRelationshipDefinition const& definition, std::size_t* position) {
    if (refused_for_room(psd.relationships)) return kPsdTooManyRelationships;
    if (PsdFindRelationship(psd, definition)) return kPsdDuplicateRelationship;
    PsdRelationship relationship;
    relationship.object1 = PsdResolveRelationshipSide(psd, 1, definition.object1_name, definition.object1_type);
    relationship.object2 = PsdResolveRelationshipSide(psd, 2, definition.object2_name, definition.object2_type);
    relationship.relationship_type = definition.relationship_type;
    relationship.operation = definition.operation;
    set_bookkeeping(relationship, psd, definition.bookkeeping);
    return append_with_next_id(psd, psd.relationships, relationship, position);
}

Status PsdCreateStation(Psd& psd, PsdStationDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.stations, kPsdTooManyStations, definition)) return status;
    auto station = named<PsdStation>(definition);
    if (!link_if_named(station.region, definition.region_name, psd, PsdFindRegionByName)) return kPsdRegionNotFound;
    if (!link_within(station.spot, definition.spot_name, station.region, psd, PsdFindSpotByRegionAndName,
                     PsdFindSpotByName)) {
        return kPsdSpotNotFound;
    }
    if (PsdFindStationByName(psd, station.name)) return kPsdDuplicateStation;
    station.station_type = definition.station_type;
    return append_lasting(psd, psd.stations, station, definition.bookkeeping, position);
}

Status PsdCreateBay(Psd& psd, PsdBayDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.bays, kPsdTooManyBays, definition)) return status;
    auto bay = named<PsdBay>(definition);
    if (Status const status = link_station(bay.station, definition.station_name, psd)) return status;
    if (PsdFindBayByStationAndName(psd, definition.station_name, bay.name)) return kPsdDuplicateBay;
    bay.bay_type = definition.bay_type;
    return append_lasting(psd, psd.bays, bay, definition.bookkeeping, position);
}

Status PsdCreateCubicle(Psd& psd, PsdCubicleDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.cubicles, kPsdTooManyCubicles, definition)) return status;
    auto cubicle = named<PsdCubicle>(definition);
    if (Status const status = link_station(cubicle.station, definition.station_name, psd)) return status;
    if (PsdFindCubicleByStationAndName(psd, definition.station_name, cubicle.name)) return kPsdDuplicateCubicle;
    set_bookkeeping(cubicle, psd, definition.bookkeeping);
    cubicle.conf_in_progress = false;
    return append_with_next_id(psd, psd.cubicles, cubicle, position);
}

Status PsdCreateLine(Psd& psd, PsdLineDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.lines, kPsdTooManyLines, definition)) return status;
    auto line = named<PsdLine>(definition);
    if (!link_if_named(line.region, definition.region_name, psd, PsdFindRegionByName)) return kPsdRegionNotFound;
    if (PsdFindLineByName(psd, line.name)) return kPsdDuplicateLine;
    return append_lasting(psd, psd.lines, line, definition.bookkeeping, position);
}

Status PsdCreateNetwork(Psd& psd, PsdNetworkDefinition const& definition, std::size_t* position) {
    if (Status const status = check_room_and_head(psd.networks, kPsdTooManyNetworks, definition)) return status;
    auto network = named<PsdNetwork>(definition);
    if (PsdFindNetworkByName(psd, network.name)) return kPsdDuplicateNetwork;
    set_data(network, definition.data);
    limit(network.voltage_level);
    set_bookkeeping(network, psd, definition.bookkeeping);
    network.described_at = PsdCreationSource::where();
    return append_with_next_id(psd, psd.networks, network, position);
}

}  // namespace qxeva
