/*
 * Writes a power system description as one nested XML document for a configuration tool. Children
 * first groups the flat tables by station, bay, line and device, since the document nests what the
 * tables merely link by pointers. Document then writes the frame and the containers from top to
 * bottom, with one write overload per record type that opens an object, writes its properties and
 * closes it again. The elements are opened and closed by separate helpers, so each begin call
 * needs its matching end call in the right order. The description must stay unchanged meanwhile,
 * because the groups point into it.
 */
#include "psd_io/xml/config_tool_export.hpp"

#include <cmath>
#include <map>
#include <unordered_map>

#include "frame/markup.hpp"
#include "frame/messages.hpp"
#include "psd/keywords.hpp"
#include "psd/object_reference.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/import_version.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/xml/config_tool_ids.hpp"
#include "psd_io/xml/config_tool_properties.hpp"
#include "psd_io/xml/line_order.hpp"
#include "psd_io/xml/status_codes.hpp"

namespace qxeva {
namespace {

// Voltages are held in V and written in kV: 20,000 becomes 20.
constexpr float kKilovoltsPerVolt = 0.001F;
// Serves both as the least difference from the default nominal current and as the least nominal
// 3I0 that is worth writing.
constexpr double kNegligibleCurrent = 1e-7;
constexpr double kNegligibleSwitchValue = 1e-6;
constexpr double kNegligibleCoupling = 1e-9;

/// What stands in one bay of one station; either may be none.
struct BayParts {
    std::vector<PsdBusbar const*> busbars;
    std::vector<PsdFeeder const*> feeders;
    std::vector<PsdSwitch const*> switches;
    std::vector<PsdNode const*> nodes;
    std::vector<PsdDevice const*> devices;
};

// The channels of one device, not yet divided by function; write_function picks from them by value
// type.
struct DeviceParts {
    std::vector<PsdAnalogChannel const*> analog;
    std::vector<PsdBinaryChannel const*> binary;
};

// Busbars and feeders are written as objects of their own, so this test keeps them out of the
// "Nodes" containers.
bool is_plain(PsdNode const& node) {
    return node.node_kind != PsdNodeKind::kBusbar && node.node_kind != PsdNodeKind::kFeeder;
}

/// The records by their parents, in table order.
struct Children {
    // Busbars and feeders are filed by the station and bay of their node, switches by those of
    // their branch, so these pointers must not be null. A missing station, bay or line is a null
    // key and forms a group like any other.
    explicit Children(Psd const& psd) {
        for (auto const& bay : psd.bays) of_station[bay.station].push_back(&bay);
        for (auto const& busbar : psd.busbars) at(*busbar.node).busbars.push_back(&busbar);
        for (auto const& feeder : psd.feeders) {
            at(*feeder.node).feeders.push_back(&feeder);
            // A line gets its feeder nodes in a list of their own. Its other nodes, busbars
            // included, go to the nodes list further down.
            of_line[feeder.node->line].feeders.push_back(feeder.node);
        }
        for (auto const& each : psd.switches) at(*each.branch).switches.push_back(&each);
        for (auto const& node : psd.nodes) {
            if (is_plain(node)) at(node).nodes.push_back(&node);
            if (node.node_kind != PsdNodeKind::kFeeder) of_line[node.line].nodes.push_back(&node);
        }
        for (auto const& section : psd.line_sections) of_line[section.branch->line].sections.push_back(&section);
        for (auto const& device : psd.devices) at(device).devices.push_back(&device);
        for (auto const& channel : psd.analog_channels) of_device[channel.device].analog.push_back(&channel);
        for (auto const& channel : psd.binary_channels) of_device[channel.device].binary.push_back(&channel);
    }

    // Works for nodes, branches and devices alike, as each has a station and a bay. The first
    // record of a pair creates its group.
    template <class Record>
    BayParts& at(Record const& record) {
        return of_bay[{record.station, record.bay}];
    }

