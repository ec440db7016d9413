/*
 * Decides whether two states of a feeder or busbar carry the same conclusions. Values are compared
 * through `known`, so a value without a result behind it has no influence. The feeder comparison
 * runs in stages, each of which may settle the answer, while the busbar comparison requires all
 * its results to match.
 */
#include "elements/state_equivalence.hpp"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace qxeva {
namespace {

/// The value of a result, or nothing when there is no result.
template <typename Value>
std::optional<Value> known(QualityLevel level, Value value) {
    // Only the presence of a result counts, not its level: a poor and a good result with the same
    // value compare equal, and two missing results do too.
    return has_result(level) ? std::optional{value} : std::nullopt;
}

/// The answer of a comparison that ends with these results; nothing when both are there and agree.
template <typename Value>
std::optional<bool> decided_by(FeederStateResult const& a, FeederStateResult const& b,
                               QualityLevel FeederStateResult::*level, Value FeederStateResult::*value) {
    if (known(a.*level, a.*value) != known(b.*level, b.*value)) return false;
    // Past the comparison above, both states have the result or neither has, so testing `a` is
    // enough.
    return has_result(a.*level) ? std::nullopt : std::optional{true};
}

bool power_changes_between(StateIndex first, StateIndex second, EvaFeeder const& feeder) {
    // A state holds its power change against the state before it, so the later of the two has the
    // answer, and only for neighbours: for states 3 and 5, the change in state 5 refers to state
    // 4.
    PowerChange const change = feeder.states[std::max(first, second)].result.power_change;
    return std::abs(first - second) == 1 && change != PowerChange::kUndecided && change != PowerChange::kNone;
}

}  // namespace

bool feeder_states_equivalent(StateIndex first, StateIndex second, EvaFeeder const& feeder) {
    constexpr float kSameLocation = 0.7F;  // km
    using Result = FeederStateResult;
    Result const& a = feeder.states[first].result;
    Result const& b = feeder.states[second].result;

    if (auto const answer = decided_by(a, b, &Result::breaker_level, &Result::breaker_open)) return *answer;
    // A shunt shot missing from both states does not end the comparison, unlike the other results,
    // so this line does not use `decided_by`.
    if (known(a.shunt_level, a.shunt_phases) != known(b.shunt_level, b.shunt_phases)) return false;
    if (auto const answer = decided_by(a, b, &Result::fd_level, &Result::fault_detected)) return *answer;
    // Reached only when both states have the same fault detection result; an undecided power
    // change does not separate them.
    if (power_changes_between(first, second, feeder)) return false;
    if (auto const answer = decided_by(a, b, &Result::ps_level, &Result::ps_fault_type)) return *answer;
    if (auto const answer = decided_by(a, b, &Result::dir_level, &Result::direction)) return *answer;
    // Distances of 10.0 and 10.6 km match, 10.0 and 10.8 km do not. The relation is not
    // transitive: 10.6 also matches 11.2, which 10.0 does not.
    if (a.fl_valid && b.fl_valid) return std::abs(a.fl.distance - b.fl.distance) <= kSameLocation;
    return a.fl_valid == b.fl_valid;
}

bool busbar_states_equivalent(StateIndex first, StateIndex second, EvaBusbar const& busbar) {
    BusbarStateResult const& a = busbar.states[first].result;
    BusbarStateResult const& b = busbar.states[second].result;
    return known(a.shunt_shot_quality, a.shunt_shot_phases) == known(b.shunt_shot_quality, b.shunt_shot_phases) &&
           known(a.fault_detection_quality, a.fault_detected) == known(b.fault_detection_quality, b.fault_detected) &&
           known(a.phase_selection_quality, a.phase_selection_type) ==
               known(b.phase_selection_quality, b.phase_selection_type);
}

}  // namespace qxeva
