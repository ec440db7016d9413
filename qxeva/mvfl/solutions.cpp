/*
 * Turns the branches marked by the search into a ranked list of solutions and writes a chosen one
 * to the feeder's result. The flags of a branch decide which formula gives its weight, and a
 * weight of zero drops it. `mvfl_select_solutions` has to run first, since
 * `mvfl_sections_as_likely_as_the_best` relies on the order of the list it leaves in the dynamic
 * feeder description. The threshold `kFarWeight` links the steps: it bounds the weight formulas,
 * splits the ranking into two groups and decides which solutions count as equally likely.
 */
#include <algorithm>
#include <tuple>
#include <vector>

#include "frame/fault_points.hpp"
#include "frame/messages.hpp"
#include "mvfl/fault_shape.hpp"
#include "mvfl/feeder_tree.hpp"
#include "mvfl/location_result.hpp"
#include "mvfl/mvfl.hpp"

namespace qxeva {
namespace {

/// Candidates above this weight are kept; the others are far from the feeder or from its model.
constexpr double kFarWeight = 0.2;

/// The weight falls from `kFarWeight` at the end of the section to 0 at the reach of the basic location.
double weigh_beyond_end(DynamicBranch const& section, float tolerance) {
    constexpr double kLeastReachKm = 0.5;
    constexpr double kFarthestKm = 3.0;

    QX_TRACE(3, " the fault may be after the section between node %u and %u \n", section.start_node, section.end_node);
    // The comparison is written so that a tolerance that is not a number also gives the least
    // reach of 0.5 km.
    double const reach = tolerance >= kLeastReachKm ? tolerance : kLeastReachKm;
    // The second limit matters only for a tolerance above 3 km: with 5 km, a fault 4 km past the
    // end is within reach and is still discarded.
    if (section.fault_distance > reach || section.fault_distance > kFarthestKm) {
        trace_printf(true, "fault too far away... section discarded \n");
        return 0.0;
    }
    // With a reach of 2 km, a fault 0.5 km past the end weighs 0.2 - 0.2 * 0.5 / 2 = 0.15. At
    // exactly the reach the weight is 0, which drops the section as well.
    double const weight = kFarWeight - kFarWeight * section.fault_distance / reach;
    QX_TRACE(3, "fault not so far away... section kept, weight = %f \n", weight);
    return weight;
}

void weigh_selected(DynamicBranch& branch) {
    constexpr double kSelectedWeight = 0.4;

    if (!is_line_section(branch)) {
        // Clearing the flag keeps `verdict_of` from reporting an element that is no line as the
        // place of the fault. Its weight is left as it was.
        branch.flags &= ~SectionFlags::kSelected;
        return;
    }
    QX_TRACE(3,
             "section (%u) %s was declared faulted by the sections selector and rejected by fault locator, but it is "
             "kept !\n",
             branch.id, branch.name.c_str());
    // Above `kFarWeight`, so the section ranks among the kept candidates.
    branch.weight = kSelectedWeight;
    // With a root distance of 12 km, a length of 3 km and a fault distance of 1 km, the result is
    // 10 km. The branch itself is changed, so weighing it again would shift the distance again.
    branch.root_distance += branch.fault_distance - branch.length;  // the search had gone on to the far end
}

/// The weight falls from 1 to `kFarWeight` with what the model leaves unexplained.
double weigh_located(DynamicBranch const& section, float nominal_voltage) {
    constexpr double kWorstScore = 100.0;

    QX_TRACE(3, " FAULTED SECTION between node %u and %u \n", section.start_node, section.end_node);
    double const score = nominal_voltage * section.fault_residual + section.healthy_phase_current;
    // The negated test also catches a score that is not a number. Such a section keeps the weight
    // `kFarWeight`: it stays in the list, but not among the candidates above the threshold.
    if (!(score <= kWorstScore)) return kFarWeight;
    // A score of 0 gives 1, and a score of 50 gives 1 - 0.8 * 50 / 100 = 0.6.
    double const weight = 1.0 - (1.0 - kFarWeight) * score / kWorstScore;
    QX_TRACE(3, "solution kept, weight = %f \n", weight);
    return weight;
}

void weigh_branches(std::vector<DynamicBranch>& branches, float nominal_voltage, float tolerance) {
    constexpr double kRelativeMargin = 0.1;

    QX_TRACE(3, " SUSPECTED SECTIONS ACCORDING TO MVFL\n");
    double best_beyond_end = 0.0;
    for (DynamicBranch& branch : branches) {
        if (has_any(branch.flags, SectionFlags::kFaultBeyondEnd)) {
            branch.weight = weigh_beyond_end(branch, tolerance);
            best_beyond_end = std::max(best_beyond_end, branch.weight);
            continue;
        }
        if (has_any(branch.flags, SectionFlags::kSelected)) weigh_selected(branch);
        // Tested after `kSelected`, so for a branch with both flags the weight from the model's
        // score replaces the fixed one.
        if (has_any(branch.flags, SectionFlags::kFaulted)) branch.weight = weigh_located(branch, nominal_voltage);
    }

    // A second pass is needed because the best weight beyond an end is known only after all
    // branches are weighed.
    for (DynamicBranch& branch : branches) {
        // The margin is a plain difference in weight: with a best of 0.18, a branch at 0.05 falls
        // below 0.08 and is dropped. Located sections start at about 0.2 and stay clear of this
        // limit.
        if (branch.weight == 0.0 || branch.weight >= best_beyond_end - kRelativeMargin) continue;
        branch.weight = 0.0;
        QX_TRACE(3, "section between node %u and node %u discarded by relative comparaison with the best solution \n",
                 branch.start_node, branch.end_node);
    }
}

float fault_rate(DynamicBranch const& branch) { return branch.permanent_fault_rate + branch.transient_fault_rate; }

/// Kept candidates first. In each group the section that fails most often leads, and only then the weight counts.
bool ranks_before(DynamicBranch const& a, DynamicBranch const& b) {
    auto const rank = [](DynamicBranch const& branch) {
        // Tuples compare from left to right, so among kept candidates a fault rate of 0.10 with
        // weight 0.3 goes before a rate of 0.05 with weight 0.9.
        return std::tuple{branch.weight > kFarWeight, fault_rate(branch), branch.weight};
    };
    return rank(a) > rank(b);
}

char const* verdict_of(DynamicBranch const& solution) {
    // A branch can have several flags; the most definite finding is named first.
    if (has_any(solution.flags, SectionFlags::kFaulted)) return "inside";
    if (has_any(solution.flags, SectionFlags::kFaultBeyondEnd)) return "beyond the end";
    return has_any(solution.flags, SectionFlags::kSelected) ? "should be inside" : "unknown";
}

void trace_solutions(std::vector<DynamicBranch> const& solutions) {
    if (solutions.empty()) return;
    QX_TRACE(2, "results of the complete MVFL \n");
    QX_TRACE(2, "recognised faulted sections are: \n");
    for (DynamicBranch const& solution : solutions) {
        QX_TRACE(2, "section (%u) %s: x = %f, Rf = %f, Icc = %f, solution weight = %f <%s>\n", solution.id,
                 solution.name.c_str(), solution.root_distance, solution.fault_resistance, solution.fault_current.abs(),
                 solution.weight, verdict_of(solution));
    }
}

void copy_node_name(DynamicFeederDescription const& description, std::uint32_t id, std::size_t max_length,
                    std::string& name) {
    auto const node = std::ranges::find(description.nodes, id, &DynamicNode::id);
    // An unknown id leaves `name` as it was; a longer name is cut to `max_length` characters.
    if (node != description.nodes.end()) name = node->name.substr(0, max_length);
}

}  // namespace

void mvfl_select_solutions(EvaFeeder& feeder, StateIndex state, float nominal_voltage, float tolerance) {
    DynamicFeederDescription& description = feeder.states[state].dynamic_feeder;
    weigh_branches(description.branches, nominal_voltage, tolerance);

    auto const is_solution = [](DynamicBranch const& branch) {
        // A negative fault rate excludes a branch whatever its weight.
        return branch.weight > 0.0 && fault_rate(branch) >= 0.0F;
    };
    description.solutions.clear();
    pass_fault_point(FaultPoint::kSolutionList);
    description.solutions.reserve(std::ranges::count_if(description.branches, is_solution));
    for (DynamicBranch& branch : description.branches) {
        if (!is_solution(branch)) continue;
        // The copy must be made before the weight is reset, because ranking and tracing read the
        // weight from the copy.
        description.solutions.push_back(branch);
        branch.weight = 0.0;
    }
    // Stable, so solutions of equal rank keep the order of the branches.
    std::ranges::stable_sort(description.solutions, ranks_before);
    trace_solutions(description.solutions);
}

std::vector<NodePair> mvfl_sections_as_likely_as_the_best(EvaFeeder const& feeder, StateIndex state) {
    std::vector<NodePair> sections;
    if (state < 0 || static_cast<std::size_t>(state) >= feeder.states.size()) return sections;
    DynamicFeederDescription const& description = feeder.states[state].dynamic_feeder;
    if (description.solutions.empty()) return sections;
    // The list is sorted with kept candidates first, so the front tells whether there are any. If
    // there are none, all solutions are returned.
    bool const best_is_kept = description.solutions.front().weight > kFarWeight;
    for (DynamicBranch const& solution : description.solutions) {
        if ((solution.weight > kFarWeight) != best_is_kept) continue;
        NodePair& nodes = sections.emplace_back();
        copy_node_name(description, solution.start_node, FlResult::kMaxNodeFromLength, nodes.first);
        copy_node_name(description, solution.end_node, FlResult::kMaxNodeToLength, nodes.second);
    }
    return sections;
}

void mvfl_write_results_to_feeder_condition(DynamicBranch const& solution, EvaFeeder& feeder, StateIndex state) {
    QX_TRACE(2, "Writing MV FL results in feeder condition.\n");
    FeederState& fault_state = feeder.states[state];
    FlResult& location = begin_location(fault_state.result, feeder.length, solution.root_distance);
    fl_result_set_locator(location, "{|MV FL|}", "{|Medium-voltage fault location|}");
    // The line length is given only together with a valid distance; a negative one makes it not
    // available.
    location.line_length = location.distance >= 0.0F ? feeder.length : kNotAvailable;
    location.fault_resistance = static_cast<float>(solution.fault_resistance);
    location.fault_current = static_cast<float>(rms_of(solution.fault_current));
    // For a fault type without a shape, the loop phase stays as it was.
    if (FaultShape const* const shape = fault_shape_of(location.fault_type)) location.loop_phase = shape->loop;
    copy_node_name(fault_state.dynamic_feeder, solution.start_node, FlResult::kMaxNodeFromLength, location.node_from);
    copy_node_name(fault_state.dynamic_feeder, solution.end_node, FlResult::kMaxNodeToLength, location.node_to);
}

}  // namespace qxeva