    std::unordered_map<PsdStation const*, std::vector<PsdBay const*>> of_station;
    // The standard library has no hash for a pair, hence the ordered map. It is only looked up and
    // never run through, so the order of the addresses does not reach the document.
    std::map<std::pair<PsdStation const*, PsdBay const*>, BayParts> of_bay;
    std::unordered_map<PsdLine const*, LineParts> of_line;
    std::unordered_map<PsdDevice const*, DeviceParts> of_device;
};

/// The tool's own number for a kind of station.
int location_subtype(PsdStationType type) {
    switch (type) {
        case PsdStationType::kSubstation: return 4;
        case PsdStationType::kPowerPlant: return 5;
        case PsdStationType::kSwitchingStation: return 7;
        case PsdStationType::kTransformerStation: return 8;
        default: return 0;
    }
}

// The text is escaped here because both users put it into an attribute with printf, which takes it
// as it is.
std::string origin_of(PsdConfigurationVersion const& version) {
    return xml_escape("From " + version.source_type + " source " + version.source_label);
}

class Document {
public:
    Document(PsdXmlFile& file, Psd const& psd) : file_{file}, psd_{psd}, children_{psd} {}

    // The order of these calls is the order of the containers in the document. "Locations" is
    // opened by hand, not with write_container, because the placeholder station has to come before
    // those of the table.
    void write_all() {
        file_.write_banner();
        begin_config();
        file_.write("<obj type.id=\"QELConfigPowerSystem.xml\" id=\"PS\" qename=\"CommonFS/Main.PS\"><content>\n");
        write_container("CfgVersions", versions_to_export(psd_));
        write_container("Networks", psd_.networks);
        begin_container("Locations");
        write_no_station();
        for (auto const& station : psd_.stations) write(station);
        end_content();
        write_container("Lines", psd_.lines);
        write_container("SectionCouplings", psd_.section_couplings);
        write_container("Families", psd_.families);
        write_container("Relationships", psd_.relationships);
        // Closes the "PS" object, which was opened above by a literal and not by a helper.
        end_content();
        end_config();
    }

private:
    // The frame

    void begin_config() {
        // The newest version is taken to be the last of the table. Without versions the time stays
        // empty and the comment reads "[null]".
        auto const* last = psd_.configuration_versions.empty() ? nullptr : &psd_.configuration_versions.back();
        file_.printf(
            "<config class=\"bx.fw.power.config.psd.gui.panel.GeneralNetworkConfigData\" version=\"%u\" "
            "lastmodif=\"%s\" comment=\"%s\">\n",
            id_of(last), last != nullptr ? version_time_text(last->date_and_time).c_str() : "",
            last != nullptr ? origin_of(*last).c_str() : "[null]");
    }

    void end_config() {
        file_.write("<!-- May the force be with you. -->\n<entities />\n<history>\n");
        // The last version is left out, since begin_config has put it into the head: of three
        // versions the first two are listed here. Writing i + 1 < size, and not i < size - 1,
        // keeps an empty table from wrapping around.
        for (std::size_t i = 0; i + 1 < psd_.configuration_versions.size(); ++i) {
            auto const& version = psd_.configuration_versions[i];
            file_.printf("    <change version=\"%u\" since=\"%s\" comment=\"%s\" />\n", version.id,
                         version_time_text(version.date_and_time).c_str(), origin_of(version).c_str());
        }
        file_.write("</history>\n</config>\n");
    }

    // Objects and containers

    void begin_container(char const* id) { file_.printf("<obj id=\"%s\">\n<content>\n", id); }
    void begin_content() { file_.write("</props>\n<content>\n"); }
    void end_content() { file_.write("</content>\n</obj>\n"); }
    void end_leaf() { file_.write("</props>\n</obj>\n"); }

    // The type of the record selects the write overload. An empty list still gives a container,
    // just without objects in it.
    template <class Records>
    void write_container(char const* id, Records const& records) {
        begin_container(id);
        for (auto const& record : records) write(record);
        end_content();
    }

