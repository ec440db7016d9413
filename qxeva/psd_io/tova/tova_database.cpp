/*
 * Reads a text file of CREER records into the tables of a TovaDatabase. tova_load_description
 * opens the file and runs a Reader over it: a CREER line opens a record, and the lines behind it
 * that begin with a tab are its attributes. Each attribute must pass the key list of its record
 * type before the apply_attribute overload for that type stores it. Sections and loads take the
 * name of the last segment or node and a running number, which their own attributes may replace.
 */
#include "psd_io/tova/tova_database.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <span>

#include "frame/flag_set.hpp"
#include "frame/messages.hpp"
#include "frame/repeated_causes.hpp"
#include "frame/strings.hpp"
#include "platform/text_file.hpp"
#include "psd/records.hpp"
#include "psd_io/import_values.hpp"
#include "psd_io/status_codes.hpp"
#include "psd_io/tova/status_codes.hpp"

namespace qxeva {
namespace {

constexpr float kProducerCosPhi = 0.928F;
constexpr float kVaPerKva = 1000;

// These lists hold the words that change a field. Any other word leaves the field at its default.
constexpr Keyword<TovaStationType> kStationTypes[] = {{"REPARTITION", TovaStationType::kConnection}};
constexpr Keyword<TovaNodeType> kNodeTypes[] = {{"SOURCE", TovaNodeType::kSupply}, {"DEPART", TovaNodeType::kFeeder}};
constexpr Keyword<TovaSwitchKind> kSwitchKinds[] = {
    {"DISJONCTEUR", TovaSwitchKind::kCircuitBreaker},
    {"DRR", TovaSwitchKind::kDrr},
    {"INTERRUPTEUR", TovaSwitchKind::kLoadSwitch},
    {"INTERRUPTEUR+AUTO", TovaSwitchKind::kAutomatedLoadSwitch},
    {"PERMUTATION AUTO", TovaSwitchKind::kAutomaticChangeover},
};
constexpr Keyword<TovaNature> kNatures[] = {
    {"SOUTERRAIN", TovaNature::kBuried},
    {"TORSADE", TovaNature::kTwisted},
    {"DEPART", TovaNature::kFeeder},
    {"ARRIVEE", TovaNature::kSupply},
};
constexpr Keyword<TovaLoadType> kLoadTypes[] = {
    {"AUTOPRODUCTEUR", TovaLoadType::kProducer},
    {"SELF", TovaLoadType::kInductor},
    {"CONDENSATEUR", TovaLoadType::kCapacitor},
};
constexpr Keyword<TovaPriority> kPriorities[] = {
    {"1A", TovaPriority::kHumanLives},
    {"1B", TovaPriority::kEquipment},
    {"LS", TovaPriority::kSensitive},
};

/// These keys are known by their beginning, since files append units to them: "LON(m)".
constexpr Keyword<float TovaSection::*> kSectionNumbers[] = {
    {"SEC", &TovaSection::cross_section},
    {"INT", &TovaSection::current_rating},
    {"RES", &TovaSection::r},
    {"REA", &TovaSection::x},
    {"CAP", &TovaSection::c0},
    {"CSS", &TovaSection::css_factor},
    {"TXD", &TovaSection::txd_rate},
};

/// A key that a record knows, whole or, for a prefix, by its beginning.
struct KnownKey {
    std::string_view word;
    bool prefix = false;

