/*
 * Turns a power-system description into flat XML text, one element for each record. A `line_of`
 * overload for each record type starts an `Element`, chains attributes in the order they are to
 * appear and closes it to a string; the two channel overloads start from the shared
 * `channel_element`. `write_group` picks the overload by the table's record type and wraps the
 * results in a counted group. `PsdExportXmlV2` opens the file, fixes the order of the groups and
 * returns the status of the close. Links between records are written as names, not by nesting.
 */
#include "psd_io/xml/xml_v2_export.hpp"

#include <algorithm>
#include <concepts>

#include "frame/strings.hpp"
#include "psd/channel_vocabulary.hpp"
#include "psd/keywords.hpp"
#include "psd/object_reference.hpp"
#include "psd_io/import_version.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/xml/xml_file.hpp"

// Readers of these documents know the attributes by their spelling, "GroudingM" and "Nominal3iO" included.

namespace qxeva {
namespace {

/// An empty element that collects its attributes.
class Element {
public:
    // The markup stays open until `line` adds the closing `/>`. Tag and attribute names go in
    // unescaped, so they must be valid XML names.
    explicit Element(char const* tag) : markup_{std::string{'<'} + tag} {}

    Element& add(char const* name, std::string_view text) {
        markup_.append(" ").append(name).append("=\"").append(xml_escape_to_ascii(text)) += '"';
        return *this;
    }
    // Gives at most six significant digits: 0.1F becomes 0.1, but 1234567.0F becomes 1.23457e+06.
    Element& add(char const* name, float number) { return add(name, str_printf("%g", number)); }
    template <std::integral Number>
    Element& add(char const* name, Number number) {
        // Flags of type bool take this path too and are written as 1 or 0.
        return add(name, std::to_string(number));
    }

    Element& head(PsdObjectHead const& record) { return add("Name", record.name).add("Label", record.label); }
    // Leaves the attribute out when there is no link. Callers that use `name_of` instead write the
    // attribute in either case.
    Element& link_if_any(char const* name, PsdObjectHead const* link) {
        return link != nullptr ? add(name, link->name) : *this;
    }

    // The channel elements call this directly and so carry no `Fg`; records that go through
    // `bookkeeping` get `Fg` ahead of these four.
    Element& history(PsdBookkeeping const& record) {
        add("CV", id_of(record.creation_version)).add("UV", id_of(record.update_version));
        return add("CP", record.conf_in_progress).add("Comm", record.comment);
    }
    Element& bookkeeping(PsdBookkeeping const& record) { return add("Fg", record.flags).history(record); }