    // The tables of the description hold records, the groups in Children hold pointers. This
    // overload lets write_container take both; the pointer must not be null.
    template <class Record>
    void write(Record const* record) {
        write(*record);
    }

    // Leaves the props element open, so properties may follow directly. The name passes through
    // PsdXmlEscapeId to become the id.
    void begin_object(char const* type, std::string const& name) {
        file_.printf("<obj id=\"%s\" type.id=\"QELConfig%s.xml\">\n<props>\n", PsdXmlEscapeId(name).c_str(), type);
    }

    void begin_named(char const* type, PsdObjectHead const& head) {
        begin_object(type, head.name);
        PsdXmlWriteTextProp(file_, "Name", head.name);
        PsdXmlWriteTextProp(file_, "Label", head.label);
    }

    void begin_node(char const* type, PsdNode const& node) {
        begin_named(type, node);
        PsdXmlWriteTextProp(file_, "Netw", PsdXmlNetworkRef(node.network));
    }

    // The end nodes are given as paths from PsdXmlNodePath, since the node objects themselves
    // stand elsewhere in the document.
    void begin_branch(char const* type, PsdBranch const& branch) {
        begin_named(type, branch);
        PsdXmlWriteTextProp(file_, "Netw", PsdXmlNetworkRef(branch.network));
        PsdXmlWriteTextProp(file_, "Node1", PsdXmlNodePath(branch.node1));
        PsdXmlWriteTextProp(file_, "Node2", PsdXmlNodePath(branch.node2));
    }

    // Properties that several objects have

    enum class Obsolete { kNever, kFirst, kAfterComment };

    void write_bookkeeping(PsdBookkeeping const& record, Obsolete place = Obsolete::kNever) {
        if (place == Obsolete::kFirst) write_flag_if_set(file_, "Obsolete", record.obsolete);
        PsdXmlWriteCommentProps(file_, record.comment, record.conf_in_progress);
        if (place == Obsolete::kAfterComment) write_flag_if_set(file_, "Obsolete", record.obsolete);
        PsdXmlWriteFlagsProp(file_, "PKey", record.flags);
        PsdXmlWriteVersionProps(file_, record.creation_version, record.update_version);
    }

    /// The placeholders ("NoStation", "NoBay" and so on) count as being there from the first version on.
    void write_first_version() {
        // Creation and update share the first version. With an empty table there is no element 0
        // to point to, and the properties are left out.
        if (psd_.configuration_versions.empty()) return;
        PsdXmlWriteVersionProps(file_, &psd_.configuration_versions[0], &psd_.configuration_versions[0]);
    }

    void write_if_above(char const* name, float value, double limit) {
        // The limit itself, zero and negative values are left out, as the limits in use are zero
        // or more. A reader of the document sees no difference between such a value and a missing
        // one.
        if (value > limit) PsdXmlWriteFloatProp(file_, name, value);
    }

    void write_nominal_current(float current) {
        // Used for switches and line sections, where a missing "NomCur" stands for
        // kDefaultNominalCurrent. A feeder writes its current in any case.
        if (std::abs(current - kDefaultNominalCurrent) > kNegligibleCurrent)
            PsdXmlWriteFloatProp(file_, "NomCur", current);
    }

    // Versions and networks

    void write(PsdConfigurationVersion const& version) {
        // Only indents the line; the object itself begins with the next call.
        file_.write("    ");
        // A version has no name, so its number serves as the id.
        begin_object("Version", std::to_string(version.id));
        PsdXmlWriteTimeProp(file_, "Time", version.date_and_time);
        PsdXmlWriteSourceTypeProp(file_, "SrcTyp", version.source_type);
        write_text_if_any(file_, "SrcLab", version.source_label);
        write_text_if_any(file_, "Cont", version.contents);
        write_text_if_any(file_, "Comm", version.comment);
        end_leaf();
    }