    // As a prefix, "LON" matches "LON" and "LON(m)"; as a whole word, "TYP" does not match "TYPE".
    [[nodiscard]] bool matches(std::string_view key) const { return prefix ? key.starts_with(word) : key == word; }
};

// These lists are a gate: read_attributes does not pass on a key that is missing here. A new key
// needs an entry in its list as well as a line in apply_attribute.
constexpr KnownKey kStationKeys[] = {{"TYP"}, {"LIB"}, {"COX"}, {"COY"}};
constexpr KnownKey kNodeKeys[] = {{"TYP"}, {"POS"}, {"LIB"}, {"COX"}, {"COY"}, {"SYM"}};
constexpr KnownKey kSegmentKeys[] = {{"N-1"}, {"N-2"}, {"LIB"}, {"COX[", true}, {"COY[", true}, {"OC1"}, {"OC2"},
                                     {"ET1"}, {"ET2"}, {"MA1"}, {"MA2"},        {"EI1"},        {"EI2"}};
constexpr KnownKey kSectionKeys[] = {{"SEG"},       {"NUM"},       {"LON", true}, {"NAT"},       {"MET"},
                                     {"SEC", true}, {"INT", true}, {"RES", true}, {"REA", true}, {"CAP", true},
                                     {"CSS", true}, {"TXD", true}, {"ANC", true}, {"TEC"}};
constexpr KnownKey kLoadKeys[] = {{"NOE"},       {"NUM"}, {"LIB"},       {"TYP"},       {"PUI", true},
                                  {"COS", true}, {"CLI"}, {"NBT", true}, {"FOI", true}, {"PRI"}};

// The argument only selects the overload, so that the template read_attributes gets the list for
// its type of record; its value is not used.
constexpr std::span<KnownKey const> known_keys(TovaStation const&) { return kStationKeys; }
constexpr std::span<KnownKey const> known_keys(TovaNode const&) { return kNodeKeys; }
constexpr std::span<KnownKey const> known_keys(TovaSegment const&) { return kSegmentKeys; }
constexpr std::span<KnownKey const> known_keys(TovaSection const&) { return kSectionKeys; }
constexpr std::span<KnownKey const> known_keys(TovaLoad const&) { return kLoadKeys; }

bool is_known(std::span<KnownKey const> keys, std::string_view key) {
    return std::ranges::any_of(keys, [key](KnownKey const& known) { return known.matches(key); });
}

/// One attribute line. A value that is no number its field can hold is posted and leaves the field as it is.
struct Attribute {
    std::string_view key;
    std::string_view value;
    FilePlace place;

    [[nodiscard]] std::string name() const { return fitted_text(value, kPsdNameLength, place, key); }
    [[nodiscard]] std::string label() const {
        // Blanks at the end are cut off. When there is nothing but blanks, find_last_not_of gives
        // npos, and npos + 1 wraps to 0, so the label is empty.
        return fitted_text(value.substr(0, value.find_last_not_of(' ') + 1), kPsdLabelLength, place, key);
    }
    void store(float& field) const {
        if (auto const number = read_float(value, place, key)) field = *number;
    }
    void store(int& field) const {
        if (auto const number = read_int(value, place, key)) field = *number;
    }

    /// The file counts from 1.
    void store_position(int& field) const {
        // The 1 of the file becomes 0 and 3 becomes 2. Zero and negative numbers all become -1,
        // and raising them to 0 first keeps the subtraction from overflowing.
        if (auto const number = read_int(value, place, key)) field = std::max(*number, 0) - 1;
    }