    [[nodiscard]] std::string line() const { return markup_ + "/>\n"; }

private:
    std::string markup_;
};

std::string line_of(PsdConfigurationVersion const& version) {
    return Element{"VERSION"}
        .add("id", version.id)
        .add("Label", version.source_label)
        .add("Type", version.source_type)
        .add("Time", version_time_text(version.date_and_time))
        .add("Cont", version.contents)
        .add("Comm", version.comment)
        .line();
}

std::string line_of(PsdNetwork const& network) {
    return Element{"NETWORK"}
        .head(network)
        .link_if_any("Region", network.region)
        .add("GroudingM", PsdGroundingModeKeyword(network.grounding_mode))
        .add("NominalV", network.nominal_voltage)
        .add("VoltL", network.voltage_level)
        .add("OperV", network.operating_voltage)
        .add("NominalF", network.nominal_frequency)
        .add("loadT", PsdVoltageLevelTypeKeyword(network.load_connection_type))
        .bookkeeping(network)
        .line();
}

std::string line_of(PsdStation const& station) {
    return Element{"STATION"}
        .head(station)
        .link_if_any("Region", station.region)
        .link_if_any("Spot", station.spot)
        .add("Type", PsdStationTypeKeyword(station.station_type))
        .add("Obsol", station.obsolete)
        .bookkeeping(station)
        .line();
}

std::string line_of(PsdBay const& bay) {
    return Element{"BAY"}
        .head(bay)
        .add("Station", name_of(bay.station))
        .add("Type", PsdBayTypeKeyword(bay.bay_type))
        .add("Obsol", bay.obsolete)
        .bookkeeping(bay)
        .line();
}

std::string line_of(PsdLine const& line) {
    return Element{"LINE"}
        .head(line)
        .link_if_any("Region", line.region)
        .add("Obsol", line.obsolete)
        .bookkeeping(line)
        .line();
}

std::string line_of(PsdFeeder const& feeder) {
    // A feeder must have its node: name, label, links, type and bookkeeping come from there, and
    // only the electrical settings from the feeder's own record.
    PsdNode const& node = *feeder.node;
    return Element{"FEEDER"}
        .head(node)
        .add("Network", name_of(node.network))
        .add("Station", name_of(node.station))
        .add("Type", PsdFeederTypeKeyword(node.feeder_type()))
        .add("Bay", name_of(node.bay))
        .add("NominalC", feeder.nominal_current)
        .add("MaxLoadCur", feeder.maximum_load_current)
        .add("StrongOverCurTh", feeder.strong_overcurrent_threshold)
        .add("AutoRecl", PsdAutoReclosingKeyword(feeder.auto_reclosing))
        .add("Nominal3iO", feeder.nominal_3i0)
        .add("FaultLocRange", feeder.fault_location_range)
        .bookkeeping(node)
        .line();
}

std::string line_of(PsdDevice const& device) {
    return Element{"DEVICE"}
        .head(device)
        .add("Station", name_of(device.station))
        .add("Bay", name_of(device.bay))
        .add("Profile", device.profile)
        .add("KeyT", PsdDeviceKeyTypeKeyword(device.key_type))
        .add("KeyId", device.key_id)
        .add("Type", PsdDeviceTypeKeyword(device.device_type))
        .add("MainFunc", device.main_function)
        .add("Manufact", device.manufacturer)
        .add("Model", device.model)
        .add("MonitPowerMSpot", name_of(device.monitored_node))
        .add("Digital", device.digital)
        .add("TransRecFunc", device.transients_recorder_function)
        .add("PowerMeterFunc", device.power_meter_function)
        .add("CommNetwAddress", device.comm_network_address)
        .bookkeeping(device)
        .line();
}

constexpr auto kIsTransients = [](auto const& channel) { return channel.value_type == PsdValueType::kSampleValue; };
// Defined as the negation, so that each channel passes exactly one of the two filters and lands in
// either the transient or the online group.
constexpr auto kIsOnline = [](auto const& channel) { return !kIsTransients(channel); };
constexpr auto kAnyRecord = [](auto const& /*record*/) { return true; };

std::string_view empty_if_undefined(std::string_view keyword) {
    return equals_ignoring_case(keyword, "UNDEFINED") ? "" : keyword;
}

// Starts the attributes that analog and binary channels have in common and returns the element
// still open, for the caller to extend. The quantity arrives as a keyword because the two kinds of
// channel take it from different fields.
template <class Channel>
Element channel_element(char const* tag, Channel const& channel, char const* quantity) {
    Element element{tag};
    element.add("KeyTyp", PsdChannelKeyTypeKeyword(channel.key_type)).add("KeyId", channel.key_id);
    element.add("Label", channel.label).add("Device", name_of(channel.device));
    if (kIsTransients(channel)) element.add("OriLab", channel.original_label);
    // An undefined quantity or phase keeps its attribute, with an empty value. The other keywords
    // go out as they are.
    element.add("Qu", empty_if_undefined(quantity)).add("Ph", empty_if_undefined(PsdPhaseKeyword(channel.phase)));
    element.add("Type", PsdValueTypeKeyword(channel.value_type));
    return element;
}

// A kind outside the three named ones becomes UNDEFINED and does not pass through
// `empty_if_undefined`. An empty `MonObjTyp` thus means that neither a node nor a branch is set.
char const* kind_keyword(PsdNodeKind kind) {
    switch (kind) {
        case PsdNodeKind::kNode: return "NODE";
        case PsdNodeKind::kBusbar: return "BUSBAR";
        case PsdNodeKind::kFeeder: return "FEEDER";
        default: return "UNDEFINED";
    }
}

char const* kind_keyword(PsdBranchKind kind) {
    switch (kind) {
        case PsdBranchKind::kSwitch: return "SWITCH";
        case PsdBranchKind::kLineSection: return "LINE_SECTION";
        case PsdBranchKind::kLoad: return "LOAD";
        default: return "UNDEFINED";
    }
}

// A node takes precedence; the branch is looked at only without one. Both attributes are written
// in either case. A channel on a busbar named B1 gets the type BUSBAR and the object B1.
void add_monitored_object(Element& element, PsdChannel const& channel) {
    if (auto const* node = channel.monitored_node) {
        element.add("MonObjTyp", kind_keyword(node->node_kind)).add("MonObj", node->name);
    } else {
        auto const* branch = channel.monitored_branch;
        element.add("MonObjTyp", branch != nullptr ? kind_keyword(branch->branch_kind) : "")
            .add("MonObj", name_of(branch));
    }
}

// Transient and online channels share the tag but not the attributes: `NomiPer` goes to online
// ones, `OriLab`, `TimeSkew` and `Synch` to transient ones. A reader can tell them apart by the
// group or by `Type`.
std::string line_of(PsdAnalogChannel const& channel) {
    Element element = channel_element("ANALOG_CH", channel, PsdQuantityKeyword(channel.quantity));
    element.add("Unit", channel.unit);
    if (kIsOnline(channel)) element.add("NomiPer", channel.nominal_data_period);
    element.add("ScalFact", channel.scale_factor);
    if (kIsTransients(channel)) element.add("TimeSkew", channel.time_skew);
    add_monitored_object(element, channel);
    element.add("DecSte", channel.decimal_steps).add("Disc", channel.discard).add("Hide", channel.hide_to_normal_user);
    if (kIsTransients(channel)) element.add("Synch", channel.for_record_synchronisation);
    return element.history(channel).line();
}

std::string line_of(PsdBinaryChannel const& channel) {
    Element element = channel_element("BINARY_CH", channel, PsdBinarySignalKeyword(channel.binary_signal));
    add_monitored_object(element, channel);
    element.add("Disc", channel.discard).add("Inv", channel.invert).add("Hide", channel.hide_to_normal_user);
    return element.history(channel).line();
}

std::string line_of(PsdFamily const& family) {
    return Element{"FAMILY"}
        .head(family)
        .add("Type", PsdFamilyTypeKeyword(family.family_type))
        .bookkeeping(family)
        .line();
}

std::string line_of(PsdRelationship const& relationship) {
    return Element{"RELATION"}
        .add("Obj1", PsdPlaceholderName(relationship.object1))
        .add("Obj1Typ", PsdObjectTypeKeyword(relationship.object1.object_type))
        .add("Obj2", PsdPlaceholderName(relationship.object2))
        .add("Obj2Typ", PsdObjectTypeKeyword(relationship.object2.object_type))
        .add("Rel", PsdOperationTypeKeyword(relationship.operation))
        .add("Oper", PsdRelationshipTypeKeyword(relationship.relationship_type))
        .bookkeeping(relationship)
        .line();
}

// Without configuration versions the whole group is missing, while an empty table still gets a
// group with a count of 0. The count is taken from the list that `versions_to_export` returns, so
// it matches the elements even where that list differs from the stored one.
void write_versions(PsdXmlFile& file, Psd const& psd) {
    if (psd.configuration_versions.empty()) return;
    auto const versions = versions_to_export(psd);
    file.printf("<VERSIONS Nb=\"%zu\">\n", versions.size());
    for (auto const* version : versions) file.write(line_of(*version));
    file.write("</VERSIONS>\n");
}

// The count stands in the opening tag, ahead of the elements, so the table is walked twice, and
// the filter must answer the same both times for `Nb` to hold. Of three analog channels, two of
// them with sample values, ANALOG_CHANNELS gets a count of 2 and ONLINE_ANALOG_CHANNELS a count of
// 1.
template <class Record, class Filter>
void write_group(PsdXmlFile& file, char const* tag, PsdTable<Record> const& table, Filter belongs) {
    file.printf("<%s Nb=\"%td\">\n", tag, std::count_if(table.begin(), table.end(), belongs));
    for (auto const& record : table) {
        if (belongs(record)) file.write(line_of(record));
    }
    file.printf("</%s>\n", tag);
}

}  // namespace

Status PsdExportXmlV2(Psd const& psd, std::string const& path) {
    PsdXmlFile file{path};
    if (!file.is_open()) return kPsdCannotCreateExport;
    file.write("<PSD Version=\"2.0\">\n");
    file.write_banner();
    write_versions(file, psd);
    write_group(file, "NETWORKS", psd.networks, kAnyRecord);
    write_group(file, "STATIONS", psd.stations, kAnyRecord);
    write_group(file, "BAYS", psd.bays, kAnyRecord);
    write_group(file, "LINES", psd.lines, kAnyRecord);
    write_group(file, "FEEDERS", psd.feeders, kAnyRecord);
    write_group(file, "DEVICES", psd.devices, kAnyRecord);
    // Each channel table is written in two parts under separate group names; a reader that wants
    // all channels must join them.
    write_group(file, "ANALOG_CHANNELS", psd.analog_channels, kIsTransients);
    write_group(file, "BINARY_CHANNELS", psd.binary_channels, kIsTransients);
    write_group(file, "ONLINE_ANALOG_CHANNELS", psd.analog_channels, kIsOnline);
    write_group(file, "ONLINE_BINARY_CHANNELS", psd.binary_channels, kIsOnline);
    write_group(file, "FAMILIES", psd.families, kAnyRecord);
    write_group(file, "RELATIONSHIPS", psd.relationships, kAnyRecord);
    file.write("</PSD>\n");
    return file.close();
}

}  // namespace qxeva