    void write(PsdNetwork const& network) {
        begin_named("Network", network);
        xml_write_byte_if_set(file_, "NetworkType", network.network_type);
        // Both voltages are converted, the frequency is written as it is.
        PsdXmlWriteFloatProp(file_, "NomVolt", network.nominal_voltage * kKilovoltsPerVolt);
        write_text_if_any(file_, "VoltLev", network.voltage_level);
        PsdXmlWriteFloatProp(file_, "OpVolt", network.operating_voltage * kKilovoltsPerVolt);
        PsdXmlWriteFloatProp(file_, "NomFreq", network.nominal_frequency);
        xml_write_byte(file_, "GrouMod", network.grounding_mode);
        xml_write_byte_if_set(file_, "LoadType", network.load_connection_type);
        write_bookkeeping(network);
        end_leaf();
    }

    // Locations

    void begin_station(PsdObjectHead const& head) {
        begin_named("Location", head);
        PsdXmlWriteTextProp(file_, "LocTyp", "[BYTE]0");
    }

    void begin_bay(PsdObjectHead const& head) {
        begin_named("Location", head);
        PsdXmlWriteTextProp(file_, "LocTyp", "[BYTE]1");
    }

    /// Every station begins with a bay for all that is in none.
    void begin_bays() {
        begin_content();
        begin_container("Locations");
        begin_bay({.name = "NoBay", .label = "No bay"});
        write_first_version();
        begin_content();
    }

    void write_no_station() {
        begin_station({.name = "NoStation", .label = "No station"});
        write_first_version();
        begin_bays();
        write_no_busbar_and_feeder();
        // The switches and nodes containers are written empty here. The nodes of a line are listed
        // with their line.
        write_container("Switches", std::vector<PsdSwitch const*>{});
        write_container("Nodes", std::vector<PsdNode const*>{});
        begin_container("Devices");
        write_no_device();
        // The empty braces make a pair of two null pointers, the key for devices with neither
        // station nor bay. They follow the placeholder in the same container.
        for (auto const* device : children_.of_bay[{}].devices) write(*device);
        end_content();  // the devices
        end_content();  // the bay
        end_content();  // the bays
        end_content();  // the station
    }

    void write_no_busbar_and_feeder() {
        begin_container("Busbars");
        begin_named("Busbar", {.name = "NoBusbar", .label = "No busbar"});
        write_first_version();
        end_leaf();
        end_content();

        begin_container("Feeders");
        begin_object("Feeder", "NoFeeder");
        xml_write_value(file_, "Name", "NoFeeder");
        xml_write_value(file_, "Lab", "No feeder");
        write_first_version();
        end_leaf();
        end_content();
    }

    void write_no_device() {
        begin_object("Device", "NoDevice");
        xml_write_value(file_, "Name", "NoDevice");
        xml_write_value(file_, "Label", "No device");
        write_first_version();
        begin_content();
        // The same two containers as for a real device, written empty.
        file_.write(
            "<obj id=\"powerMeters\">\n<content/>\n</obj>\n<obj id=\"transientsRecorders\">\n<content/>\n</obj>\n");
        end_content();
    }

    void write(PsdStation const& station) {
        begin_station(station);
        // An undefined type leaves the property out, whereas a defined type that location_subtype
        // does not list is written as 0.
        if (auto const type = station.station_type; type != PsdStationType::kUndefined) {
            xml_write_byte(file_, "SubLocTyp", location_subtype(type), PsdStationTypeKeyword(type));
        }
        write_bookkeeping(station, Obsolete::kAfterComment);
        begin_bays();
        // Fills and closes the "NoBay" object that begin_bays has left open, with the records that
        // name this station but no bay. Only after that can the real bays follow as its siblings.
        end_bay(children_.of_bay[{&station, nullptr}]);
        for (auto const* bay : children_.of_station[&station]) write(*bay);
        end_content();  // the bays
        end_content();  // the station
    }