    template <class Value, std::size_t N>
    bool store(Value& field, Keyword<Value> const (&words)[N]) const {
        // The whole value must match, letter case included. The result tells the caller whether
        // the field was set, which the type of a load needs.
        auto const* const found = std::ranges::find(words, value, &Keyword<Value>::word);
        if (found != std::end(words)) field = found->value;
        return found != std::end(words);
    }
};

template <class Place>
void apply_to_place(Place& place, Attribute const& attribute) {
    if (attribute.key == "LIB") place.label = attribute.label();
    if (attribute.key == "COX") attribute.store(place.position.x);
    if (attribute.key == "COY") attribute.store(place.position.y);
}

void apply_attribute(TovaStation& station, Attribute const& attribute) {
    apply_to_place(station, attribute);
    if (attribute.key == "TYP") attribute.store(station.type, kStationTypes);
}

void apply_attribute(TovaNode& node, Attribute const& attribute) {
    apply_to_place(node, attribute);
    if (attribute.key == "TYP") attribute.store(node.type, kNodeTypes);
    if (attribute.key == "POS") node.station_name = attribute.name();
    if (attribute.key == "SYM") node.symbol = attribute.name();
}

void apply_to_switch(TovaSwitch& target, Attribute const& attribute) {
    // Takes off the 1 or 2 that the caller has tested for, so the key has at least one character
    // and the size does not wrap. "OC2" becomes "OC", applied to the second switch.
    auto const key = attribute.key.substr(0, attribute.key.size() - 1);
    if (key == "OC") attribute.store(target.kind, kSwitchKinds);
    // Only the word that departs from the default is looked for; another value leaves the switch
    // as it is. The next two tests work the same way.
    if (key == "ET" && attribute.value == "OUVERT") target.open = true;
    if (key == "MA" && attribute.value == "TELECOMMANDE") target.remote_controlled = true;
    if (key == "EI" && attribute.value == "OUI") target.ei = true;
}

void apply_attribute(TovaSegment& segment, Attribute const& attribute) {
    auto const key = attribute.key;
    if (key == "N-1") segment.node1_name = attribute.name();
    if (key == "N-2") segment.node2_name = attribute.name();
    if (key == "LIB") segment.label = attribute.label();
    // "N-1" comes through here as well as through its own line above, but its rest "N-" means
    // nothing to a switch.
    if (key.ends_with('1')) apply_to_switch(segment.switch1, attribute);
    if (key.ends_with('2')) apply_to_switch(segment.switch2, attribute);
    if (key.starts_with("COX[") || key.starts_with("COY[")) {
        // The number stands behind the four characters of "COX[" or "COY[". One that cannot be
        // read becomes 0, which the range test turns away together with points beyond the array.
        int const number = scan_int(key.substr(4)).value_or(0);
        if (number < 1 || number > std::ssize(segment.drawing_points)) return;
        // The file counts from 1, so "COX[3]" sets x of drawing_points[2]. The two coordinates
        // come on lines of their own, and each fills its half of the point.
        TovaPoint& point = segment.drawing_points[number - 1];
        attribute.store(key.starts_with("COX") ? point.x : point.y);
    }
}

void apply_attribute(TovaSection& section, Attribute const& attribute) {
    auto const key = attribute.key;
    // Replaces the name of the last segment, which read_record gave the section beforehand.
    if (key == "SEG") section.segment_name = attribute.name();
    if (key == "NUM") attribute.store_position(section.number);
    if (key == "NAT") attribute.store(section.nature, kNatures);
    if (key == "MET") section.metal = attribute.name();
    if (key == "TEC") section.technique = attribute.name();
    if (key.starts_with("ANC")) attribute.store(section.year);
    // Whether a length can be used is for the description's check to say.
    if (key.starts_with("LON")) section.length = scan_float(attribute.value).value_or(section.length);
    // The pointer to member picks the field, so another number of this kind needs only a row in
    // the table and its key in kSectionKeys.
    for (auto const& [prefix, field] : kSectionNumbers) {
        if (key.starts_with(prefix)) attribute.store(section.*field);
    }
}

void apply_attribute(TovaLoad& load, Attribute const& attribute) {
    auto const key = attribute.key;
    if (key == "NOE") load.node_name = attribute.name();
    if (key == "NUM") attribute.store_position(load.number);
    if (key == "LIB") load.label = attribute.label();
    if (key == "PRI") attribute.store(load.priority, kPriorities);
    if (key == "CLI" && attribute.value == "MT") load.customer_class = 0;
    if (key == "TYP" && attribute.store(load.type, kLoadTypes)) {
        // Attributes apply in the order of the file, so this value holds until a COS line behind
        // the type replaces it. Inductors and capacitors get 0, as purely reactive loads. An
        // unlisted type leaves cos_phi alone.
        load.cos_phi = load.type == TovaLoadType::kProducer ? kProducerCosPhi : 0;
    }
    if (key.starts_with("COS")) attribute.store(load.cos_phi);
    if (key.starts_with("NBT")) attribute.store(load.nb_lv_customers);
    if (key.starts_with("FOI")) attribute.store(load.foi_factor);
    if (key.starts_with("PUI")) {
        auto const kva = scan_float(attribute.value);
        // Tests the product and not only the number: 1e36 is a finite float, but 1000 times as
        // much exceeds the largest float, about 3.4e38, and would be stored as infinity. A value
        // of 250 gives 250000.
        if (kva && std::isfinite(*kva * kVaPerKva)) {
            load.power = *kva * kVaPerKva;
        } else {
            // The power keeps its earlier value.
            post_value_not_read(attribute.place, key, attribute.value);
        }
    }
}

void trace_record(TovaStation const& station) {
    // Indexed by the value of the enumerator, so the names must stand in the order of the enum,
    // and a new enumerator needs its name here. The same goes for the arrays in the other
    // overloads.
    constexpr std::array kTypes{"Supply station", "Connection station"};
    QX_TRACE(2, "Tova STATION \"%s\": Label=\"%s\", Type=%s, x=%g, y=%g\n", station.name.c_str(), station.label.c_str(),
             kTypes[to_underlying(station.type)], station.position.x, station.position.y);
}

void trace_record(TovaNode const& node) {
    constexpr std::array kTypes{"Supply", "Feeder", "Simple"};
    QX_TRACE(4, "Tova NODE \"%s\": Label=\"%s\", Type=%s, Symbol=%s, Station=\"%s\", x=%g, y=%g\n", node.name.c_str(),
             node.label.c_str(), kTypes[to_underlying(node.type)], node.symbol.c_str(), node.station_name.c_str(),
             node.position.x, node.position.y);
}

void trace_record(TovaSegment const& segment) {
    constexpr std::array kKinds{"None",      "Circuit breaker", "DRR", "Load switch", "Load switch with automation",
                                "Perm. auto"};
    QX_TRACE(4, "Tova SEGMENT \"%s\": Label=\"%s\", Node1=\"%s\", Node2=\"%s\", Switch1=%s, Switch2=%s\n",
             segment.name.c_str(), segment.label.c_str(), segment.node1_name.c_str(), segment.node2_name.c_str(),
             kKinds[to_underlying(segment.switch1.kind)], kKinds[to_underlying(segment.switch2.kind)]);
}

void trace_record(TovaSection const& section) {
    constexpr std::array kTypes{"Overhead", "Buried", "Twisted", "Feeder", "Supply"};
    // The line is traced in pieces, and only the last one ends it; the cross section in the middle
    // is left out when there is none to show.
    QX_TRACE(4, "Tova SECTION: #%d in segment \"%s\", Type=%s, Length=%g", section.number, section.segment_name.c_str(),
             kTypes[to_underlying(section.nature)], section.length);
    if (section.metal != "DI" && section.cross_section > 0) {
        QX_TRACE(4, ", %g mm2 of %s", section.cross_section, section.metal.c_str());
    }
    QX_TRACE(4, ", r=%g, x=%g, c0=%g, I=%g, Year=%d, Techno=%s\n", section.r, section.x, section.c0,
             section.current_rating, section.year, section.technique.c_str());
}

void trace_record(TovaLoad const& load) {
    constexpr std::array kTypes{"Consumer", "Producer", "Inductor", "Capacitor"};
    constexpr std::array kPriorityNames{"Impact on human lives", "Impact on equipment", "Sensitive load",
                                        "Shedding allowed"};
    QX_TRACE(4, "Tova LOAD: Node=\"%s\", Type=%s", load.node_name.c_str(), kTypes[to_underlying(load.type)]);
    if (load.type == TovaLoadType::kConsumer) {
        if (load.customer_class == 0 && load.nb_lv_customers > 0) {
            QX_TRACE(4, ", supplies %d LV customers", load.nb_lv_customers);
        } else {
            QX_TRACE(4, ", %s", load.customer_class == 0 ? "LV" : "MV");
        }
        QX_TRACE(4, ", Priority=%s", kPriorityNames[to_underlying(load.priority)]);
    }
    QX_TRACE(4, ", Power=%g\n", load.power);
}

// The size is worked out from a fixed figure for each record, not measured: 100 nodes at 76 bytes
// are shown as 7.4 kbyte.
void trace_table(char const* what, std::size_t count, double bytes_per_record) {
    QX_TRACE(3, "  %zu %s read (%3.1f kbyte)\n", count, what, static_cast<double>(count) * bytes_per_record / 1024);
}

// Keeps one line in hand: line_ is the next line not yet dealt with, or none at the end of the
// file. A record ends only when a line that is not its own turns up, and that line stays in line_
// for read_all. The database, the file and the path are held by reference and must outlive the
// reader.
class Reader {
public:
    Reader(TovaDatabase& database, platform::TextReader& file, std::string const& path)
        : database_{database}, file_{file}, path_{path} {}

