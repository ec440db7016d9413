/*
 * Turns the cells of one table row into the objects that organise a Psd. The usual path fills a
 * definition, searches for an object by name or label and, only when none is found, creates it if
 * the row allows that and, for some kinds, the table fits. Regions, spots, stations and the like
 * stay in the row, where the handlers of their children take the parent's name, so parents have to
 * come first. Configuration versions go by id and are modified when known; relationships are
 * matched by their two sides.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>

#include "frame/flag_set.hpp"
#include "platform/clock.hpp"
#include "psd/creation.hpp"
#include "psd/keywords.hpp"
#include "psd/lookup.hpp"
#include "psd/object_reference.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/tables/handlers.hpp"

namespace qxeva::tables {
namespace {

using enum PsdImportTable;

constexpr int kTmBaseYear = 1900;

// Checks the fields that both date formats share, bounds included. The month is checked elsewhere,
// as one format gives a number and the other a word.
bool has_valid_day_and_time(std::tm const& time) {
    auto const within = [](int value, int low, int high) { return value >= low && value <= high; };
    return within(time.tm_mday, 1, 31) && within(time.tm_hour, 0, 23) && within(time.tm_min, 0, 59) &&
           within(time.tm_sec, 0, 59);
}

// NOLINTBEGIN(cert-err34-c): the widths rule out an overflow

/// "04/03/15 10:20:30", the year first.
std::optional<std::tm> numeric_date(char const* text) {
    constexpr int kFirstYearOfLastCentury = 70;

    std::tm t{};
    if (std::sscanf(text, "%2d/%2d/%2d %2d:%2d:%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                    &t.tm_sec) != 6 ||
        t.tm_mon < 1 || t.tm_mon > 12 || !has_valid_day_and_time(t)) {
        return std::nullopt;
    }
    --t.tm_mon;
    // A year 04 becomes 104, which std::tm takes as 2004, while 99 already means 1999 and stays.
    if (t.tm_year < kFirstYearOfLastCentury) t.tm_year += 100;
    return t;
}

/// "Mon Mar 15 10:20:30 GMT+01:00 2004", or with another word for the zone, which is not applied. The month comes back
/// as a word.
std::optional<std::tm> worded_date(char const* text, std::array<char, 4>& month) {
    constexpr int kFirstYear = 2004;

    std::tm t{};
    int used = 0;
    // %n stores the length read so far only when every field before it has matched, so `used`
    // stays 0 on a failure and the result of the call is not needed. The blank before %n skips the
    // spaces, which leaves text + used at the zone.
    std::sscanf(text, "%*3s %3s %2d %2d:%2d:%2d %n", month.data(), &t.tm_mday, &t.tm_hour, &t.tm_min, &t.tm_sec, &used);
    if (used == 0 || !has_valid_day_and_time(t)) return std::nullopt;
    // Skipped fields are not counted, so a result of 1 means that the year was read. In "GMT+01:00
    // 2004" the first pattern passes over +01 as a number; a zone such as "CET" fails there and is
    // passed over as a word.
    bool const has_year = std::sscanf(text + used, "GMT%*3d:00 %4d", &t.tm_year) == 1 ||
                          std::sscanf(text + used, "%*s %4d", &t.tm_year) == 1;
    if (!has_year || t.tm_year < kFirstYear) return std::nullopt;
    t.tm_year -= kTmBaseYear;
    return t;
}

// NOLINTEND(cert-err34-c)

std::optional<std::tm> version_date(std::string const& cell) {
    constexpr Keyword<int> kMonths[] = {{"Jan", 0}, {"Feb", 1}, {"Mar", 2}, {"Apr", 3}, {"May", 4},  {"Jun", 5},
                                        {"Jul", 6}, {"Aug", 7}, {"Sep", 8}, {"Oct", 9}, {"Nov", 10}, {"Dec", 11}};

    if (auto const date = numeric_date(cell.c_str())) return date;
    std::array<char, 4> word{};
    auto date = worded_date(cell.c_str(), word);
    if (!date) {
        QX_TRACE(3, "Cannot decode date/time of configuration version: \"%s\"\n", cell.c_str());
        return std::nullopt;
    }
    auto const month = find_keyword(kMonths, word.data());
    if (!month) {
        QX_TRACE(3, "Cannot decode month of configuration version: \"%s\"\n", word.data());
        return std::nullopt;
    }
    date->tm_mon = *month;
    return date;
}

// Makes a reader that writes to `seconds` by reference, so the variable must outlive the reading.
// A cell that cannot be decoded leaves the value as it was, which for a version is the time of the
// import.
CellReader local_date(std::uint32_t& seconds) {
    return [&seconds](std::string_view cell) {
        auto const date = version_date(std::string{cell});
        if (!date) return;
        // Clamping comes before the narrowing, which would otherwise wrap: -1 would turn into
        // 4294967295 instead of 0.
        seconds = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>(platform::local_seconds(*date), 0, std::numeric_limits<std::uint32_t>::max()));
    };
}

// An empty text means no change, so a row cannot clear a text this way. The source type and the
// date start with defaults in `cells`, so a row without those cells still sets them, to
// kSourceType and to the time of the import.
void modify_version(PsdConfigurationVersion& version, PsdConfigurationVersion const& cells) {
    QX_TRACE(3, "Modifying existing configuration version %d\n", static_cast<int>(version.id));
    using Version = PsdConfigurationVersion;
    for (auto const text :
         {&Version::source_type, &Version::source_label, &Version::contents, &Version::path_name, &Version::comment}) {
        if (!(cells.*text).empty()) version.*text = cells.*text;
    }
    version.date_and_time = cells.date_and_time;
}

// Serves the kinds whose row holds nothing but a name and a label. The result tells whether the
// object may be created when the search fails.
bool read_names_only(TableRow const& row, PsdObjectType type, Names const& names) {
    return row.read(type, {{"Name", whole_text(names.name)}, {"Label", whole_text(names.label, kPsdLabelLength)}});
}

bool is_resolvable(Psd const& psd, int side, std::string const& name, PsdObjectType type) {
    return !is_dangling(PsdResolveRelationshipSide(psd, side, name, type));
}

}  // namespace

// A row without an Id cell is passed over. A known version is modified even when the row may not
// create, because the search comes before that test.
void PsdImportTextConfigurationVersion(TableRow& row) {
    Psd& psd = row.psd;
    PsdConfigurationVersion cells{.source_type = kSourceType,
                                  .date_and_time = static_cast<std::uint32_t>(platform::now())};
    bool has_id = false;
    bool const may_create =
        row.read(PsdObjectType::kConfigurationVersion, {{"Id", noting(has_id, integer(cells.id))},
                                                        {"SourceType", whole_text(cells.source_type)},
                                                        {"SourceLabel", whole_text(cells.source_label)},
                                                        {"Contents", whole_text(cells.contents)},
                                                        {"PathName", whole_text(cells.path_name, kPsdPathLength)},
                                                        {"DateAndTime", local_date(cells.date_and_time)},
                                                        {"Comment", whole_text(cells.comment, kPsdLabelLength)}});
    if (!has_id) return;
    // Id 0 is not searched for and goes on towards a creation.
    if (auto const* const known = cells.id != 0 ? PsdFindConfigurationVersionById(psd, cells.id) : nullptr) {
        return modify_version(psd.configuration_versions.edit(*known), cells);
    }
    auto const id = static_cast<int>(cells.id);
    if (!may_create) return row.error(kPsdRegionNotFound, "Searching configuration_version: id=%d", id);

    std::size_t position = 0;
    if (row.refused(PsdCreateConfigurationVersion(psd, cells, &position), "Creating configuration_version: id=%d", id))
        return;
    row.trace(3, "Configuration version #%zu created: id=%d", position + 1,
              static_cast<int>(psd.configuration_versions[position].id));
}

void PsdImportTextRegion(TableRow& row) {
    Psd& psd = row.psd;
    PsdRegionDefinition region;
    // Names refers to the fields of `region` itself, so what is read through it lands in the
    // definition that PsdCreateRegion takes. The handlers below rely on the same link.
    Names const names = names_of(region);
    bool const may_create = read_names_only(row, PsdObjectType::kRegion, names);
    row.region = names.find(PsdFindRegionByName, PsdFindRegionByLabel, psd);
    if (row.region || !names.given()) return;
    if (!may_create) return row.error(kPsdRegionNotFound, "Searching region: %s", names.text().c_str());
    // The test follows the search, so other tables may refer to a known region while only these
    // two may bring a new one.
    if (!row.is_in({kStations, kLines})) return row.wrong_table("Region", "STATIONS or LINES");

    row.complete_names(names, "region:");
    if (row.refused(PsdCreateRegion(psd, region), "Creating region: %s", names.text().c_str())) return;
    row.region = &psd.regions.back();
    row.trace(3, "Region #%zu created: %s", psd.regions.size(), names.text().c_str());
}

void PsdImportTextSpot(TableRow& row) {
    Psd& psd = row.psd;
    PsdSpotDefinition spot{.region_name = name_of(row.region)};
    Names const names = names_of(spot);
    bool const may_create = read_names_only(row, PsdObjectType::kSpot, names);
    // With a region in the row only its own spots are candidates, so a spot of the same name in
    // another region does not count.
    row.spot = row.region ? names.find(PsdFindSpotByRegionAndName, PsdFindSpotByRegionAndLabel, psd, spot.region_name)
                          : names.find(PsdFindSpotByName, PsdFindSpotByLabel, psd);
    if (row.spot || !names.given()) return;
    if (!may_create) {
        return row.error(kPsdSpotNotFound, "Searching spot: region=\"%s\", %s", name_of(row.region),
                         names.text().c_str());
    }

    names.complete();
    if (row.refused(PsdCreateSpot(psd, spot), "Creating spot \"%s\"", spot.label.c_str())) return;
    row.spot = &psd.spots.back();
    row.trace(3, "Spot #%zu created: region=\"%s\", %s", psd.spots.size(), name_of(row.region), names.text().c_str());
}

// The region and spot of the row matter only for a creation, as the search goes by the station's
// name or label alone.
void PsdImportTextStation(TableRow& row) {
    Psd& psd = row.psd;
    PsdStationDefinition station{.region_name = name_of(row.region), .spot_name = name_of(row.spot)};
    Names const names = names_of(station);
    bool const may_create = row.read_named(PsdObjectType::kStation, station,
                                           {{"Type", keyword(station.station_type, PsdParseStationType)}});
    // The name "NoStation" stands for none: the row's station is left untouched and nothing is
    // created. The label is not compared.
    if (!names.given() || station.name == "NoStation") return;
    row.station = names.find(PsdFindStationByName, PsdFindStationByLabel, psd);
    if (row.station) return;
    if (!may_create) return row.error(kPsdStationNotFound, "Searching station: %s", names.text().c_str());
    if (row.table != kStations) return row.wrong_table("Station", "STATIONS");

    row.complete_names(names, "station:");
    if (row.refused(PsdCreateStation(psd, station), "Creating station: %s", names.text().c_str())) return;
    row.station = &psd.stations.back();
    row.trace(3, "Station #%zu created: %s", psd.stations.size(), names.text().c_str());
}

// Takes the same steps as a region but without a table test, so a row that may create can bring a
// line.
void PsdImportTextPowerLine(TableRow& row) {
    Psd& psd = row.psd;
    PsdLineDefinition line{.region_name = name_of(row.region)};
    Names const names = names_of(line);
    bool const may_create = row.read_named(PsdObjectType::kLine, line);
    row.line = names.find(PsdFindLineByName, PsdFindLineByLabel, psd);
    if (row.line || !names.given()) return;
    if (!may_create) return row.error(kPsdLineNotFound, "Searching line: %s", names.text().c_str());

    row.complete_names(names, "line:");
    if (row.refused(PsdCreateLine(psd, line), "Creating line \"%s\"", line.label.c_str())) return;
    row.line = &psd.lines.back();
    row.trace(3, "Line #%zu created: %s", psd.lines.size(), names.text().c_str());
}

void PsdImportTextBay(TableRow& row) {
    Psd& psd = row.psd;
    PsdBayDefinition bay{.station_name = name_of(row.station)};
    Names const names = names_of(bay);
    bool const may_create =
        row.read_named(PsdObjectType::kBay, bay, {{"Type", keyword(bay.bay_type, PsdParseBayType)}});
    if (!names.given() || bay.name == "NoBay") return;
    // With a station only its bays are searched. Without one, a row that may not create takes a
    // bay from any station, while a row that may create skips the search, so that a bay of the
    // same name elsewhere is not taken for the new one.
    if (row.station) {
        row.bay = names.find(PsdFindBayByStationAndName, PsdFindBayByStationAndLabel, psd, bay.station_name);
    } else if (!may_create) {
        row.bay = names.find(PsdFindBayByName, PsdFindBayByLabel, psd);
    }
    if (row.bay) return;
    std::string const place = "station=\"" + bay.station_name + "\",";
    if (!may_create) return row.error(kPsdBayNotFound, "Searching bay: %s %s", place.c_str(), names.text().c_str());
    // Station nodes can refer to a known bay but cannot bring a new one.
    if (row.table == kStationNodes) {
        return row.wrong_table("Bay", "BAYS, BUSBARS, FEEDERS, SWITCHES, STATION_ELEMENTS and DEVICES");
    }

    row.complete_names(names, "bay: " + place);
    if (row.refused(PsdCreateBay(psd, bay), "Creating bay: %s %s", place.c_str(), names.text().c_str())) return;
    row.bay = &psd.bays.back();
    row.trace(3, "Bay #%zu created: %s %s", psd.bays.size(), place.c_str(), names.text().c_str());
}

// Unlike a bay, a cubicle without a station is searched for in all stations even when the row may
// create one.
void PsdImportTextCubicle(TableRow& row) {
    Psd& psd = row.psd;
    PsdCubicleDefinition cubicle{.station_name = name_of(row.station)};
    Names const names = names_of(cubicle);
    bool const may_create = row.read_named(PsdObjectType::kCubicle, cubicle);
    row.cubicle = row.station ? names.find(PsdFindCubicleByStationAndName, PsdFindCubicleByStationAndLabel, psd,
                                           cubicle.station_name)
                              : names.find(PsdFindCubicleByName, PsdFindCubicleByLabel, psd);
    if (row.cubicle || !names.given()) return;
    if (!may_create) {
        return row.error(kPsdCubicleNotFound, "Searching cubicle: station=\"%s\", %s", name_of(row.station),
                         names.text().c_str());
    }

    names.complete();
    if (row.refused(PsdCreateCubicle(psd, cubicle), "Creating cubicle \"%s\"", cubicle.label.c_str())) return;
    row.cubicle = &psd.cubicles.back();
    row.trace(3, "Cubicle #%zu created: station=\"%s\", %s", psd.cubicles.size(), name_of(row.station),
              names.text().c_str());
}

// Leaves nothing in the row, unlike the kinds that can be parents, so a family that is known
// already simply ends the handler.
void PsdImportTextFamily(TableRow& row) {
    Psd& psd = row.psd;
    PsdFamilyDefinition family;
    Names const names = names_of(family);
    bool const may_create =
        row.read_named(PsdObjectType::kFamily, family, {{"Type", keyword(family.family_type, PsdParseFamilyType)}});
    if (!names.given() || names.find(PsdFindFamilyByName, PsdFindFamilyByLabel, psd)) return;
    if (!may_create) return row.error(kPsdFamilyNotFound, "Searching family: %s", names.text().c_str());

    row.complete_names(names, "family:");
    if (row.refused(PsdCreateFamily(psd, family), "Creating family: %s", names.text().c_str())) return;
    row.trace(3, "Family #%zu created: %s", psd.families.size(), names.text().c_str());
}

// A relationship has no name to search by, so the definition as read is also the search key and
// must be complete before the first lookup.
void PsdImportTextRelationship(TableRow& row) {
    Psd& psd = row.psd;
    PsdRelationshipDefinition right;
    bool has_operation = false;
    // In all file formats these two columns carry each other's values.
    bool const may_create =
        row.read(PsdObjectType::kRelationship, right.bookkeeping,
                 {{"ObjectName1", whole_text(right.object1_name)},
                  {"ObjectType1", keyword(right.object1_type, PsdParseObjectType)},
                  {"ObjectName2", whole_text(right.object2_name)},
                  {"ObjectType2", keyword(right.object2_type, PsdParseObjectType)},
                  {"RelationShipType", noting(has_operation, keyword(right.operation, PsdParseOperationType))},
                  {"Operation", keyword(right.relationship_type, PsdParseRelationshipType)}});
    // Only a row that gives neither object nor an operation is taken as empty; any one of the
    // three is enough to go on.
    if (right.object1_name.empty() && right.object2_name.empty() && !has_operation) return;
    // A side that cannot be resolved ends the row without an error here, and so does a
    // relationship that is known already, whether or not the row may create.
    if (!is_resolvable(psd, 1, right.object1_name, right.object1_type) ||
        !is_resolvable(psd, 2, right.object2_name, right.object2_type) || PsdFindRelationship(psd, right)) {
        return;
    }
    std::string const objects =
        str_printf("object1 name=\"%s\" with type=%d, object2 name=\"%s\" with type=%d", right.object1_name.c_str(),
                   to_underlying(right.object1_type), right.object2_name.c_str(), to_underlying(right.object2_type));
    if (!may_create) return row.error(kPsdRelationshipNotFound, "Searching relationship: %s", objects.c_str());
    if (row.refused(PsdCreateRelationship(psd, right), "Creating relationship: %s", objects.c_str())) return;
    row.trace(3, "Relationship #%u created: %s", psd.relationships.back().id, objects.c_str());
}

}  // namespace qxeva::tables
