/*
 * Writes the description to an INI text file: a general section with the number of records of each
 * kind visited, then one numbered section per record. PsdExportPeltaIni walks the tables twice
 * through for_each_kind, so counts and sections come in the same order. The type of a record
 * selects its put_keys overload, which builds the section from the small put helpers. References
 * between records are written as names, not as section numbers.
 */
#include "frame/messages.hpp"
#include "platform/text_file.hpp"
#include "psd/channel_vocabulary.hpp"
#include "psd/keywords.hpp"
#include "psd/object_reference.hpp"
#include "psd_io/finish_file.hpp"
#include "psd_io/pelta/pelta_ini.hpp"
#include "psd_io/pelta/status_codes.hpp"
#include "psd_io/status_codes.hpp"

namespace qxeva {
namespace {

using platform::TextWriter;

// Also serves the keywords and names passed as char const*, which convert to std::string and not
// to float.
void put(TextWriter& out, char const* key, std::string const& value) { out.printf("%s=%s\n", key, value.c_str()); }
// %g keeps six significant digits and changes to an exponent where that is shorter: 12345678 is
// written as 1.23457e+07. A reader gets back a rounded value.
void put(TextWriter& out, char const* key, float value) { out.printf("%s=%g\n", key, value); }

void put_head(TextWriter& out, PsdObjectHead const& head) {
    put(out, "Name", head.name);
    put(out, "Label", head.label);
}

// An unset link writes no key at all, so its absence means "none" and differs from a key with an
// empty value.
void put_link(TextWriter& out, char const* key, PsdObjectHead const* link) {
    if (link != nullptr) put(out, key, link->name);
}

// Leaves the key out for kUndefined. The keyword function has to take the same enumeration as the
// value, or the template argument cannot be deduced.
template <class Type>
void put_type(TextWriter& out, Type type, char const* (*keyword)(Type)) {
    if (type != Type::kUndefined) put(out, "Type", keyword(type));
}

void put_keys(TextWriter& out, PsdRegion const& region) { put_head(out, region); }

void put_keys(TextWriter& out, PsdSpot const& spot) {
    put_head(out, spot);
    put_link(out, "Region", spot.region);
}

void put_keys(TextWriter& out, PsdFamily const& family) {
    put_head(out, family);
    put_type(out, family.family_type, PsdFamilyTypeKeyword);
}

// Writes no Name or Label; the record is described by its two ends, which are given by name and
// object type.
void put_keys(TextWriter& out, PsdRelationship const& relationship) {
    put(out, "Object1", PsdPlaceholderName(relationship.object1));
    put(out, "Object1Type", PsdObjectTypeKeyword(relationship.object1.object_type));
    put(out, "Object2", PsdPlaceholderName(relationship.object2));
    put(out, "Object2Type", PsdObjectTypeKeyword(relationship.object2.object_type));
    put(out, "Relation", PsdOperationTypeKeyword(relationship.operation));
    put(out, "Operation", PsdRelationshipTypeKeyword(relationship.relationship_type));
}

void put_keys(TextWriter& out, PsdStation const& station) {
    put_head(out, station);
    put_type(out, station.station_type, PsdStationTypeKeyword);
    put_link(out, "Region", station.region);
    put_link(out, "Spot", station.spot);
}

void put_keys(TextWriter& out, PsdBay const& bay) {
    put_head(out, bay);
    put_link(out, "Station", bay.station);
    put_type(out, bay.bay_type, PsdBayTypeKeyword);
}

void put_keys(TextWriter& out, PsdCubicle const& cubicle) {
    put_head(out, cubicle);
    put_link(out, "Station", cubicle.station);
}

void put_keys(TextWriter& out, PsdLine const& line) {
    put_head(out, line);
    put_link(out, "Region", line.region);
}

void put_keys(TextWriter& out, PsdNetwork const& network) {
    put_head(out, network);
    put_link(out, "Region", network.region);
    put(out, "NominalVoltage", network.nominal_voltage);
    put(out, "VoltageLevel", network.voltage_level);
    put(out, "OperatingVoltage", network.operating_voltage);
    put(out, "NominalFrequency", network.nominal_frequency);
    put(out, "GroundingMode", PsdGroundingModeKeyword(network.grounding_mode));
}

// Name, label, network, station and bay come from the feeder's node, and the feeder record adds
// the electrical values. The node must be set, as it is used without a test.
void put_keys(TextWriter& out, PsdFeeder const& feeder) {
    PsdNode const& node = *feeder.node;
    put_head(out, node);
    put(out, "Network", name_of(node.network));
    put(out, "Station", name_of(node.station));
    put(out, "Type", PsdFeederTypeKeyword(node.feeder_type()));
    put_link(out, "Bay", node.bay);
    put(out, "NominalCurrent", feeder.nominal_current);
    put(out, "MaximumLoadCurrent", feeder.maximum_load_current);
    // A negative threshold means that there is none, and the key is left out. Zero is a value and
    // is written.
    if (feeder.strong_overcurrent_threshold >= 0) {
        put(out, "StrongOvercurrentThreshold", feeder.strong_overcurrent_threshold);
    }
    put(out, "AutoReclosing", PsdAutoReclosingKeyword(feeder.auto_reclosing));
}

// `end` goes into the keys: 1 gives Node1Name and Node1Label. An end without a node writes
// neither.
void put_end_node(TextWriter& out, int end, PsdNode const* node) {
    if (node != nullptr) out.printf("Node%dName=%s\nNode%dLabel=%s\n", end, name_of(node), end, label_of(node));
}

// Built like a feeder: the branch, which must be set, supplies the head, the network, the end
// nodes and the line, and the section supplies the electrical data.
void put_keys(TextWriter& out, PsdLineSection const& section) {
    PsdBranch const& branch = *section.branch;
    put_head(out, branch);
    put(out, "Network", name_of(branch.network));
    put_end_node(out, 1, branch.node1);
    put_end_node(out, 2, branch.node2);
    put(out, "Type", PsdLineTechnologyKeyword(branch.line_technology()));
    put_link(out, "Line", branch.line);
    put(out, "Technology", section.technology_text);
    put(out, "Geometry", section.geometry);
    put(out, "Length", section.length);
    put(out, "ModalTransformation", PsdModalTransformationKeyword(section.modal_transformation));
    // Written directly, four keys to a call, in the same %g form as put gives.
    out.printf("r0=%g\nl0=%g\ng0=%g\nc0=%g\n", section.r0, section.l0, section.g0, section.c0);
    out.printf("r1=%g\nl1=%g\ng1=%g\nc1=%g\n", section.r1, section.l1, section.g1, section.c1);
    out.printf("r2=%g\nl2=%g\ng2=%g\nc2=%g\n", section.r2, section.l2, section.g2, section.c2);
    put(out, "NominalCurrent", section.nominal_current);
    put(out, "MaximumLoadCurrent", section.maximum_load_current);
    put(out, "BackupOverloadFactor", section.backup_overload_factor);
    put(out, "PermanentFaultRate", section.permanent_fault_rate);
    put(out, "TransientFaultRate", section.transient_fault_rate);
}

void put_keys(TextWriter& out, PsdSectionCoupling const& coupling) {
    put_head(out, coupling);
    put(out, "SectionLine1Name", name_of(coupling.branch1));
    put(out, "SectionLine2Name", name_of(coupling.branch2));
    put(out, "Reverse", coupling.reverse ? "yes" : "no");
    put(out, "r0m", coupling.r0m);
    put(out, "l0m", coupling.l0m);
}

void put_keys(TextWriter& out, PsdDevice const& device) {
    put_head(out, device);
    // The key is written only for a type that is neither undefined nor the Comtrade one; for those
    // two the section has no KeyType and no KeyId.
    if (device.key_type != PsdDeviceKeyType::kUndefined && device.key_type != PsdDeviceKeyType::kComtradeRecDevId) {
        put(out, "KeyType", PsdDeviceKeyTypeKeyword(device.key_type));
        put(out, "KeyId", device.key_id);
    }
    put_link(out, "Station", device.station);
    put(out, "Family", PsdDeviceTypeKeyword(device.device_type));
}

void put_keys(TextWriter& out, PsdAnalogChannel const& channel) {
    put(out, "Device", name_of(channel.device));
    // For these two key types KeyType and KeyId are left out, but the key id still appears below
    // as Channel.
    if (channel.key_type != PsdChannelKeyType::kUndefined &&
        channel.key_type != PsdChannelKeyType::kComtradeAnalogNumber) {
        put(out, "KeyType", PsdChannelKeyTypeKeyword(channel.key_type));
        put(out, "KeyId", channel.key_id);
    }
    put(out, "Channel", channel.key_id);
    put(out, "Label", channel.label);
    auto const* node = channel.monitored_node;
    if (node != nullptr) out.printf("MonitoredNetwork=%s\nMonitoredNode=%s\n", name_of(node->network), name_of(node));
    if (auto const* branch = channel.monitored_branch) {
        out.printf("MonitoredNetwork=%s\nMonitoredBranch=%s\n", name_of(branch->network), name_of(branch));
    }
    // Repeats the node's name for a feeder. put_keys for feeders takes its Name from the node too,
    // so this value matches the Name in a Feeder section.
    if (node != nullptr && node->node_kind == PsdNodeKind::kFeeder) put(out, "MonitoredFeederName", node->name);
    put(out, "Signal", PsdChannelLabel(channel.phase, channel.quantity));
    put(out, "ScaleFactor", channel.scale_factor);
    put(out, "TimeSkew", channel.time_skew);
}

/// Calls `visit(table, word in the count's key, word in the sections' names)` in the order of the file.
template <class Visitor>
void for_each_kind(Psd const& psd, Visitor visit) {
    // Both passes of the export depend on this order. Stations come after the regions and spots
    // they name, bays after stations, feeders after networks and bays, couplings after line
    // sections, and channels after devices; a new kind belongs below those it refers to.
    visit(psd.regions, "Regions", "Region");
    visit(psd.spots, "Spots", "Spot");
    visit(psd.families, "Families", "Family");
    visit(psd.relationships, "Relationships", "Relationship");
    visit(psd.stations, "Stations", "Station");
    visit(psd.bays, "Bays", "Bay");
    visit(psd.cubicles, "Cubicles", "Cubicle");
    visit(psd.lines, "Lines", "Line");
    visit(psd.networks, "Networks", "Network");
    visit(psd.feeders, "Feeders", "Feeder");
    visit(psd.line_sections, "LineSections", "LineSection");
    visit(psd.section_couplings, "LineSectionCouplings", "LineSectionCoupling");
    visit(psd.devices, "Devices", "Device");
    visit(psd.analog_channels, "AnalogChannels", "AnalogChannel");
}

}  // namespace

// Reports a file that cannot be opened and returns before anything is written.
Status PsdExportPeltaIni(Psd const& psd, std::string const& path) {
    msg_number_printf(kPeltaExporting, MsgLevel::kStatement, "File name: '%s'", path.c_str());
    TextWriter out{path};
    if (!out.is_open()) {
        msg_number_printf(kPsdCannotCreateFile, MsgLevel::kUnspecified, "Opening PELTA INI file %s for writing",
                          path.c_str());
        return kPsdCannotCreateFile;
    }

    out.write("[General]\nContents=Power system description\nVersion=2.0\n");
    // The first pass writes just the counts, which belong to [General] and so must come before
    // another section starts. An empty table still gets its key, with 0.
    for_each_kind(psd, [&](auto const& table, char const* plural, char const* /*singular*/) {
        out.printf("NumberOf%s=%zu\n", plural, table.size());
    });
    for_each_kind(psd, [&](auto const& table, char const* /*plural*/, char const* singular) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            // Sections count from 1 and the table from 0: the record at index 2 of the regions
            // becomes [Region3], and the last number equals the count written above.
            out.printf("\n[%s%zu]\n", singular, i + 1);
            // The overload is picked at compile time from the table's record type, so a kind added
            // to for_each_kind without its own put_keys does not compile unless its record
            // converts to a type that has one.
            put_keys(out, table[i]);
        }
    });
    // The writing calls above are not checked one by one; the result of the export as a whole
    // comes from here.
    return finish_file_or_post(out, path);
}

}  // namespace qxeva