    void read_all() {
        advance();
        while (line_) {
            std::string_view rest = *line_;
            // Taken before advance(), which moves the file on to another line; messages about the
            // record need the line of its CREER.
            int const line = file_.line_number();
            advance();
            // Attribute lines arrive here when nobody has read them, behind a record of an unknown
            // type or one that was left out. The test for the tab passes over them.
            if (!rest.starts_with('\t') && take_word(rest, " \t") == "CREER") read_record(rest, line);
        }
        post_if_cut_short(file_, path_);
    }

private:
    /// Moves on to the next line that is no comment. Lines are read whole, so that no piece of one is taken for a
    /// line of its own and ends a record.
    void advance() {
        while ((line_ = file_.next_line())) {
            QX_TRACE(4, "...%s\n", std::string{*line_}.c_str());
            // A comment between two attributes is skipped here, so it does not end the record.
            if (!line_->starts_with(';')) return;
        }
    }

    /// False when the name, cut to its field, is that of a record with another name: both would be one.
    static bool takes_name(CutNames& names, std::string const& name, std::string_view written, FilePlace place) {
        auto const earlier_line = names.clash(name, written, static_cast<std::uint32_t>(place.line));
        if (!earlier_line) return true;
        msg_number_printf(kPsdTextNotRead, MsgLevel::kWarning,
                          "%s: the name, as its field of %zu characters takes it, is that of the record of line %u, so "
                          "this record is left out",
                          place.text().c_str(), kPsdNameLength, *earlier_line);
        return false;
    }