    void write(PsdBay const& bay) {
        begin_bay(bay);
        xml_write_byte_if_set(file_, "SubLocTyp", bay.bay_type, PsdBayTypeKeyword);
        write_bookkeeping(bay, Obsolete::kAfterComment);
        begin_content();
        // The pair must equal the station and bay that the records themselves carry, because
        // Children has filed them under those.
        end_bay(children_.of_bay[{bay.station, &bay}]);
    }

    // Writes the five containers, empty ones too, and closes the bay that the caller has opened.
    // It serves "NoBay" and the real bays alike.
    void end_bay(BayParts const& parts) {
        write_container("Busbars", parts.busbars);
        write_container("Feeders", parts.feeders);
        write_container("Switches", parts.switches);
        write_container("Nodes", parts.nodes);
        write_container("Devices", parts.devices);
        end_content();
    }

    // What stands in a bay

    void write(PsdBusbar const& busbar) {
        // Name, network, subtype and bookkeeping belong to the node; the busbar record only leads
        // to it.
        PsdNode const& node = *busbar.node;
        begin_node("Busbar", node);
        xml_write_byte(file_, "BusTyp", node.node_subtype, PsdBusbarTypeKeyword(node.busbar_type()));
        write_bookkeeping(node);
        end_leaf();
    }

    void write(PsdFeeder const& feeder) {
        PsdNode const& node = *feeder.node;
        begin_node("Feeder", node);
        xml_write_byte(file_, "FeedTyp", node.node_subtype, PsdFeederTypeKeyword(node.feeder_type()));
        PsdXmlWriteFloatProp(file_, "NomCur", feeder.nominal_current);
        // Zero or less means that no value is written for these three.
        write_if_above("MaxLCur", feeder.maximum_load_current, 0);
        write_if_above("StOverTh", feeder.strong_overcurrent_threshold, 0);
        write_if_above("FltLocRang", feeder.fault_location_range, 0);
        write_if_above("Nom3I0", feeder.nominal_3i0, kNegligibleCurrent);
        xml_write_byte_if_set(file_, "AutoRec", feeder.auto_reclosing);
        write_bookkeeping(node);
        end_leaf();
    }

    void write(PsdSwitch const& gear) {
        // Each entry pairs a property name with the member that holds its value. The order of the
        // entries is the order in the document, and a new rating needs no more than a line here.
        constexpr std::pair<char const*, float PsdSwitchData::*> kRatings[] = {
            {"MaxMkTm", &PsdSwitchData::maximum_make_time},
            {"MinAuxClTm", &PsdSwitchData::minimum_aux_closing_time},
            {"MaxAuxClTm", &PsdSwitchData::maximum_aux_closing_time},
            {"MaxBrkTm", &PsdSwitchData::maximum_break_time},
            {"MinAuxOpTm", &PsdSwitchData::minimum_aux_opening_time},
            {"MaxAuxOpTm", &PsdSwitchData::maximum_aux_opening_time},
            {"MaxPolDiscr", &PsdSwitchData::maximum_pole_discrepancy},
            {"MaxBrkCur", &PsdSwitchData::maximum_breaking_current},
            {"MaxMakCur", &PsdSwitchData::maximum_making_current},
        };
        PsdBranch const& branch = *gear.branch;
        begin_branch("StationSwitch", branch);
        xml_write_byte(file_, "SwTyp", branch.branch_subtype, PsdSwitchTypeKeyword(branch.switch_type()));
        write_nominal_current(gear.nominal_current);
        write_text_if_any(file_, "Technology", gear.technology);
        write_text_if_any(file_, "Manufacturer", gear.manufacturer);
        write_text_if_any(file_, "Model", gear.model);
        // Neither flag is written when false, so a switch may appear with neither of them. The two
        // pole flags below are written in any case.
        if (gear.normally_open) xml_write_bool(file_, "NormOp", true);
        if (gear.normally_closed) xml_write_bool(file_, "NormCl", true);
        xml_write_bool(file_, "Cpl3Pol", gear.three_poles_coupled);
        xml_write_bool(file_, "CanOpeSP", gear.can_operate_single_pole);
        for (auto const& [name, field] : kRatings) write_if_above(name, gear.*field, kNegligibleSwitchValue);
        write_bookkeeping(branch);
        end_leaf();
    }

