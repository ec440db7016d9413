/*
 * Turns the flat records of a topology database into the nodes, sections and loads of one feeder.
 * TovaIndex first groups the records by name and keeps pointers into the database.
 * tova_extract_high_level then runs a Walk, which stores a node with its loads and follows the
 * node's segments one by one, storing their switches, line sections and inner nodes before it goes
 * on to the node at the other end. The derived names tie the parts of a segment together, and the
 * name of its first section also tells the walk that it has met the segment before. A status other
 * than kOk ends the walk at once.
 */
#include "psd_io/tova/tova_walk.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_set>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "psd/records.hpp"
#include "psd_io/tova/status_codes.hpp"

namespace qxeva {
namespace {

using Sections = std::vector<TovaSection const*>;

constexpr double kKilometresPerMetre = 0.001;
/// A reactance up to this (Ohm/km) counts as not given, and the typical one of an overhead line is taken.
constexpr double kLeastReactance = 0.01;
constexpr float kTypicalReactance = 0.35F;
/// c = omega / x / v², in nF/km: the capacitance that gives waves 297,000 km/s at 50 Hz.
constexpr double kOmega50Hz = 314.159;
// This is 1 / 297,000², or 1.13367e-11, times 1e9 to get from F to nF. With the typical reactance,
// 314.159 / 0.35 * 0.0113367 gives about 10.2 nF/km.
constexpr double kInverseSquaredWaveSpeed = 0.0113367;
constexpr double kOverheadR0ToR1 = 2.5;
constexpr double kOverheadX0ToX1 = 3.5;
constexpr double kOverheadTransientFaultsPerKm = 97;
/// Only this many sections of a segment count when its inner nodes are placed in the drawing.
constexpr std::size_t kSectionsInDrawing = 50;

// Looks a name up without adding it. A miss yields one static empty value per map type, so the
// reference stays valid after the call. For the nodes that value is a null pointer, for the other
// maps an empty vector.
template <class Map>
typename Map::mapped_type const& find_or_empty(Map const& map, std::string_view name) {
    static typename Map::mapped_type const empty{};
    auto const found = map.find(name);
    return found == map.end() ? empty : found->second;
}

/// Keeps the first section of each number, in order, up to the first gap.
void keep_unbroken_run(Sections& sections) {
    // The stable sort leaves equal numbers in table order, so that the first record of a number
    // wins.
    std::ranges::stable_sort(sections, {}, &TovaSection::number);
    std::size_t kept = 0;
    for (auto const* section : sections) {
        // kept is both the number wanted next and the place to fill next. Of the numbers 0, 0, 1,
        // 3 the first 0 and the 1 stay; 3 never equals 2, so the run ends there. The place written
        // is never ahead of the one being read, which lets the vector be packed in place.
        if (section->number == static_cast<int>(kept)) sections[kept++] = section;
    }
    sections.resize(kept);
}

// Section names count from 1, so index 0 gives "/1". follow looks for that name to recognise a
// segment.
std::string section_name(TovaSegment const& segment, std::size_t index) {
    return tova_derived_name(segment.name, "/" + std::to_string(index + 1));
}

// Inner nodes count from 0, and section i lies between T(i) and T(i + 1). add_branches and
// add_inner_nodes both build their names here and must agree on the index.
std::string inner_node_name(TovaSegment const& segment, std::size_t index) {
    return tova_derived_name(segment.name, "/T" + std::to_string(index));
}

TovaHighLevelNodeKind kind_of(TovaNode const& node) {
    // The feeder type is tested first and so wins over is_busbar.
    if (node.type == TovaNodeType::kFeeder) return TovaHighLevelNodeKind::kFeeder;
    return node.is_busbar() ? TovaHighLevelNodeKind::kBusbar : TovaHighLevelNodeKind::kPlain;
}

TovaHighLevelLoad high_level_load(TovaLoad const& load) {
    // The sign of the power factor is dropped and its size held to 1, so the root below never gets
    // a negative argument. A power of 1000 at -0.8 gives p = 800 and q = 600.
    double const cos_phi = std::min(std::abs(load.cos_phi), 1.0F);
    return {.node_name = load.node_name,
            .number = load.number,
            .label = load.label,
            .type = load.type,
            .category = load.customer_class == 0 ? "INDUSTRIAL" : "RESIDENTIAL",
            .p = static_cast<float>(cos_phi * load.power),
            .q = static_cast<float>(std::sqrt(1 - cos_phi * cos_phi) * load.power)};
}

// open and closed are set as opposites here, while a line section leaves both false.
TovaHighLevelSection high_level_switch(TovaSwitch const& source, std::string name, std::string from, std::string to) {
    return {.name = std::move(name),
            .from_node = std::move(from),
            .to_node = std::move(to),
            .kind = source.kind == TovaSwitchKind::kCircuitBreaker ? TovaHighLevelSectionKind::kCircuitBreaker
                                                                   : TovaHighLevelSectionKind::kOtherSwitch,
            .open = source.open,
            .closed = !source.open,
            .remote_controlled = source.remote_controlled};
}

TovaHighLevelSection high_level_line(TovaSection const& source, std::string name, std::string from, std::string to) {
    TovaHighLevelSection line{.name = std::move(name), .from_node = std::move(from), .to_node = std::move(to)};
    // The record's length is in metres: 2500 becomes 2.5 km.
    line.length = static_cast<float>(source.length * kKilometresPerMetre);
    line.described_at = str_printf("segment %s, section %d", source.segment_name.c_str(), source.number + 1);
    line.r = source.r;
    // The replacement also keeps the division below away from zero. x must be settled before c and
    // x0 are derived from it.
    line.x = source.x > kLeastReactance ? source.x : kTypicalReactance;
    line.c = static_cast<float>(kOmega50Hz / line.x * kInverseSquaredWaveSpeed);
    line.c0 = source.c0;
    line.current_rating = source.current_rating;
    line.css_factor = source.css_factor;
    // Overhead lines get r0 and x0 by fixed ratios: r = 0.2 and x = 0.4 give 0.5 and 1.4. The
    // other natures take r and x over unchanged.
    if (source.nature == TovaNature::kOverhead) {
        line.kind = TovaHighLevelSectionKind::kOverhead;
        line.r0 = static_cast<float>(kOverheadR0ToR1 * line.r);
        line.x0 = static_cast<float>(kOverheadX0ToX1 * line.x);
        // This counts for the whole section, not per km: 2000 m give 97 * 2 = 194.
        line.lambda = static_cast<float>(kOverheadTransientFaultsPerKm * source.length * kKilometresPerMetre);
    } else {
        // Whatever is neither overhead nor buried becomes a twisted cable. follow has already
        // turned kFeeder and kSupply away.
        line.kind = source.nature == TovaNature::kBuried ? TovaHighLevelSectionKind::kBuriedCable
                                                         : TovaHighLevelSectionKind::kTwistedCable;
        line.r0 = line.r;
        line.x0 = line.x;
        line.txd_rate = source.txd_rate;
    }
    return line;
}

/// The point at which section `index` begins, on the straight line between the segment's ends.
TovaPoint start_of_section(Sections const& sections, std::size_t index, TovaPoint end1, TovaPoint end2) {
    double before = 0;
    double after = 0;
    // Each end is weighted with the length on the far side. With sections of 100 and 300 and index
    // 1, before is 100 and after 300, so the point lies a quarter of the way from end1 to end2.
    // From index 50 on, after stays 0 and the point falls on end2.
    for (std::size_t i = 0; i < std::min(sections.size(), kSectionsInDrawing); ++i) {
        (i < index ? before : after) += sections[i]->length;
    }
    constexpr double kNoLength = 1e-6;
    // Without any length there is nothing to divide by, and the result is a default point, not one
    // between the ends.
    if (before + after <= kNoLength) return {};
    return {static_cast<float>((after * end1.x + before * end2.x) / (after + before)),
            static_cast<float>((after * end1.y + before * end2.y) / (after + before))};
}

bool is_line(TovaSection const* section) {
    return section->nature != TovaNature::kFeeder && section->nature != TovaNature::kSupply;
}

/// A depth-first walk with a stack of its own, since a feeder can be as deep as it has nodes.
class Walk {
public:
    Walk(TovaIndex const& index, TovaHighLevelFeeder& feeder) : index_{index}, feeder_{feeder} {}

