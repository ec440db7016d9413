/*
 * Turns a Pelta INI file into elements of a Psd description. PsdLoadPeltaIni reads the file once,
 * checks its format version, starts the import and hands over to read_elements, which walks a
 * table of element kinds in a fixed order. For each numbered section it builds an Element, and the
 * kind's own function turns the keys into a definition, has it created and returns a status that
 * says whether the import goes on. What one kind leaves for the next passes through the Psd alone,
 * so the order of the kinds matters: later ones refer by name to earlier ones.
 */
#include <algorithm>
#include <limits>
#include <optional>

#include "frame/configuration.hpp"
#include "frame/locked_reads.hpp"
#include "frame/messages.hpp"
#include "frame/repeated_causes.hpp"
#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "platform/ini_profile.hpp"
#include "platform/paths.hpp"
#include "platform/text_file.hpp"
#include "psd/channel_vocabulary.hpp"
#include "psd/creation.hpp"
#include "psd/keywords.hpp"
#include "psd/lookup.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/import_version.hpp"
#include "psd_io/pelta/pelta_ini.hpp"
#include "psd_io/pelta/status_codes.hpp"
#include "psd_io/status_codes.hpp"

namespace qxeva {
namespace {

/// The values that a key may have, and what stands in for any other.
struct Accepted {
    FloatRange range;
    float otherwise;