    // write_container uses the default type for the nodes of a bay; a line passes "LineNode" for
    // its own.
    void write(PsdNode const& node, char const* type = "StationNode") {
        begin_node(type, node);
        write_bookkeeping(node);
        end_leaf();
    }

    void write(PsdDevice const& device) {
        begin_named("Device", device);
        xml_write_byte_if_set(file_, "KeyTyp", device.key_type, PsdDeviceKeyTypeKeyword);
        write_text_if_any(file_, "KeyId", device.key_id);
        write_text_if_any(file_, "Profile", device.profile);
        xml_write_byte_if_set(file_, "DeviceType", device.device_type, PsdDeviceTypeKeyword);
        write_text_if_any(file_, "Func", device.main_function);
        write_text_if_any(file_, "Manufacturer", device.manufacturer);
        write_text_if_any(file_, "Model", device.model);
        xml_write_bool(file_, "Digital", device.digital);
        write_text_if_any(file_, "NetAlias", device.comm_network_address);
        xml_write_byte_if_set(file_, "SyncRate", device.sync_rate, PsdSyncRateKeyword);
        write_text_if_any(file_, "SyncSrc", device.sync_source);
        if (device.sync_accuracy != 0) PsdXmlWriteFloatProp(file_, "SyncAcc", device.sync_accuracy);
        if (device.monitored_node != nullptr)
            xml_write_value(file_, "MonitoredPMS", PsdXmlNodePath(device.monitored_node));
        write_bookkeeping(device);

        begin_content();
        // Both containers are written for each device, but they hold an object only if the device
        // has the function.
        begin_container("powerMeters");
        if (device.power_meter_function) write_function(device, "PowerMeter", PsdValueType::kSingleValue);
        end_content();
        begin_container("transientsRecorders");
        if (device.transients_recorder_function)
            write_function(device, "TransientsRecorder", PsdValueType::kSampleValue);
        end_content();
        end_content();
    }

    /// One function of a device, with its channels. A power meter also has the analog channels of averages.
    void write_function(PsdDevice const& device, char const* type, PsdValueType values) {
        file_.printf("<obj id=\"%s\" type.id=\"QELConfig%s.xml\">\n<content>\n", PsdXmlEscapeId(device.name).c_str(),
                     type);
        begin_container("channels");
        // operator[] makes an empty entry for a device without channels, so the loops below simply
        // find nothing.
        DeviceParts const& channels = children_.of_device[&device];
        for (auto const* channel : channels.analog) {
            bool const is_average = channel->value_type == PsdValueType::kAverageValue;
            // An average counts as a single value for this comparison. For a power meter it
            // therefore matches; for a recorder, which asks for sample values, it does not. Binary
            // channels are compared without this step.
            if ((is_average ? PsdValueType::kSingleValue : channel->value_type) == values) {
                PsdXmlWriteAnalogChannel(file_, *channel);
            }
        }
        for (auto const* channel : channels.binary) {
            if (channel->value_type == values) PsdXmlWriteBinaryChannel(file_, *channel);
        }
        end_content();
        end_content();
    }

    // Lines

    void write(PsdLine const& line) {
        LineParts const& parts = children_.of_line[&line];
        begin_named("Line", line);
        // Has to come before begin_content, while the line's props are still open. It gets the
        // whole group, with the feeders and busbars that are not listed under "Nodes" below.
        write_line_order(file_, line, parts);
        write_bookkeeping(line, Obsolete::kAfterComment);
        begin_content();
        write_container("Sections", parts.sections);
        begin_container("Nodes");
        for (auto const* node : parts.nodes) {
            // The group also holds the busbars on this line, which are written in their bays.
            if (is_plain(*node)) write(*node, "LineNode");
        }
        end_content();
        end_content();
    }