    Status run(TovaNode const& feeder_node) {
        visit(feeder_node, nullptr);
        while (!stack_.empty()) {
            // top refers into stack_, and follow may push onto it and move its elements. So
            // next_segment is advanced before the call and top is not touched after it; the next
            // round fetches it anew.
            Visit& top = stack_.back();
            if (top.next_segment == top.segments->size()) {
                stack_.pop_back();
                continue;
            }
            TovaSegment const& segment = *(*top.segments)[top.next_segment++];
            if (Status const status = follow(segment, *top.node, top.previous); status != kOk) return status;
        }
        return kOk;
    }

private:
    // One node on the path from the feeder to the current place, and where to go on among its
    // segments. The pointers lead into the database and the index, not into the stack, so they
    // survive when the stack grows.
    struct Visit {
        TovaNode const* node;
        TovaNode const* previous;
        std::vector<TovaSegment const*> const* segments;
        std::size_t next_segment = 0;
    };

    void visit(TovaNode const& node, TovaNode const* previous) {
        QX_TRACE(3, "  trc N \"%s\"\n", node.name.c_str());
        add_node({node.name, kind_of(node), node.label, node.station_name, node.position});
        for (auto const* load : index_.loads_at(node.name)) feeder_.loads.push_back(high_level_load(*load));
        stack_.push_back({&node, previous, &index_.segments_at(node.name)});
    }

