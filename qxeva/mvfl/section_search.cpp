/*
 * Searches the feeder's tree from the root outwards for sections that can hold the fault. The run
 * first clears the working data, attaches the loads and sums their admittances; then a recursive
 * walk carries the measured state from branch to branch, tests each line section it reaches and
 * calls the locator where the test or a mark on the branch before asks for it. Flags on the
 * branches are the shared memory of the walk: they tell a section whether its predecessor was
 * suspected in vain. One failed step ends the whole walk.
 */
#include <algorithm>
#include <limits>
#include <vector>

#include "frame/messages.hpp"
#include "mvfl/load_distribution.hpp"
#include "mvfl/measurements.hpp"
#include "mvfl/mvfl.hpp"
#include "mvfl/section_steps.hpp"

namespace qxeva {
namespace {

bool is_selected(DynamicBranch const& branch) { return has_any(branch.flags, SectionFlags::kSelected); }

/// Follows the fault current down the tree, depth first. Each branch at a junction is tried as if all of that current
/// entered it, so that a distance which fits several branches is found on each of them.
class SectionSearch {
public:
    // The head is the first entry of the path, so `previous()` has a branch to give even for the
    // sections at the root. The path holds plain pointers: neither the head nor the branches may
    // move during the search.
    SectionSearch(SearchSetting const& setting, DynamicBranch& head) : setting_{setting}, path_{&head} {}

    /// Searches all behind `node`, where the path ends. False aborts the whole search.
    bool search_children(std::uint32_t node) {
        return std::ranges::all_of(setting_.tree.children(node), [&](DynamicBranch* child) {
            return mvfl_search_from_section(*child, other_end(*child, node));
        });
    }

private:
    // `kPathEnds` is a success, after which the siblings are still searched. `kAborted` becomes
    // false and passes up through all levels of the recursion.
    enum class Outcome { kAborted, kPathEnds, kGoesOn };

    DynamicBranch& previous() const { return *path_.back(); }

    bool mvfl_search_from_section(DynamicBranch& section, std::uint32_t far_node) {
        if (!mvfl_compensate_load_current(setting_, previous(), section)) return false;

        if (is_line_section(section)) {
            Outcome const outcome = examine_line_section(section, far_node);
            if (outcome != Outcome::kGoesOn) return outcome == Outcome::kPathEnds;
            pass_line_section(section, far_node);
        } else if (is_switch(section) || section.kind == PsdBranchKind::kUndefined) {
            // A switch adds no distance. It hands on the mark of the branch before it, so that the
            // line section behind it is still tried as the neighbour of a selected one.
            section.flags |= SectionFlags::kVisited | (previous().flags & SectionFlags::kSelected);
            section.root_distance = previous().root_distance;
        } else {
            return false;
        }

        // On the path only while its children are searched, so that `previous()` is the common
        // parent again when the next sibling is tried.
        path_.push_back(&section);
        bool const completed = search_children(far_node);
        path_.pop_back();
        return completed;
    }

    Outcome examine_line_section(DynamicBranch& section, std::uint32_t far_node) {
        auto const whereabouts = mvfl_section_is_faulted(setting_, section, far_node);
        if (!whereabouts) return Outcome::kAborted;
        section.flags |= SectionFlags::kVisited;
        if (*whereabouts == FaultWhereabouts::kBeyond) return Outcome::kGoesOn;

        // When test and locator disagreed on the section before, the fault is near the junction: try this one anyway.
        bool const inside = *whereabouts == FaultWhereabouts::kInside;
        // The second flag keeps siblings in play: if A was selected and its child B is then found
        // to be faulted, A changes from selected to requalified, and B's sibling C is still tried.
        bool const forced = has_any(previous().flags, SectionFlags::kSelected | SectionFlags::kRequalified);
        if (!inside && !forced) return Outcome::kPathEnds;

        if (mvfl_estimate_remaining_distance(setting_, section, previous(), far_node, inside) ==
            DistanceEstimate::kFailed) {
            return Outcome::kAborted;
        }
        if (inside && is_selected(previous())) mvfl_requalify_section(section);
        if (!mvfl_locate_on_section(setting_, section, far_node)) {
            trace_printf(true, "problem in fault location\n");
            return Outcome::kAborted;
        }
        return conclude_on(section, inside);
    }

    // A section that the test calls faulted but the locator cannot confirm gets the mark, and the
    // walk goes on to its children, which are then tried by force. A forced try without a result
    // just ends the path.
    Outcome conclude_on(DynamicBranch& section, bool inside) const {
        if (has_any(section.flags, SectionFlags::kFaulted)) {
            // With 2.0 km up to this section and the fault 0.4 km into it, this gives 2.4 km. A
            // section of 1.5 km that is passed stores 3.5 km instead, the distance of its end.
            section.root_distance = previous().root_distance + section.fault_distance;
            return Outcome::kPathEnds;
        }
        if (!inside) {
            trace_printf(
                true, "Finally the fault was not in the section (%u) %s: the selector of faulted section was right \n",
                section.id, section.name.c_str());
            return Outcome::kPathEnds;
        }
        trace_printf(true, "impossible to find the fault wherever it should have been !!!: section (%u) %s\n",
                     section.id, section.name.c_str());
        section.flags |= SectionFlags::kSelected;
        return Outcome::kGoesOn;
    }

