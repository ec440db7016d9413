/*
 * Turns a table row into a network or into something that stands in a station: a busbar, a feeder
 * or a station node. The station kinds first take the network, station and bay that the row holds,
 * then look for their name or label within that station, and are created only when nothing is
 * found. A network is searched for in the whole Psd and stays in the row for the others.
 * Implausible values are settled just before a creation, so a known object keeps its own. A feeder
 * row can also bring protection relays, which a known feeder gets too.
 */
#include <cmath>
#include <vector>

#include "frame/flag_set.hpp"
#include "psd/creation.hpp"
#include "psd/keywords.hpp"
#include "psd/lookup.hpp"
#include "psd_io/import_version.hpp"
#include "psd_io/tables/handlers.hpp"
#include "psd_io/tables/ratings.hpp"

namespace qxeva::tables {
namespace {

/// The frequency is held as a float, whose rounding may put a bound such as 16.67 Hz up to half a micro-hertz past
/// the tolerance: each bound allows for that.
bool is_network_frequency(double hertz) {
    constexpr double kRounding = 1e-6;
    // Together with the tolerance this takes 16.65 to 16.67 Hz, and so 16 2/3 Hz as well. There is
    // no such margin around 50 and 60 Hz: 50.1 is refused.
    constexpr double kRailwayHertz = 16.66;
    constexpr double kRailwayTolerance = 0.01;
    return std::abs(hertz - 50.0) <= kRounding || std::abs(hertz - 60.0) <= kRounding ||
           std::abs(hertz - kRailwayHertz) <= kRailwayTolerance + kRounding;
}

void settle_network_values(TableRow const& row, PsdNetworkData& data, float angle_degrees) {
    constexpr FloatRange kPlausibleVolts{100.0F, 1.2e6F};
    constexpr float kDefaultVolts = 150e3F;
    constexpr float kDefaultHertz = 50.0F;
    constexpr double kDegreesPerHour = 30.0;
    constexpr double kDegreesRounding = 1e-6;
    constexpr double kLastHour = 11.0;

    if (!kPlausibleVolts.holds(data.nominal_voltage)) {
        data.nominal_voltage = kDefaultVolts;
        row.remark(kPsdValueReplaced, MsgLevel::kError, "Invalid nominal voltage replaced by default (%g)",
                   data.nominal_voltage);
    }
    // Comes after the nominal voltage is settled, since it falls back on it: when both are
    // implausible, both end at 150000 V. This replacement is made without a remark.
    if (!kPlausibleVolts.holds(data.operating_voltage)) data.operating_voltage = data.nominal_voltage;
    if (!is_network_frequency(data.nominal_frequency)) {
        // The refused value is kept apart before the default overwrites it.
        data.nominal_frequency_given = data.nominal_frequency;
        data.nominal_frequency = kDefaultHertz;
        row.remark(kPsdValueReplaced, MsgLevel::kError, "Invalid nominal frequency replaced by default (%g)",
                   data.nominal_frequency);
    }
    // One hour is 30 degrees, and a part of an hour is dropped: 330 gives 11, 345 gives 11.5 and
    // so 11 too, while 360 gives 12 and is refused.
    double const hours = std::trunc((angle_degrees + kDegreesRounding) / kDegreesPerHour);
    if (hours >= 0.0 && hours <= kLastHour) {
        data.angle_reference = static_cast<std::uint16_t>(hours);
    } else {
        // The AngleReference cell is read into angle_degrees, so angle_reference still holds its
        // initial value here, and that is the default which the remark shows.
        row.remark(kPsdValueReplaced, MsgLevel::kError, "Invalid angle reference replaced by default (%d hour)",
                   data.angle_reference);
    }
    // The handler starts from solid, so only a cell that was read as the undefined mode leads
    // here.
    if (data.grounding_mode == PsdGroundingMode{}) {
        data.grounding_mode = PsdGroundingMode::kSolid;
        row.remark(kPsdValueReplaced, MsgLevel::kWarning, "Undefined grounding mode replaced by default (solid)");
    }
}

// Has to run before the search, which uses the station name set here.
void place_in_station(TableRow const& row, auto& definition) {
    definition.network_name = name_of(row.network);
    definition.station_name = name_of(row.station);
    definition.bay_name = name_of(row.bay);
}

// The nominal current always ends with a plausible figure or the default, whereas the other values
// are marked as kNotGiven. That mark lies outside all these ranges, so a missing value and an
// implausible one end alike.
void settle_feeder_values(TableRow const& row, PsdFeederType type, PsdFeederData& data) {
    constexpr FloatRange kPlausibleThresholds{10.0F, 40000.0F};   // A
    constexpr FloatRange kPlausibleReaches{0.3F, 600.0F};         // km
    constexpr FloatRange kPlausibleEarthCurrents{0.0F, 1500.0F};  // A

    bool const carries_load =
        type != PsdFeederType::kUndefined && type != PsdFeederType::kGrounding && type != PsdFeederType::kSpare;
    // A current given in a cell was already checked by its reader, so what is replaced here is one
    // that no cell gave. It is worth a remark only for a feeder that carries load.
    settle_nominal_current(row, data.nominal_current, carries_load);
    drop_outside(kPlausibleCurrents, data.maximum_load_current);
    drop_outside(kPlausibleThresholds, data.strong_overcurrent_threshold);
    drop_outside(kPlausibleReaches, data.fault_location_range);
    // drop_outside has to stand first in the condition, or the value would be cleared only for
    // distribution feeders at the highest debug level.
    if (drop_outside(kPlausibleEarthCurrents, data.nominal_3i0) && type == PsdFeederType::kDistribution && tracing(4)) {
        row.remark(kPsdValueReplaced, MsgLevel::kStatement, "Nominal 3i0 current not defined");
    }
}

PsdFeeder const* create_feeder(TableRow& row, PsdFeederDefinition& feeder) {
    row.complete_names(names_of(feeder), "feeder:");
    settle_feeder_values(row, feeder.feeder_type, feeder.data);
    if (row.refused(PsdCreateFeeder(row.psd, feeder), "Creating feeder \"%s\"", feeder.label.c_str())) return nullptr;
    row.trace(3, "Feeder #%zu created: %s", row.psd.feeders.size(), row.element_text(names_of(feeder)).c_str());
    return &row.psd.feeders.back();
}

// The one cell gives both the name and the label, each cut to its own length. The relay monitors
// the feeder's node and is placed in the station and bay of the row.
void create_protection_relay(TableRow& row, PsdNode const& feeder_node, std::string_view cell) {
    PsdDeviceDefinition relay{.name = cut(cell, kPsdNameLength),
                              .label = cut(cell, kPsdLabelLength),
                              .station_name = name_of(row.station),
                              .bay_name = name_of(row.bay),
                              .monitored_node_name = feeder_node.name,
                              .monitored_node_label = feeder_node.label,
                              .data = {.device_type = PsdDeviceType::kProtection},
                              .bookkeeping = created_in(row.version)};
    if (row.refused(PsdCreateDevice(row.psd, relay), "Creating device \"%s\"", relay.label.c_str())) return;
    row.trace(3, "Device #%zu created: station=\"%s\", bay=\"%s\", %s", row.psd.devices.size(), name_of(row.station),
              name_of(row.bay), names_of(relay).text().c_str());
}

}  // namespace

void PsdImportTextNetwork(TableRow& row) {
    Psd& psd = row.psd;
    PsdNetworkDefinition network{.region_name = name_of(row.region),
                                 .data = {.network_type = PsdNetworkType::kAc3Phases,
                                          .grounding_mode = PsdGroundingMode::kSolid,
                                          .load_connection_type = PsdVoltageLevelType::kPhaseToPhase}};
    Names const names = names_of(network);
    PsdNetworkData& data = network.data;
    bool has_voltage = false;
    float angle_degrees = 0.0F;
    bool const may_create =
        row.read_named(PsdObjectType::kNetwork, network,
                       {{"NetworkType", keyword(data.network_type, PsdParseNetworkType)},
                        {"NominalVoltage", noting(has_voltage, number(data.nominal_voltage))},
                        {"VoltageLevel", whole_text(data.voltage_level)},
                        {"OperatingVoltage", number(data.operating_voltage)},
                        {"NominalFrequency", number(data.nominal_frequency)},
                        {"AngleReference", number(angle_degrees)},
                        {"GroundingMode", keyword(data.grounding_mode, PsdParseGroundingMode)},
                        {"LoadConnectionType", keyword(data.load_connection_type, PsdParseVoltageLevelType)},
                        {"TelecontrolFrequency", number(data.telecontrol_frequency)}});
    // A row with neither name nor label that may not create can still point to its network by the
    // voltage level alone.
    bool const by_level = !names.given() && !may_create && !data.voltage_level.empty();
    row.network = by_level ? PsdFindNetworkByVoltageLevel(psd, data.voltage_level)
                           : names.find(PsdFindNetworkByName, PsdFindNetworkByLabel, psd);
    // A nominal voltage is enough to ask for a new network without a name, as the names are
    // completed later. A voltage level alone is not enough in a row that may create.
    if (row.network || !(names.given() || has_voltage || by_level)) return;
    if (!may_create) {
        return row.error(kPsdNetworkNotFound, "Searching network: %s, voltage_level=\"%s\"", names.text().c_str(),
                         data.voltage_level.c_str());
    }
    if (row.table != PsdImportTable::kNetworks) return row.wrong_table("Network", "NETWORKS");

    row.complete_names(names, "network:");
    settle_network_values(row, data, angle_degrees);
    if (row.refused(PsdCreateNetwork(psd, network), "Creating network \"%s\"", network.label.c_str())) return;
    row.network = &psd.networks.back();
    row.trace(3, "Network #%zu created: %s, Un=%g", psd.networks.size(), names.text().c_str(), data.nominal_voltage);
}

void PsdImportTextBusbar(TableRow& row) {
    Psd& psd = row.psd;
    PsdBusbarDefinition busbar;
    place_in_station(row, busbar);
    Names const names = names_of(busbar);
    bool const may_create =
        row.read_named(PsdObjectType::kBusbar, busbar, {{"Type", keyword(busbar.busbar_type, PsdParseBusbarType)}});
    if (!names.given() ||
        names.find(PsdFindBusbarByStationAndName, PsdFindBusbarByStationAndLabel, psd, busbar.station_name))
        return;
    if (!row.may_create_element(may_create, kPsdBusbarNotFound, "busbar", names)) return;

    row.complete_names(names, "busbar:");
    if (row.refused(PsdCreateBusbar(psd, busbar), "Creating busbar: label=\"%s\"", busbar.label.c_str())) return;
    row.trace(3, "Busbar #%zu created: %s", psd.busbars.size(), row.element_text(names).c_str());
}

void PsdImportTextFeeder(TableRow& row) {
    // The values start as kNotGiven, so that one without a cell can be told from a 0 that the user
    // wrote.
    PsdFeederDefinition feeder{.data = {kNotGiven, kNotGiven, kNotGiven, kNotGiven, kNotGiven, kNotGiven, kNotGiven}};
    place_in_station(row, feeder);
    Names const names = names_of(feeder);
    PsdFeederData& data = feeder.data;
    std::vector<std::string_view> relays;
    // Keeps the cell before it throws, so a relay whose name is too long is still created with the
    // cut name. The views are used only later in this call, once the feeder is known.
    auto const add_relay = [&relays](std::string_view cell) {
        relays.push_back(cell);
        if (cell.size() > kPsdNameLength) throw LongText{kPsdNameLength, true};  // its name is cut
    };
    bool const may_create = row.read_named(PsdObjectType::kFeeder, feeder,
                                           {{"Type", keyword(feeder.feeder_type, PsdParseFeederType)},
                                            {"NominalCurrent", nominal_current(row, data.nominal_current)},
                                            {"MaximumLoadCurrent", number(data.maximum_load_current)},
                                            {"StrongOvercurrentThreshold", number(data.strong_overcurrent_threshold)},
                                            {"FaultLocationRange", number(data.fault_location_range)},
                                            {"Nominal3I0", number(data.nominal_3i0)},
                                            {"GroundingR", number(data.grounding_r)},
                                            {"GroundingX", number(data.grounding_x)},
                                            {"AutoReclosing", keyword(data.auto_reclosing, PsdParseAutoReclosing)},
                                            {"AddProtectionRelay", add_relay}});
    if (!names.given()) return;
    auto const* found =
        names.find(PsdFindFeederByStationAndName, PsdFindFeederByStationAndLabel, row.psd, feeder.station_name);
    // A known feeder goes straight on to the relays with its values unchanged; only a missing one
    // is created first.
    if (!found && row.may_create_element(may_create, kPsdFeederNotFound, "feeder", names))
        found = create_feeder(row, feeder);
    if (!found) return;
    for (std::string_view const relay : relays) {
        // Tested before each relay, so once a fatal status stands the remaining ones are skipped.
        if (row.fatal_status == kOk) create_protection_relay(row, *found->node, relay);
    }
}

void PsdImportTextStationNode(TableRow& row) {
    Psd& psd = row.psd;
    PsdNodeDefinition node{.node_kind = PsdNodeKind::kNode};
    place_in_station(row, node);
    Names const names = names_of(node);
    // Read apart from the definition, whose node_subtype takes the underlying number: the
    // conversion follows the read, and kStationNode holds when there is no Type cell.
    PsdNodeType type = PsdNodeType::kStationNode;
    bool const may_create = row.read_named(PsdObjectType::kNode, node, {{"Type", keyword(type, PsdParseNodeType)}});
    if (!names.given() || names.find(PsdFindNodeByStationAndName, PsdFindNodeByStationAndLabel, psd, node.station_name))
        return;
    if (!row.may_create_element(may_create, kPsdNodeNotFound, "station node", names)) return;

    row.complete_names(names, "station node:");
    node.node_subtype = to_underlying(type);
    if (row.refused(PsdCreateNode(psd, node), "Creating station node: label=\"%s\"", node.label.c_str())) return;
    row.trace(3, "Station node #%zu created: %s", psd.nodes.size(), row.element_text(names).c_str());
}

}  // namespace qxeva::tables