    Status follow(TovaSegment const& segment, TovaNode const& from, TovaNode const* previous) {
        // A segment can be met from either end, but its parts are named and placed from node1 to
        // node2 whatever the direction of the walk.
        bool const forward = segment.node1_name == from.name;
        std::string const& other_name = forward ? segment.node2_name : segment.node1_name;
        if (previous != nullptr && other_name == previous->name) return kOk;
        if (section_names_.contains(section_name(segment, 0))) {
            QX_TRACE(3, "  trc N \"%s\" -- S \"%s\" has already been scanned; search is discontinued.\n",
                     from.name.c_str(), segment.name.c_str());
            return kOk;
        }
        TovaNode const* other = index_.node(other_name);
        // A segment towards an unknown node or a busbar is left out whole and without an error,
        // since nothing of it has been stored yet.
        if (other == nullptr || other->is_busbar()) return kOk;

        QX_TRACE(3, "  trc N \"%s\" -> S \"%s\" leading to N \"%s\"\n", from.name.c_str(), segment.name.c_str(),
                 other_name.c_str());
        Sections const& sections = index_.sections_of(segment.name);
        // Tested before anything of the segment is stored, so that the feeder holds whole segments
        // if the walk ends here. A segment without sections passes.
        if (!std::ranges::all_of(sections, is_line)) return kTovaUnsupportedNature;
        add_branches(segment, sections);
        add_inner_nodes(segment, sections, (forward ? from : *other).position, (forward ? *other : from).position);

        // The segment itself is stored by now in either case; this test only decides whether the
        // walk goes on from its far node.
        if (past_node_names_.contains(other_name)) {
            QX_TRACE(3, "  trc N \"%s\" -- S \"%s\" leads to a past node; search is discontinued.\n", from.name.c_str(),
                     segment.name.c_str());
        } else {
            visit(*other, &from);
        }
        return kOk;
    }

    /// Between its nodes a segment is: switch 1, T0, section 1, T1, ... section k, Tk, switch 2.
    /// Where a switch is missing, the segment's own node takes the place of T0 or Tk.
    void add_branches(TovaSegment const& segment, Sections const& sections) {
        // With two sections and both switches the branches are S1 from node1 to T0, "/1" from T0
        // to T1, "/2" from T1 to T2, and S2 from node2 to T2. With no switches, "/1" runs from
        // node1 to T1 and "/2" from T1 to node2.
        std::size_t const count = sections.size();
        if (segment.switch1.exists()) {
            add_section(high_level_switch(segment.switch1, tova_derived_name(segment.name, "/S1"), segment.node1_name,
                                          inner_node_name(segment, 0)));
        }
        if (segment.switch2.exists()) {
            add_section(high_level_switch(segment.switch2, tova_derived_name(segment.name, "/S2"), segment.node2_name,
                                          inner_node_name(segment, count)));
        }
        for (std::size_t i = 0; i < count; ++i) {
            bool const at_node1 = i == 0 && !segment.switch1.exists();
            bool const at_node2 = i + 1 == count && !segment.switch2.exists();
            add_section(high_level_line(*sections[i], section_name(segment, i),
                                        at_node1 ? segment.node1_name : inner_node_name(segment, i),
                                        at_node2 ? segment.node2_name : inner_node_name(segment, i + 1)));
        }
    }