    void pass_line_section(DynamicBranch& section, std::uint32_t far_node) const {
        section.flags |= SectionFlags::kPassed;
        section.root_distance = previous().root_distance + section.length;
        // Only a dead end goes further: with no section left to search, the fault may lie beyond
        // the described line.
        if (!setting_.tree.children(far_node).empty()) return;
        if (mvfl_estimate_remaining_distance(setting_, section, previous(), far_node, false) ==
            DistanceEstimate::kWritten) {
            section.flags |= SectionFlags::kFaultBeyondEnd;
        }
    }

    /// The fault is in `section` after all: withdraws the mark from the switches before it and from the line section
    /// of which they inherited it.
    void mvfl_requalify_section(DynamicBranch const& section) const {
        DynamicBranch const* later = &section;
        // With a selected line A and a switch S before `section`, S merely loses its mark, while A
        // loses it, becomes requalified and ends the loop. A branch without the mark ends it too.
        for (auto step = path_.rbegin(); step != path_.rend() && is_selected(**step); later = *step++) {
            DynamicBranch& marked = **step;
            marked.flags &= ~SectionFlags::kSelected;
            if (is_line_section(marked)) {
                QX_TRACE(3, "status of the section (%u) %s is requalified by the selection of section(%u) %s \n",
                         marked.id, marked.name.c_str(), later->id, later->name.c_str());
                marked.flags |= SectionFlags::kRequalified;
                return;
            }
            QX_TRACE(3, "status of the section (%u) %s is requalified, because it is a simple switch \n", marked.id,
                     marked.name.c_str());
        }
    }

    SearchSetting setting_;
    std::vector<DynamicBranch*> path_;  // from the head to the branch before the one being searched
};

/// The pseudo section that stands for the connection between the busbar and the root.
DynamicBranch head_section(std::uint32_t root, LinePoint const& measured) {
    DynamicBranch head;
    head.id = std::numeric_limits<std::uint32_t>::max();
    head.name = "IMAGINARY_SECTION";
    head.start_node = root;
    head.end_node = static_cast<std::uint32_t>(-100);
    head.start_voltages = measured.voltages;
    head.start_currents = measured.currents;
    // Not marked as selected, so the first sections behind the root are never tried by force.
    head.flags = SectionFlags::kVisited;
    return head;
}

std::optional<LinePoint> measured_or_traced(ComponentList const& list, char const* state_name) {
    auto const measured = measured_phasors(list);
    if (!measured) {
        bool const has_currents = component_get_phasors(list, ComponentKind::kCurrent).has_value();
        trace_printf(true, "impossible to extract %s %s\n", state_name, has_currents ? "voltage" : "current");
    }
    return measured;
}

}  // namespace

std::optional<std::uint32_t> mvfl_find_feeder_root(EvaFeeder const& feeder, StateIndex state) {
    std::uint32_t const own_node = feeder.psd_feeder->node_id;
    for (DynamicNode const& node : feeder.states[state].dynamic_feeder.nodes) {
        if (node.kind == PsdNodeKind::kFeeder && node.id == own_node) return own_node;
    }
    return std::nullopt;
}

bool mvfl_run_fault_location_section_by_section(EvaFeeder& feeder, StateIndex state, std::uint32_t root) {
    FeederState& fault_state = feeder.states[state];
    auto const prefault = measured_or_traced(prefault_components(feeder, state), "prefault");
    if (!prefault) return false;
    auto const fault = measured_or_traced(fault_state.components, "fault");
    if (!fault) return false;

    DynamicFeederDescription& description = fault_state.dynamic_feeder;
    // Resets only the working part of each branch and keeps its description, so that a repeated
    // run does not start from old values.
    for (DynamicBranch& branch : description.branches) static_cast<SectionWork&>(branch) = {};
    if (std::ranges::find(description.nodes, root, &DynamicNode::id) == description.nodes.end()) {
        trace_printf(true, "unable to connect a load to a section\n");
        return false;
    }

    DynamicBranch head = head_section(root, *fault);
    FeederTree tree{description.branches, root};
    // The order matters: loads are attached to sections first, then get their admittances, and
    // only then can these be summed towards the root. A prefault state that yields no admittances
    // is traced but does not stop the run.
    mvfl_connect_loads_to_sections(description, tree, head);
    if (!mvfl_compute_load_admittances(description, head, *prefault)) {
        trace_printf(true, "prefault unuseful ! loads neglected\n");
    }
    tree.mvfl_sum_downstream_admittances(feeder.nominal_frequency);

    // The shape is null for an unknown fault type. `mvfl_locate_on_section` refuses that, which
    // aborts the search.
    SectionSearch search{{tree, fault_shape_of(fault_state.result.ps_fault_type), feeder.nominal_frequency}, head};
    if (!search.search_children(root)) {
        trace_printf(true, "impossible to locate the fault\n");
        return false;
    }
    return true;
}

}  // namespace qxeva
