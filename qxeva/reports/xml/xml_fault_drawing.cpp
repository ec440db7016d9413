/*
 * Draws the feeder of a fault as an IMAGE of lines and symbols. xml_fault_drawing decides whether
 * there is anything to draw, then begin_image writes the extents, draw_branches the lines with a
 * fault symbol on each branch that has a drawn solution, and draw_nodes the stations and nodes.
 * Nodes without a position are left out throughout, and so are the branches that touch them. The
 * lookup tables hold pointers into the feeder's own vectors, which therefore must not change while
 * the image is written.
 */
#include <algorithm>
#include <unordered_map>

#include "frame/markup.hpp"
#include "frame/translation.hpp"
#include "reports/display.hpp"
#include "reports/xml/xml_blocks.hpp"

namespace qxeva {
namespace {

template <class Record>
using ById = std::unordered_map<std::uint32_t, Record const*>;

/// The ten best solutions, and those after them down to the first unlikely one.
ById<DynamicBranch> solutions_to_draw(std::vector<DynamicBranch> const& solutions) {
    // The order of the list is taken as it is, so it has to come sorted by weight. The test
    // follows the insertion, so the first unlikely solution is still drawn: with 0.5, 0.1 and 0.3
    // in places 11 to 13, places 11 and 12 are drawn and 13 is not.
    constexpr std::size_t kAlwaysDrawn = 10;
    constexpr double kLeastWeight = 0.2;
    ById<DynamicBranch> drawn;
    for (std::size_t i = 0; i < solutions.size(); ++i) {
        drawn.emplace(solutions[i].id, &solutions[i]);
        if (i >= kAlwaysDrawn && solutions[i].weight < kLeastWeight) break;
    }
    return drawn;
}

void begin_image(TextWriter& out, FaultRecord const& fault, std::vector<DynamicNode> const& nodes) {
    // The limits start the wrong way round so that the first located node replaces all four. This
    // holds for coordinates within plus or minus 1e6.
    constexpr float kFarAway = 1e6F;
    float x_min = kFarAway;
    float x_max = -kFarAway;
    float y_min = kFarAway;
    float y_max = -kFarAway;
    for (auto const& node : nodes) {
        if (!node.located) continue;
        x_min = std::min(x_min, node.x);
        x_max = std::max(x_max, node.x);
        y_min = std::min(y_min, node.y);
        y_max = std::max(y_max, node.y);
    }
    html_fprintf(out,
                 "<IMAGE Title=\"%s - %s\" Tooltip=\"\" Background=\"FFFFFF\" "
                 "Xmin=\"%g\" Xmax=\"%g\" Ymin=\"%g\" Ymax=\"%g\" >\n<OBJECTS>\n",
                 transl_text("Fault position on the line"), fault_type_name(fault.fault_type), x_min, x_max, y_min,
                 y_max);
}

char const* pen_of(DynamicBranch const& branch) {
    // The technology counts for line sections only; a branch of another kind falls through to the
    // continuous pen.
    switch (branch.kind == PsdBranchKind::kLineSection ? branch.technology : PsdLineTechnology::kUndefined) {
        case PsdLineTechnology::kThreePhaseCable:
        case PsdLineTechnology::kSinglePhaseCable: return "dashed";
        case PsdLineTechnology::kTwistedCable: return "dotted";
        default: return "continuous";
    }
}

char const* colour_of(DynamicBranch const* solution) {
    SectionFlags const flags = solution != nullptr ? solution->flags : SectionFlags::kNone;
    // Faulted is tested first, so a section that is both faulted and selected gets the faulted
    // colour. A branch without a solution has no flags and is black.
    if (has_any(flags, SectionFlags::kFaulted)) return "FF0000";
    return has_any(flags, SectionFlags::kSelected) ? "5D005D" : "000000";
}

std::string tooltip_of(DynamicBranch const* solution) {
    if (solution == nullptr) return "";
    return transl_sprintf("{|Fault|}, I=%5.3f kA, %5.3f km", rms_of(solution->fault_current) * kPerKilo,
                          solution->root_distance);
}

void draw_fault(TextWriter& out, DynamicBranch const& solution, DynamicNode const& upstream,
                DynamicNode const& downstream) {
    constexpr float kNoLength = 1e-6F;
    bool const is_beyond = has_any(solution.flags, SectionFlags::kFaultBeyondEnd);
    // Guards the division for sections of almost no length, whose symbol sits at the upstream
    // node. Otherwise 1 km into a section of 4 km gives 0.25, and with x = 10 upstream and x = 30
    // downstream the symbol is at 0.25 x 30 + 0.75 x 10 = 15.
    double share = solution.length < kNoLength ? 0 : std::clamp(solution.fault_distance / solution.length, 0.0, 1.0);
    // A fault beyond the end is placed on the downstream node whatever its distance, and has its
    // own symbol type.
    if (is_beyond) share = 1;
    html_fprintf(
        out, "<SYMBOL Type=\"%s\" HAlign=\"center\" VAlign=\"bottom\" Label=\"\" Tooltip=\"%s\" X=\"%g\" Y=\"%g\"/>\n",
        is_beyond ? "FaultFurther" : "Fault", tooltip_of(&solution), share * downstream.x + (1 - share) * upstream.x,
        share * downstream.y + (1 - share) * upstream.y);
}

void draw_branches(TextWriter& out, DynamicFeederDescription const& feeder) {
    ById<DynamicNode> nodes;
    for (auto const& node : feeder.nodes) {
        if (node.located) nodes.emplace(node.id, &node);
    }
    auto const solutions = solutions_to_draw(feeder.solutions);

    for (auto const& branch : feeder.branches) {
        // Checked before the lookups below, since operator[] would insert a null pointer for an
        // unknown node.
        if (!nodes.contains(branch.start_node) || !nodes.contains(branch.end_node)) continue;
        // Both pointers lead into the same vector, so comparing them compares positions in the
        // list. Copies of the nodes would lose that order, and the branch's own start and end need
        // not follow it.
        auto const* node1 = nodes[branch.start_node];
        auto const* node2 = nodes[branch.end_node];
        auto const* solution = solutions.contains(branch.id) ? solutions.at(branch.id) : nullptr;
        html_fprintf(
            out,
            "<LINE BranchID=\"%d\" Color=\"%s\" PenType=\"%s\" PenWidth=\"1\" Tooltip=\"%s\" X1=\"%g\" Y1=\"%g\" "
            "X2=\"%g\" Y2=\"%g\"/>\n",
            branch.id, colour_of(solution), pen_of(branch), tooltip_of(solution), node1->x, node1->y, node2->x,
            node2->y);
        // The nodes are listed as a walk from the feeder's head meets them, so the earlier one is upstream.
        if (solution != nullptr) draw_fault(out, *solution, *std::min(node1, node2), *std::max(node1, node2));
    }
}

void draw_nodes(TextWriter& out, std::vector<DynamicNode> const& nodes) {
    for (auto const& node : nodes) {
        if (!node.located) continue;
        html_fprintf(out,
                     "<SYMBOL NodeID=\"%d\" Type=\"%s\" HAlign=\"center\" VAlign=\"bottom\" Label=\"%s\" Tooltip=\"\" "
                     "X=\"%g\" Y=\"%g\"/>\n",
                     node.id, &node == &nodes.front() ? "Station" : "Node", node.label, node.x, node.y);
    }
}

}  // namespace

void xml_fault_drawing(TextWriter& out, FaultRecord const& fault) {
    // A location that is not reported is not drawn either.
    if (!has_location_to_report(fault) || fault.feeder == nullptr || fault.first_state != fault.last_state) return;
    DynamicFeederDescription const& feeder = fault.feeder->states.at(fault.first_state).dynamic_feeder;
    if (feeder.solutions.empty()) return;
    begin_image(out, fault, feeder.nodes);
    draw_branches(out, feeder);
    draw_nodes(out, feeder.nodes);
    out.write("</OBJECTS>\n</IMAGE>\n");
}

}  // namespace qxeva