    void add_inner_nodes(TovaSegment const& segment, Sections const& sections, TovaPoint end1, TovaPoint end2) {
        auto const add = [&](std::size_t index, TovaPoint position) {
            add_node({inner_node_name(segment, index), TovaHighLevelNodeKind::kPlain, {}, {}, position});
        };
        std::size_t const count = sections.size();
        // Without sections, T0 is also the node behind switch 2.
        if (segment.switch1.exists() || (count == 0 && segment.switch2.exists())) add(0, end1);
        for (std::size_t i = 1; i < count; ++i) add(i, start_of_section(sections, i, end1, end2));
        if (count > 0 && segment.switch2.exists()) add(count, end2);
    }

    void add_node(TovaHighLevelNode node) {
        if (!feeder_.nodes.empty()) past_node_names_.insert(feeder_.nodes.back().name);
        feeder_.nodes.push_back(std::move(node));
    }

    void add_section(TovaHighLevelSection section) {
        // The name has to be copied before the move, after which it can no longer be relied on.
        section_names_.insert(section.name);
        feeder_.sections.push_back(std::move(section));
    }

    TovaIndex const& index_;
    TovaHighLevelFeeder& feeder_;
    std::vector<Visit> stack_;
    std::unordered_set<std::string> past_node_names_;  ///< All nodes collected but the last.
    std::unordered_set<std::string> section_names_;
};

// The size per record is a nominal figure from the caller, not a measured one: 100 nodes of 65
// bytes are shown as 6.3 kbyte.
void trace_extracted(char const* what, std::size_t count, double bytes_per_record) {
    QX_TRACE(3, "  %zu high-level %s extracted (%3.1f kbyte)\n", count, what,
             static_cast<double>(count) * bytes_per_record / 1024);
}

}  // namespace

TovaIndex::TovaIndex(TovaDatabase const& database) {
    // emplace leaves an existing entry alone, so the first node of a name stays.
    for (auto const& node : database.nodes) nodes_.emplace(node.name, &node);
    for (auto const& segment : database.segments) {
        segments_[segment.node1_name].push_back(&segment);
        // A segment with the same node at both ends is listed there once.
        if (segment.node2_name != segment.node1_name) segments_[segment.node2_name].push_back(&segment);
    }
    for (auto const& load : database.loads) loads_[load.node_name].push_back(&load);
    for (auto const& section : database.sections) sections_[section.segment_name].push_back(&section);
    // Has to wait until the lists are complete, since it drops what follows a gap.
    for (auto& [name, sections] : sections_) keep_unbroken_run(sections);
}

TovaNode const* TovaIndex::node(std::string_view name) const { return find_or_empty(nodes_, name); }

std::vector<TovaSegment const*> const& TovaIndex::segments_at(std::string_view node_name) const {
    return find_or_empty(segments_, node_name);
}

std::vector<TovaLoad const*> const& TovaIndex::loads_at(std::string_view node_name) const {
    return find_or_empty(loads_, node_name);
}

std::vector<TovaSection const*> const& TovaIndex::sections_of(std::string_view segment_name) const {
    return find_or_empty(sections_, segment_name);
}

Status tova_extract_high_level(TovaIndex const& index, TovaNode const& feeder_node, TovaHighLevelFeeder& feeder) {
    try {
        if (Status const status = Walk{index, feeder}.run(feeder_node); status != kOk) return status;
    } catch (std::bad_alloc const&) {
        // This also drops whatever the feeder held before the call.
        feeder = {};  // It may end in the middle of a segment.
        return kTovaNoMemoryForFeeder;
    }
    trace_extracted("nodes", feeder.nodes.size(), 65);
    trace_extracted("sections", feeder.sections.size(), 106);
    trace_extracted("loads", feeder.loads.size(), 65);
    return kOk;
}

std::string tova_derived_name(std::string_view base, std::string_view suffix) {
    // The suffix must not be longer than kPsdNameLength, as the subtraction is unsigned. If the
    // limit were 8, "SEGMENT12" with "/T3" would keep 5 characters and give "SEGME/T3".
    return std::string{base.substr(0, kPsdNameLength - suffix.size())}.append(suffix);
}

}  // namespace qxeva