    // A missing number and one outside the range both end in `otherwise`. A caller that has to
    // tell them apart must look at `given` again, as value() does. `otherwise` is not checked
    // against the range, and for some keys it lies outside.
    [[nodiscard]] float taken(std::optional<float> given) const {
        return given && range.holds(*given) ? *given : otherwise;
    }
};

// In volts, so 380 V to 1500 kV. A nominal voltage outside is moved to the nearer end, while an
// operating voltage outside is replaced by the nominal voltage.
constexpr FloatRange kVoltage{380, 1'500'000};
constexpr float kVoltageIfMissing = 10'000;
// The upper end lies just above 60, so 60 itself is taken. A value of 60.005 becomes 50 here, but
// passes for a channel under kBaseFrequency.
constexpr Accepted kNetworkFrequency{{16.6F, 60.001F}, 50};
constexpr Accepted kFeederCurrent{{1, 10'000}, kDefaultNominalCurrent};
// The default of -1 lies outside the range, so a threshold that was missing or replaced can still
// be told from one that was accepted.
constexpr Accepted kStrongOvercurrent{{10, 40'000}, -1};
// Only the upper end limits anything, since the lower end is the lowest finite float. Lengths are
// in km.
constexpr Accepted kLength{{std::numeric_limits<float>::lowest(), 1200}, 100};
// The default of 0 lies below the range. A resistance given as 0 therefore stays 0 without a
// message, because value() finds the number read equal to the number used; 0.0005 also becomes 0,
// but with a message.
constexpr Accepted kResistance{{0.001F, 100}, 0};
constexpr Accepted kInductance{{0.0001F, 0.01F}, 0.0012F};
constexpr Accepted kConductance{{0, 0.001F}, 0};
constexpr Accepted kCapacitance{{0, 0.0001F}, 0};
constexpr Accepted kSectionCurrent{{10, 6000}, kDefaultNominalCurrent};
constexpr Accepted kBaseFrequency{{16.6F, 60.01F}, 50};
constexpr int kHighestHarmonic = 256;

/// The section of one element, and where it goes.
struct Element {
    // Both references are borrowed. An Element lives for one pass of the loop in read_elements and
    // must not be kept beyond it.
    Psd& psd;
    platform::IniProfile const& file;
    PsdConfigurationVersion const* version;
    std::string section;
    int number;
    // Already limited to the table's capacity, so "3 of 7" counts the sections that are read, not
    // those that the file announces.
    int count;

    /// A cut is posted, since the field then holds another text than the file.
    [[nodiscard]] std::string text(std::string_view key, std::size_t limit = kPsdLabelLength) const {
        // A missing key and an empty one both give an empty text, so callers cannot tell them
        // apart.
        return fitted_text(file.find(section, key).value_or(""), limit, place(), key);
    }
    // The 0 stands where a line number would go; the section name locates the entry instead.
    [[nodiscard]] FilePlace place() const { return {file.path(), 0, section}; }
    // Names and references to them go through the same cut, so an overlong region name and a
    // station's reference to it still end up equal.
    [[nodiscard]] std::string name(std::string_view key = "Name") const { return text(key, kPsdNameLength); }
    [[nodiscard]] std::string label(std::string_view key = "Label") const { return text(key); }

    /// A value that is no number a float can hold, not-a-number and infinities included, is posted.
    [[nodiscard]] std::optional<float> float_value(std::string_view key) const {
        return read_float(text(key), place(), key);
    }

    /// A number outside the key's range is replaced by its default, and that is said where it stands: what is used is
    /// then not what the file holds.
    [[nodiscard]] float value(std::string_view key, Accepted const& accepted) const {
        auto const read = float_value(key);
        float const taken = accepted.taken(read);
        // A missing key takes its default without a message here, as there is no number to
        // compare. With NominalFrequency=70 the range fails, 50 is taken, and as 70 differs from
        // 50 the replacement is posted.
        if (read && *read != taken) post_replaced(key, str_printf("%g", *read), taken, "");
        return taken;
    }

    // `given` is a text so that read_length can quote the file's own characters, even where they
    // are no number; value() passes the number it read, printed again.
    void post_replaced(std::string_view key, std::string const& given, float taken, char const* unit) const {
        msg_number_printf(kPsdValueReplaced, MsgLevel::kUnspecified, "%s='%s' replaced by %g%s (%s)",
                          std::string{key}.c_str(), given.c_str(), taken, unit, place().text().c_str());
    }

    /// Posts a refusal as "Creating <what> 3 of 7 (<which>)".
    void post(Status status, MsgLevel level, char const* what, std::string const& which) const {
        trace_flush();
        msg_number_printf(status, level, "Creating %s %d of %d (%s)", what, number, count, which.c_str());
    }

    /// For an element on which others build: its refusal ends the import.
    [[nodiscard]] Status essential(Status status, char const* what, std::string const& which) const {
        // Any status but kOk goes back unchanged, and read_elements stops at the first one it
        // gets. Nothing here takes back the elements created before it.
        if (status != kOk) post(status, MsgLevel::kUnspecified, what, which);
        return status;
    }
    [[nodiscard]] Status essential(Status status, char const* what) const {
        return essential(status, what, "name=" + name());
    }

    /// For an element that the import can go on without.
    [[nodiscard]] Status dispensable(Status status, char const* what, char const* label_as) const {
        // The refusal is posted whether it is fatal or not. Where if_fatal gives kOk, the element
        // is left out and read_elements goes on with the next section.
        if (status != kOk) post(status, MsgLevel::kError, what, label_as + label());
        return if_fatal(status);
    }
};

Status read_region(Element const& in) {
    return in.essential(PsdCreateRegion(in.psd, {in.name(), in.label()}), "region");
}

Status read_spot(Element const& in) {
    PsdSpotDefinition const spot{.name = in.name(), .label = in.label(), .region_name = in.name("Region")};
    return in.essential(PsdCreateSpot(in.psd, spot), "spot", "region=" + spot.region_name + ", name=" + spot.name);
}

Status read_family(Element const& in) {
    return in.essential(PsdCreateFamily(in.psd, {.name = in.name(), .label = in.label()}), "family");
}

Status read_station(Element const& in) {
    PsdStationDefinition const station{.name = in.name(),
                                       .label = in.label(),
                                       .region_name = in.name("Region"),
                                       .bookkeeping = created_in(in.version)};
    return in.essential(PsdCreateStation(in.psd, station), "station");
}

Status read_bay(Element const& in) {
    PsdBayDefinition const bay{.name = in.name(),
                               .label = in.label(),
                               .station_name = in.name("Station"),
                               .bookkeeping = created_in(in.version)};
    return in.essential(PsdCreateBay(in.psd, bay), "bay");
}

Status read_cubicle(Element const& in) {
    PsdCubicleDefinition const cubicle{.name = in.name(), .label = in.label(), .station_name = in.name("Station")};
    return in.essential(PsdCreateCubicle(in.psd, cubicle), "cubicle");
}

Status read_line(Element const& in) {
    PsdLineDefinition const line{.name = in.name(),
                                 .label = in.label(),
                                 .region_name = in.name("Region"),
                                 .bookkeeping = created_in(in.version)};
    return in.essential(PsdCreateLine(in.psd, line), "line");
}

// Moves a voltage to the nearer limit instead of using a fixed default as value() does, and posts
// each case under its own code. 110 gives 380, 2000000 gives 1500000, and an entry without a
// readable number gives 10000.
float read_nominal_voltage(Element const& in) {
    auto const post = [&](Status code, std::string const& what) {
        msg_number_printf(code, MsgLevel::kUnspecified, "Network name='%s', label='%s' : %s", in.name().c_str(),
                          in.label().c_str(), what.c_str());
    };
    auto const volts = in.float_value("NominalVoltage");
    if (!volts) {
        post(kPeltaVoltageMissing, "missing nominal voltage adjusted to 10 kV");
        return kVoltageIfMissing;
    }
    if (*volts < kVoltage.minimum) {
        post(kPeltaVoltageTooLow, str_printf("nominal voltage adjusted from %g to 380 V", *volts));
    } else if (*volts > kVoltage.maximum) {
        // Divided by 1000 because this message speaks in kV: 2000000 is shown as 2000. The message
        // for a low voltage stays in volts.
        post(kPeltaVoltageTooHigh, str_printf("nominal voltage adjusted from %g to 1500 kV", *volts / 1000));
    }
    return std::clamp(*volts, kVoltage.minimum, kVoltage.maximum);
}

// An undefined mode becomes solid in every case, but the message appears only when tracing(3)
// holds. Its absence does not mean that the file gave a mode.
PsdGroundingMode read_grounding_mode(Element const& in) {
    auto const mode = PsdParseGroundingMode(in.text("GroundingMode"));
    if (mode != PsdGroundingMode::kUndefined) return mode;
    if (tracing(3)) {
        msg_number_printf(kPsdValueReplaced, MsgLevel::kWarning,
                          "Network %d of %d (name=%s):  Undefined grounding mode replaced by default (solid)",
                          in.number, in.count, in.name().c_str());
    }
    return PsdGroundingMode::kSolid;
}

Status read_network(Element const& in) {
    // Read first, because the adjusted voltage is also the default for the operating voltage. With
    // 110 under both keys the nominal voltage is raised to 380; the operating voltage then falls
    // outside kVoltage and becomes 380 too.
    float const nominal_voltage = read_nominal_voltage(in);
    PsdNetworkDefinition const network{
        .name = in.name(),
        .label = in.label(),
        .region_name = in.name("Region"),
        .data = {.network_type = PsdNetworkType::kAc3Phases,
                 .nominal_voltage = nominal_voltage,
                 .voltage_level = in.name("VoltageLevel"),
                 .operating_voltage = in.value("OperatingVoltage", {kVoltage, nominal_voltage}),
                 .nominal_frequency = in.value("NominalFrequency", kNetworkFrequency),
                 .grounding_mode = read_grounding_mode(in),
                 .load_connection_type = PsdVoltageLevelType::kPhaseToPhase},
        .bookkeeping = created_in(in.version)};
    return in.essential(PsdCreateNetwork(in.psd, network), "network");
}

Status read_feeder(Element const& in) {
    // Settled first because MaximumLoadCurrent falls back to it. With NominalCurrent=600 and
    // MaximumLoadCurrent=20000 the latter becomes 600, not kDefaultNominalCurrent.
    float const nominal_current = in.value("NominalCurrent", kFeederCurrent);
    PsdFeederDefinition const feeder{
        .name = in.name(),
        .label = in.label(),
        .feeder_type = PsdParseFeederType(in.text("Type")),
        .network_name = in.name("Network"),
        .station_name = in.name("Station"),
        .bay_name = in.name("Bay"),
        .data = {.nominal_current = nominal_current,
                 .maximum_load_current = in.value("MaximumLoadCurrent", {kFeederCurrent.range, nominal_current}),
                 .strong_overcurrent_threshold = in.value("StrongOvercurrentThreshold", kStrongOvercurrent),
                 .auto_reclosing = PsdParseAutoReclosing(in.text("AutoReclosing")),
                 .described_at = in.place().text()}};
    return in.essential(PsdCreateFeeder(in.psd, feeder), "feeder");
}

/// Finds or creates the node at end 1 or 2 of a section. `name` stays empty when the node is refused.
Status provide_end_node(Element const& in, PsdLineSectionDefinition const& section, int end, std::string& name) {
    // End 1 gives the keys Node1Name and Node1Label, end 2 gives Node2Name and Node2Label.
    std::string const key = "Node" + std::to_string(end);
    PsdNodeDefinition node{.name = in.name(key + "Name"),
                           .label = in.label(key + "Label"),
                           .node_kind = PsdNodeKind::kNode,
                           .network_name = section.network_name,
                           .line_name = section.line_name,
                           .bookkeeping = {.flags = kAllFlags}};
    // The plain key, such as Node1, counts only when both longer keys are empty, and its text is
    // then taken as a name.
    if (node.name.empty() && node.label.empty()) node.name = in.name(key);
    // The search uses what the file gives, before a default fills a gap, since a made-up name
    // could miss a node that is known by its label. On a hit the section takes the node's stored
    // name, so sections that meet there share one node.
    if (auto const* known = PsdFindNode(in.psd, "", node.network_name, node.name, node.label)) {
        name = known->name;
        return kOk;
    }

    if (complete_name_and_label(node.name, node.label)) {
        msg_number_printf(kPsdDefaultNameSet, MsgLevel::kWarning,
                          "Default name set for node %d '%s' of line_section %d of %d (name=%s)", end,
                          node.name.c_str(), in.number, in.count, section.label.c_str());
    }
    // Where dispensable turns the refusal into kOk, `name` has not been set. A caller must
    // therefore not take kOk as proof that the node exists.
    if (Status const status = PsdCreateNode(in.psd, node); status != kOk) {
        std::string const what = str_printf("node %d '%s' for line section", end, node.name.c_str());
        return in.dispensable(status, what.c_str(), end == 1 ? "label=" : "name=");
    }
    name = node.name;
    return kOk;
}

/// A length that cannot be read or lies above the limit is replaced as for any key, but a distance along the
/// section depends on it, so the replacement is said and kept with the section.
void read_length(Element const& in, PsdLineSectionData& data) {
    std::string const given = in.text("Length");
    // Scanned from the raw text instead of going through value(), so that text which is no number
    // is quoted and flagged as well. Length=1500 lies above 1200: 100 is stored, '1500' is quoted
    // in the message and length_assumed is set. Length=12.5 is kept and leaves the flag alone.
    auto const read = scan_float(given);
    data.length = kLength.taken(read);
    if (!read || *read != data.length) {
        in.post_replaced("Length", given, data.length, " km");
        data.length_assumed = true;
    }
}

// The constants with the suffixes 0, 1 and 2 share one range and one default for each leading
// letter. The length is not set here; read_length adds it afterwards. The nominal current is read
// first because it is the fallback for the maximum load current.
PsdLineSectionData read_line_data(Element const& in) {
    float const nominal_current = in.value("NominalCurrent", kSectionCurrent);
    return {.technology_text = in.name("Technology"),
            .geometry = in.name("Geometry"),
            .modal_transformation = PsdParseModalTransformation(in.text("ModalTransformation")),
            .r0 = in.value("r0", kResistance),
            .l0 = in.value("l0", kInductance),
            .g0 = in.value("g0", kConductance),
            .c0 = in.value("c0", kCapacitance),
            .r1 = in.value("r1", kResistance),
            .l1 = in.value("l1", kInductance),
            .g1 = in.value("g1", kConductance),
            .c1 = in.value("c1", kCapacitance),
            .r2 = in.value("r2", kResistance),
            .l2 = in.value("l2", kInductance),
            .g2 = in.value("g2", kConductance),
            .c2 = in.value("c2", kCapacitance),
            .nominal_current = nominal_current,
            .maximum_load_current = in.value("MaximumLoadCurrent", {kSectionCurrent.range, nominal_current})};
}

Status read_line_section(Element const& in) {
    PsdLineSectionDefinition section{.name = in.name(),
                                     .label = in.label(),
                                     .line_technology = PsdParseLineTechnology(in.text("Type")),
                                     .network_name = in.name("Network"),
                                     .line_name = in.name("Line"),
                                     .data = read_line_data(in)};
    section.data.described_at = in.place().text();
    // Has to follow the construction of `section`, which sets the whole of `data` and would
    // otherwise overwrite the length and its flag.
    read_length(in, section.data);
    // Both nodes are provided before the section is created, because it refers to them by name. If
    // one was refused without a fatal status, its name is still empty here, and
    // PsdCreateLineSection decides what becomes of the section.
    if (Status const status = provide_end_node(in, section, 1, section.node1_name); status != kOk) return status;
    if (Status const status = provide_end_node(in, section, 2, section.node2_name); status != kOk) return status;
    return in.dispensable(PsdCreateLineSection(in.psd, section), "line_section", "name=");
}

Status read_coupling(Element const& in) {
    // Both branches are looked up in the description and the names held there are used, so line
    // sections must have been read before couplings.
    PsdSectionCouplingDefinition coupling{
        .name = in.name(),
        .label = in.label(),
        .branch1_name = name_of(PsdFindBranchByName(in.psd, in.name("SectionLine1Name"))),
        .branch2_name = name_of(PsdFindBranchByName(in.psd, in.name("SectionLine2Name"))),
        .reverse = parse_flag_word(in.text("Reverse")).value_or(false),
        .r0m = in.value("r0m", kResistance),
        .l0m = in.value("l0m", kInductance)};
    if (complete_name_and_label(coupling.name, coupling.label)) {
        msg_number_printf(kPsdDefaultNameSet, MsgLevel::kWarning,
                          "Default name set for section coupling: name=\"%s\", label=\"%s\" ", coupling.name.c_str(),
                          coupling.label.c_str());
    }
    Status const status = PsdCreateSectionCoupling(in.psd, coupling);
    if (status != kOk) {
        // Posted here and not through dispensable, which would quote the label from the file;
        // complete_name_and_label may have set another one.
        msg_number_printf(status, MsgLevel::kError, "Creating section_coupling \"%s\" ", coupling.label.c_str());
    }
    return if_fatal(status);
}

Status read_device(Element const& in) {
    std::string const digital_text = in.text("DigitalDataSource");
    // A missing or empty DigitalDataSource counts as digital. The same flag also sets
    // transients_recorder_function.
    bool const digital = digital_text.empty() || PsdParseBool(digital_text);
    PsdDeviceDefinition device{.name = in.name(),
                               .label = in.label(),
                               .station_name = in.name("Station"),
                               .monitored_node_name = in.name("ProtectedFeederName"),
                               .monitored_node_label = in.label("ProtectedFeederLabel"),
                               .data = {.key_type = PsdParseDeviceKeyType(in.text("KeyType")),
                                        .key_id = in.text("KeyId", kPsdPathLength),
                                        .device_type = PsdParseDeviceType(in.text("Family")),
                                        .main_function = in.name("MainFunction"),
                                        .manufacturer = in.name("Manufacturer"),
                                        .model = in.name("Model"),
                                        .digital = digital,
                                        .transients_recorder_function = digital,
                                        .described_at = in.place().text()},
                               .bookkeeping = created_in(in.version)};
    // Without a defined KeyType the device is identified by its own name, as already cut to
    // kPsdNameLength, and a KeyId from the file is dropped.
    if (device.data.key_type == PsdDeviceKeyType::kUndefined) {
        device.data.key_type = PsdDeviceKeyType::kComtradeRecDevId;
        device.data.key_id = device.name;
    }
    return in.dispensable(PsdCreateDevice(in.psd, device), "device", "name=");
}

// Passes on each reference that the section may hold, empty where the key is missing. No choice
// between several references is made here.
PsdMonitoredObjects read_monitored_objects(Element const& in) {
    return {.network_name = in.name("MonitoredNetworkName"),
            .node_name = in.name("MonitoredNodeName"),
            .node_label = in.label("MonitoredNodeLabel"),
            .branch_name = in.name("MonitoredBranchName"),
            .branch_label = in.label("MonitoredBranchLabel"),
            .busbar_name = in.name("MonitoredBusbarName"),
            .busbar_label = in.label("MonitoredBusbarLabel"),
            .feeder_name = in.name("MonitoredFeederName"),
            .feeder_label = in.label("MonitoredFeederLabel"),
            .switch_name = in.name("MonitoredSwitchName"),
            .switch_label = in.label("MonitoredSwitchLabel")};
}

// TimeSkew and ScaleFactor have no range here: without a readable number they are 0 and 1, and
// usable_scale_factor has the last word on the scale.
PsdAnalogChannelData read_channel_data(Element const& in) {
    // A Signal that cannot be parsed leaves quantity and phase at their initial values; it does
    // not refuse the channel.
    auto const signal = PsdParseChannelLabel(in.text("Signal")).value_or(PsdPhaseAndQuantity{});
    // Kept from 0 to kHighestHarmonic. Anything else becomes 1 without a message from here: 300
    // gives 1, and so does a text that is no number.
    int const harmonic = scan_int(in.text("Harmonic")).value_or(1);
    return {.value_type = PsdValueType::kSampleValue,
            .quantity = signal.quantity,
            .phase = signal.phase,
            .base_frequency = in.value("BaseFrequency", kBaseFrequency),
            .harmonic = harmonic >= 0 && harmonic <= kHighestHarmonic ? harmonic : 1,
            .time_skew = in.float_value("TimeSkew").value_or(0),
            .scale_factor = usable_scale_factor(in.float_value("ScaleFactor").value_or(1))};
}

Status read_analog_channel(Element const& in) {
    PsdAnalogChannelDefinition channel{.device_name = in.name("Device"),
                                       .key_type = PsdParseChannelKeyType(in.text("KeyType")),
                                       .key_id = in.text("KeyId"),
                                       .label = in.label(),
                                       .monitored = read_monitored_objects(in),
                                       .data = read_channel_data(in)};
    // Without a defined KeyType the channel number is the key and replaces any KeyId: Channel=5
    // gives the key "5", and a text that is no number gives "0".
    if (channel.key_type == PsdChannelKeyType::kUndefined) {
        channel.key_type = PsdChannelKeyType::kComtradeAnalogNumber;
        channel.key_id = std::to_string(static_cast<std::uint32_t>(scan_int(in.text("Channel")).value_or(0)));
    }
    return in.dispensable(PsdCreateAnalogChannel(in.psd, channel), "analog channel", "label=");
}

Status read_relationship(Element const& in) {
    // As in all the description's files, "Relation" holds the operation and "Operation" the type.
    PsdRelationshipDefinition const relationship{.object1_name = in.name("Object1"),
                                                 .object1_type = PsdParseObjectType(in.text("Object1Type")),
                                                 .object2_name = in.name("Object2"),
                                                 .object2_type = PsdParseObjectType(in.text("Object2Type")),
                                                 .relationship_type = PsdParseRelationshipType(in.text("Operation")),
                                                 .operation = PsdParseOperationType(in.text("Relation"))};
    // A refused relationship ends the import, unlike a refused device or channel. The elements
    // read before it are then already in the description.
    return in.essential(PsdCreateRelationship(in.psd, relationship), "relationship",
                        "object1=" + relationship.object1_name + " and object2=" + relationship.object2_name);
}

// One row of the table in read_elements. The capacity is asked of the Psd's own table, so the
// limit follows that table when its size changes.
struct ElementKind {
    char const* count_key;
    char const* section_prefix;
    std::size_t capacity;
    Status too_many;
    Status (*read)(Element const&);
};

// Sections are found by number alone: NumberOfRegions=2 reads Region1 and Region2, and a Region3
// in the file is not looked at. A new kind needs a row placed after the kinds it refers to and
// before those that refer to it.
Status read_elements(Psd& psd, platform::IniProfile const& file, PsdConfigurationVersion const* version) {
    // Each kind comes after those that it can name.
    ElementKind const kinds[] = {
        {"NumberOfRegions", "Region", psd.regions.capacity(), kPsdTooManyRegions, read_region},
        {"NumberOfSpots", "Spot", psd.spots.capacity(), kPsdTooManySpots, read_spot},
        {"NumberOfFamilies", "Family", psd.families.capacity(), kPsdTooManyFamilies, read_family},
        {"NumberOfStations", "Station", psd.stations.capacity(), kPsdTooManyStations, read_station},
        {"NumberOfBays", "Bay", psd.bays.capacity(), kPsdTooManyBays, read_bay},
        {"NumberOfCubicles", "Cubicle", psd.cubicles.capacity(), kPsdTooManyCubicles, read_cubicle},
        {"NumberOfLines", "Line", psd.lines.capacity(), kPsdTooManyLines, read_line},
        {"NumberOfNetworks", "Network", psd.networks.capacity(), kPsdTooManyNetworks, read_network},
        {"NumberOfFeeders", "Feeder", psd.feeders.capacity(), kPsdTooManyFeeders, read_feeder},
        {"NumberOfLineSections", "LineSection", psd.line_sections.capacity(), kPsdTooManyLineSections,
         read_line_section},
        {"NumberOfLineSectionCouplings", "LineSectionCoupling", psd.section_couplings.capacity(),
         kPsdTooManySectionCouplings, read_coupling},
        {"NumberOfDevices", "Device", psd.devices.capacity(), kPsdTooManyDevices, read_device},
        {"NumberOfAnalogChannels", "AnalogChannel", psd.analog_channels.capacity(), kPsdTooManyAnalogChannels,
         read_analog_channel},
        {"NumberOfRelationships", "Relationship", psd.relationships.capacity(), kPsdTooManyRelationships,
         read_relationship},
    };
    for (auto const& kind : kinds) {
        // Without the key the count is 0. A count of 0 or less reads nothing, since the numbers
        // start at 1.
        int count = file.get_int("General", kind.count_key, 0);
        // A surplus does not end the import. With a capacity of 100 and a count of 120, the
        // message is posted once and sections 1 to 100 are read.
        if (auto const capacity = static_cast<int>(kind.capacity); count > capacity) {
            msg_number_printf(kind.too_many, MsgLevel::kError, "Only %d out of %d elements will be read from file %s",
                              capacity, count, file.path().c_str());
            count = capacity;
        }
        for (int number = 1; number <= count; ++number) {
            Element const element{psd, file, version, kind.section_prefix + std::to_string(number), number, count};
            if (Status const status = kind.read(element); status != kOk) return status;
        }
    }
    return kOk;
}

}  // namespace

Status PsdLoadPeltaIni(Psd& psd, std::string const& path) {
    msg_number_printf(kPeltaImporting, MsgLevel::kStatement, "File name: '%s'", path.c_str());
    RepeatedCauses const repeated;
    // Read once, once the program that writes it has let its lock go: its keys and its text come from one reading.
    std::string const on_disk = platform::named_path_on_disk(path);
    if (on_disk.empty()) return post_unreadable(kPsdCannotOpenImport, "PELTA INI", path);
    platform::IniProfile const file = read_shared_profile(on_disk);
    // Asked before was_read(), so that a file which is still busy is posted with its own error.
    // Both refusals carry the same status.
    if (file.busy()) return post_not_read(kPsdCannotOpenImport, "PELTA INI", path, file.error());
    if (!file.was_read()) return post_unreadable(kPsdCannotOpenImport, "PELTA INI", path);
    // Its outcome is not checked, so the import goes on with the text that was read.
    post_if_cut_short(platform::TextReader{file.text()}, path);
    std::string const format = cut(file.get_string("General", "Version"), kPsdPathLength);
    // Compared as text, so "2.00" is refused although it is the same number. The check comes
    // before begin_import, so a file of another version leaves the description untouched.
    if (format != "2.0" && format != "1.10") {
        msg_number_printf(kPeltaWrongVersion, MsgLevel::kError,
                          "'2.0' expected in file %s [General] Version, '%s' found", path.c_str(), format.c_str());
        return kPeltaWrongVersion;
    }

    // Null until begin_import has run. Each Element carries it on for the bookkeeping of the
    // stations, bays, lines, networks and devices.
    PsdConfigurationVersion const* version = nullptr;
    std::string const label = cut(file.get_string("Version", "Label"), kPsdNameLength);
    if (Status const status = begin_import(psd, {"PELTA", label, "ALL", path, '\''}, version); status != kOk) {
        return status;
    }
    return read_elements(psd, file, version);
}

}  // namespace qxeva