    void read_record(std::string_view rest, int line) {
        FilePlace const place{path_, line};
        auto const type = take_word(rest, " \t=");
        // Only a tab ends the name, so it may contain blanks.
        std::string_view const written = take_word(rest, "\t");
        std::string const name = fitted_text(written, kPsdNameLength, place, "The name");
        if (type == "POSTE") {
            if (takes_name(station_names_, name, written, place)) {
                read_attributes(database_.stations, TovaStation{.name = name});
            }
        } else if (type == "NOEUD") {
            bool const taken = takes_name(node_names_, name, written, place);
            // Set even when the node is left out, or its loads would be added to the node before
            // it. The new owner starts its count at 0 again.
            node_ = {taken ? name : no_owner()};
            if (taken) read_attributes(database_.nodes, TovaNode{.name = name});
        } else if (type == "SEGMENT") {
            bool const taken = takes_name(segment_names_, name, written, place);
            // As with nodes, the sections of a segment that is left out must not fall to the
            // segment before it.
            segment_ = {taken ? name : no_owner()};
            if (taken) read_attributes(database_.segments, TovaSegment{.name = name});
        } else if (type == "TRONCON") {
            // The sections of a segment get 0, 1, 2 and so on, counted from 0 as store_position
            // does. The count goes on even when a NUM line then gives the section another number.
            read_attributes(database_.sections, TovaSection{.segment_name = segment_.name, .number = segment_.count++});
        } else if (type == "CHARGE") {
            read_attributes(database_.loads, TovaLoad{.node_name = node_.name, .number = node_.count++});
        }
    }

    template <class Record>
    void read_attributes(std::vector<Record>& table, Record record) {
        // Stops at the first line without a tab and leaves it in line_. A record without
        // attributes is stored all the same, with its defaults.
        for (; line_ && line_->starts_with('\t'); advance()) {
            std::string_view rest = *line_;
            // Both words are taken from `rest`, the key first. Braces guarantee this order from
            // left to right; the arguments of a function call in parentheses would not.
            Attribute const attribute{take_word(rest, "\t="), take_word(rest, "\t="), {path_, file_.line_number()}};
            // An empty value leaves the default of the field.
            if (attribute.value.empty()) continue;
            if (is_known(known_keys(record), attribute.key)) {
                apply_attribute(record, attribute);
            } else if (std::string const spelled = to_upper(attribute.key); is_known(known_keys(record), spelled)) {
                // A key that would be known in capitals is reported but not applied. One that is
                // unknown even then is passed over without a message.
                post_key_not_read(attribute.place, attribute.key, spelled);
            }
        }
        // Has to come before the move, which leaves the record without its texts.
        trace_record(record);
        table.push_back(std::move(record));
    }

    /// The owner of the sections or loads of a node or segment that was left out: longer than any name.
    static std::string no_owner() { return std::string(kPsdNameLength + 1, '?'); }

    /// The last segment or node, to which a section or load belongs unless it names another.
    struct Owner {
        std::string name;
        int count = 0;
    };

    TovaDatabase& database_;
    platform::TextReader& file_;
    std::string const& path_;
    std::optional<std::string_view> line_;
    Owner segment_;
    Owner node_;
    // Each type has its own set, so a station and a node may bear the same name.
    CutNames station_names_;
    CutNames node_names_;
    CutNames segment_names_;
};

}  // namespace

// Adds to what the database already holds, since nothing is cleared first. When memory runs out,
// the records read until then stay in the tables.
Status tova_load_description(TovaDatabase& database, std::string const& path) {
    try {
        auto file = platform::TextReader::open_named(path);
        if (!file) return kTovaCannotOpen;
        // Has a name so that it lives until the block ends, while the reader runs; an unnamed
        // temporary would be gone before the first line is read.
        RepeatedCauses const repeated;
        Reader{database, *file, path}.read_all();
    } catch (std::bad_alloc const&) {
        return kTovaNoMemoryForRecord;
    }
    trace_table("stations", database.stations.size(), 48);
    trace_table("nodes", database.nodes.size(), 76);
    trace_table("segments", database.segments.size(), 218);
    trace_table("sections", database.sections.size(), 65);
    trace_table("loads", database.loads.size(), 68);
    return kOk;
}

// Assigning a new database resets every table at once, and a field added later is covered too.
void tova_free(TovaDatabase& database) { database = {}; }

}  // namespace qxeva