    void write(PsdLineSection const& section) {
        PsdBranch const& branch = *section.branch;
        begin_branch("LineSection", branch);
        xml_write_byte(file_, "SecTyp", branch.branch_subtype, PsdLineTechnologyKeyword(branch.line_technology()));
        PsdXmlWriteFloatProp(file_, "Length", section.length);
        write_text_if_any(file_, "Tech", section.technology_text);
        write_text_if_any(file_, "Geom", section.geometry);
        // The document has one set of values for modes 1 and 2.
        PsdXmlWriteFloatProp(file_, "r1", (section.r1 + section.r2) / 2);
        PsdXmlWriteFloatProp(file_, "l1", (section.l1 + section.l2) / 2);
        PsdXmlWriteFloatProp(file_, "c1", (section.c1 + section.c2) / 2);
        PsdXmlWriteFloatProp(file_, "r0", section.r0);
        PsdXmlWriteFloatProp(file_, "l0", section.l0);
        PsdXmlWriteFloatProp(file_, "c0", section.c0);
        write_nominal_current(section.nominal_current);
        write_bookkeeping(branch);
        end_leaf();
    }

    void write(PsdSectionCoupling const& coupling) {
        begin_named("SectionCoupling", coupling);
        PsdXmlWriteTextProp(file_, "Bran1", PsdXmlBranchPath(coupling.branch1));
        PsdXmlWriteTextProp(file_, "Bran2", PsdXmlBranchPath(coupling.branch2));
        // Couplings of 1e-9 or less, negative ones included, are left out; "Rev" likewise appears
        // only when it is set.
        write_if_above("r0m", coupling.r0m, kNegligibleCoupling);
        write_if_above("l0m", coupling.l0m, kNegligibleCoupling);
        if (coupling.reverse) xml_write_bool(file_, "Rev", true);
        write_bookkeeping(coupling);
        end_leaf();
    }

    // Rights

    void write(PsdFamily const& family) {
        begin_named("Family", family);
        xml_write_byte(file_, "FamTyp", family.family_type, PsdFamilyTypeKeyword(family.family_type));
        write_bookkeeping(family, Obsolete::kFirst);
        end_leaf();
    }

    // Writes a pair of properties, first the type of the object and then its name. A relationship
    // calls this once for each of its two sides.
    void write_reference(char const* type_name, char const* name, PsdObjectReference const& reference) {
        xml_write_byte(file_, type_name, reference.object_type, PsdObjectTypeKeyword(reference.object_type));
        xml_write_value(file_, name, PsdPlaceholderName(reference));
    }

    void write(PsdRelationship const& right) {
        // The number serves as the id, and no "Name" or "Label" is written.
        begin_object("Relationship", std::to_string(right.id));
        write_reference("Obj1Typ", "Obj1", right.object1);
        write_reference("Obj2Typ", "Obj2", right.object2);
        xml_write_byte(file_, "RelTyp", right.operation, PsdOperationTypeKeyword(right.operation));
        xml_write_byte(file_, "OperTyp", right.relationship_type, PsdRelationshipTypeKeyword(right.relationship_type));
        write_bookkeeping(right, Obsolete::kFirst);
        end_leaf();
    }

    PsdXmlFile& file_;
    Psd const& psd_;
    // Not const, because the lookups with operator[] add empty groups for parents that have no
    // records. Such an insertion leaves references to other groups valid, so a group can be held
    // while its members are written.
    Children children_;
};

}  // namespace

Status PsdExportXmlTalvenConfig(Psd const& psd, std::string const& path) {
    msg_number_printf(kXmlExporting, MsgLevel::kStatement, "File name: '%s'", path.c_str());
    PsdXmlFile file{path};
    // Tested before the Document is made, so no grouping is done for a file that could not be
    // opened.
    if (!file.is_open()) return kPsdCannotCreateExport;
    Document{file, psd}.write_all();
    // write_all returns nothing, so the status of the export is the one that close gives.
    return file.close();
}

}  // namespace qxeva
