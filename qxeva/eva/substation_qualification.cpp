/*
 * Compares the feeders of a substation within one state and writes the conclusions back into the
 * feeder and busbar results. One entry point looks for signs of switching and blocks waveform
 * detection everywhere; the other runs four steps that build on each other through those shared
 * results. A forward direction declared by the first two steps keeps the shunt shot step from
 * clearing that feeder's fault, and a fault cleared there no longer receives a borrowed phase
 * selection. The order of the steps is therefore part of the logic.
 */
#include "eva/substation_qualification.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "frame/messages.hpp"

namespace qxeva {
namespace {

// The greatest peak must exceed this, so a peak of exactly 1.5 A is still rejected.
constexpr float kSmallestTransientPeak = 1.5F;  // A
// Applied to the second greatest peak: against 8 A, the greatest dominates only above 10 A.
constexpr float kDominantPeakRatio = 1.25F;
/// With this many feeders to compare, agreement of peak and polarity is a good result.
constexpr std::size_t kManyFeeders = 4;

// Reads the state before the given one, so the state must be at least 1; the caller returns early
// for state 0. A breaker counts as operated when its set of open poles differs between the two
// states, in either direction.
bool shows_switching(EvaFeeder const& feeder, StateIndex state) {
    FeederStateResult const& before = feeder.states[state - 1].result;
    FeederStateResult const& now = feeder.states[state].result;
    if (now.power_change == PowerChange::kIncrease || now.power_change == PowerChange::kDecrease ||
        now.breaker_open != before.breaker_open) {
        QX_TRACE(2, "Switching or load change takes places, recognized by feeder %s\n", feeder.name.c_str());
        return true;
    }
    if (before.is_forward()) QX_TRACE(2, "Feeder %s saw a forward fault on the previous state\n", feeder.name.c_str());
    return before.is_forward();
}

// Works on a copy of the pointer list, so the substation's own list stays complete while the
// feeders behind the pointers can still be written to. The order of the feeders is kept.
std::vector<EvaFeeder*> feeders_that_detect(EvaSubstation const& substation, StateIndex state) {
    std::vector<EvaFeeder*> feeders = substation.feeders;
    std::erase_if(feeders, [&](EvaFeeder const* feeder) { return !feeder->states[state].result.fault_detected; });
    return feeders;
}

// A feeder without detector flags for its residual current counts as showing no transient. Either
// one of the two flags is enough.
bool shows_transient(FeederState const& state) {
    auto const flags = component_get_channel_bits(state.components, ComponentKind::kCurrent, ComponentPhase::kResidual);
    return flags && has_any(*flags, DetectorFlags::kSelfExtinguishingFault | DetectorFlags::kHighResistanceFault);
}

void declare_forward(FeederStateResult& result, QualityLevel level) {
    result.dir_level = level;
    result.direction = FaultDirection::kForward;
}

// Only distribution feeders are counted, so a feeding feeder that detects the same fault does not
// stand in the way. With two detecting distribution feeders nothing is decided here. A direction
// found earlier is kept, since this guess rests on the lack of rivals and earns no more than a
// poor level.
void direction_of_a_single_feeder(EvaSubstation& substation, StateIndex state) {
    MessageContext const step{"WischerDirectionalSingleFeeder"};
    std::vector<EvaFeeder*> feeders = feeders_that_detect(substation, state);
    std::erase_if(feeders, [](EvaFeeder const* feeder) { return feeder->kind != FeederKind::kDistribution; });
    if (feeders.size() != 1) return;
    FeederState& only = feeders.front()->states[state];
    if (!shows_transient(only) || has_result(only.result.dir_level)) return;
    QX_TRACE(2, "Feeder %s is declared to see a FORWARD fault.\n", feeders.front()->name.c_str());
    declare_forward(only.result, QualityLevel::kPoor);
}

// The peak is a magnitude, whichever sign it had. The polarity is positive when the minimum does
// not come after the maximum; it serves only for comparison between feeders, so its absolute
// meaning does not matter.
struct ResidualTransient {
    EvaFeeder* feeder;
    float peak;
    bool positive;
};

/// Of those feeders that measure their residual current, the greatest first.
std::vector<ResidualTransient> residual_transients(std::vector<EvaFeeder*> const& feeders, StateIndex state) {
    std::vector<ResidualTransient> transients;
    for (EvaFeeder* feeder : feeders) {
        auto const samples = component_get_channel_record(feeder->states[state].components, ComponentKind::kCurrent,
                                                          ComponentPhase::kResidual);
        // A feeder without a record is left out, which makes the list shorter than the input. The
        // caller detects this by comparing the two sizes.
        if (!samples) continue;
        ResidualTransient const transient{feeder, std::max(std::abs(samples->maximum), std::abs(samples->minimum)),
                                          samples->minimum_time <= samples->maximum_time};
        QX_TRACE(2, "  Feeder %s: peak_3I0=%.1f, polarity=%s\n", feeder->name.c_str(), transient.peak,
                 transient.positive ? "positive" : "negative");
        transients.push_back(transient);
    }
    // Being stable, the sort leaves feeders with equal peaks in their original order, so the
    // choice of the first one is repeatable.
    std::ranges::stable_sort(transients, std::greater{}, &ResidualTransient::peak);
    return transients;
}

/// The faulted feeder carries the discharge currents of all sound ones: the greatest peak, and the opposite polarity.
void direction_among_several_feeders(EvaSubstation& substation, StateIndex state) {
    MessageContext const step{"WischerDirectionalMultipleFeeders"};
    std::vector<EvaFeeder*> const feeders = feeders_that_detect(substation, state);
    std::vector<ResidualTransient> const transients = residual_transients(feeders, state);
    auto const has_direction = [&](EvaFeeder const* feeder) {
        return has_result(feeder->states[state].result.dir_level);
    };
    // A ranking is only meaningful when each detecting feeder has a record, as the missing one
    // might have had the greatest peak. The direction test covers all feeders of the substation,
    // also those that detect nothing, so one existing direction result ends the search. The check
    // for two feeders also makes the access to the second transient below valid.
    if (feeders.size() < 2 || transients.size() != feeders.size() ||
        std::ranges::any_of(substation.feeders, has_direction))
        return;

    ResidualTransient const& greatest = transients.front();
    FeederState& candidate = greatest.feeder->states[state];
    if (greatest.feeder->is_feeding() || !shows_transient(candidate) || greatest.peak <= kSmallestTransientPeak) return;
    // The greatest transient is included in the count, so a count of 1 means that no other feeder
    // shares its polarity. With polarities +, -, - in order of peak this holds; with +, +, - it
    // does not.
    bool const opposite = std::ranges::count(transients, greatest.positive, &ResidualTransient::positive) == 1;
    bool const dominant = greatest.peak > kDominantPeakRatio * transients[1].peak;
    if (!opposite && !dominant) return;

    QX_TRACE(2, "Success: feeder %s is declared to see a FORWARD fault.\n", greatest.feeder->name.c_str());
    // Peaks of 10, 6 and 4 A with polarities +, -, - meet both criteria, as 10 exceeds 1.25 * 6 =
    // 7.5, and give an average level for three feeders. A fourth feeder of 2 A and negative
    // polarity would raise it to good. If only one criterion holds, the level is poor whatever the
    // number of feeders.
    QualityLevel const level_of_both = feeders.size() < kManyFeeders ? QualityLevel::kAverage : QualityLevel::kGood;
    declare_forward(candidate.result, opposite && dominant ? level_of_both : QualityLevel::kPoor);
}

/// True when what the feeder took for a fault is merely the phase that the shunt breaker earths.
bool sees_only_the_shot(FeederStateResult const& result, ConnectionCell const& link) {
    bool const disconnected = link.status == ConnectionStatus::kOpen ||
                              (result.has_open_poles() && result.breaker_open == ChannelMask::kAllPhases);
    bool const other_phases = has_result(result.ps_level) && phases_of(result.ps_fault_type) != result.shunt_phases;
    return !result.is_forward() && !disconnected && !other_phases;
}

void copy_shunt_shot_to_feeders(EvaSubstation& substation, StateIndex state) {
    auto const shoots = [&](EvaBusbar const* busbar) { return busbar->states[state].result.has_shunt_shot(); };
    // With shots on two busbars it would be unclear which one a feeder saw, so nothing is copied
    // then.
    if (std::ranges::count_if(substation.busbars, shoots) != 1) return;
    auto const busbar = std::ranges::find_if(substation.busbars, shoots);
    BusbarStateResult const& shot = (*busbar)->states[state].result;
    // The rows of the link matrix follow the order of the busbars, so the position of the shooting
    // busbar selects its row, and the feeder index then selects the cell.
    auto const& links = substation.states[state].feeder_links[busbar - substation.busbars.begin()];

    for (std::size_t k = 0; k < substation.feeders.size(); ++k) {
        FeederStateResult& result = substation.feeders[k]->states[state].result;
        if (!result.has_fault()) continue;
        // The copy must come before the test below, which compares the feeder's phase selection
        // with these phases. It is made for each feeder with a fault, whatever its link; the link
        // matters only for the clearing.
        result.shunt_level = shot.shunt_shot_quality;
        result.shunt_phases = shot.shunt_shot_phases;
        QX_TRACE(2, "Shunt CB shot recognition copied from busbar to feeder %s\n", substation.feeders[k]->name.c_str());
        if (!sees_only_the_shot(result, links[k])) continue;
        QX_TRACE(2, "Clearing fault detection and fault current info for this feeder and this state.\n");
        result.fd_level = QualityLevel::kAverage;
        result.fd_specific = false;
        result.fault_detected = false;
        result.local_current = {};
        feeder_state_fl_init(result);
    }
}

/// The feeder whose phase selection is the only good one, provided that exactly one feeder sees a forward fault.
std::optional<std::size_t> only_good_phase_selection(EvaSubstation const& substation, StateIndex state) {
    auto const result_of = [state](EvaFeeder const* feeder) -> FeederStateResult const& {
        return feeder->states[state].result;
    };
    auto const is_good = [](FeederStateResult const& result) { return result.ps_level == QualityLevel::kGood; };
    auto const& feeders = substation.feeders;
    if (std::ranges::count_if(feeders, is_good, result_of) != 1) return std::nullopt;
    if (std::ranges::count_if(feeders, &FeederStateResult::is_forward, result_of) != 1) return std::nullopt;
    auto const good = std::ranges::find_if(feeders, is_good, result_of);
    if (!result_of(*good).has_fault()) return std::nullopt;
    return good - feeders.begin();
}

void extend_phase_selection(EvaSubstation& substation, StateIndex state) {
    auto const source = only_good_phase_selection(substation, state);
    if (!source) return;
    FeederStateResult const& good = substation.feeders[*source]->states[state].result;
    ConnectionMatrix const& links = substation.states[state].feeder_links;
    QX_TRACE(2, "Good phase selection only for feeder %zu (%s): %s\n", *source + 1,
             substation.feeders[*source]->name.c_str(), fault_type_short_text(good.ps_fault_type));

    for (std::size_t k = 0; k < substation.feeders.size(); ++k) {
        FeederStateResult& result = substation.feeders[k]->states[state].result;
        // Both feeders must be connected to the same busbar. Two feeders on different busbars that
        // are merely coupled do not qualify.
        auto const joins_both = [&](auto const& busbar) { return busbar[*source].connected && busbar[k].connected; };
        if (k == *source || !result.fault_detected || std::ranges::none_of(links, joins_both)) continue;
        result.ps_level = good.ps_level;
        result.ps_fault_type = good.ps_fault_type;
        QX_TRACE(2, "Phase selection override for feeder #%zu (%s)\n", k + 1, substation.feeders[k]->name.c_str());
    }
    for (std::size_t i = 0; i < substation.busbars.size(); ++i) {
        BusbarStateResult& result = substation.busbars[i]->states[state].result;
        // A busbar keeps a selection that is at least as good as the one offered, unlike the
        // feeders above, whose selection is replaced without comparing levels.
        if (!links[i][*source].connected || !result.fault_detected || result.phase_selection_quality >= good.ps_level)
            continue;
        result.phase_selection_quality = good.ps_level;
        result.phase_selection_type = good.ps_fault_type;
        QX_TRACE(2, "Phase selection override for busbar #%zu\n", i + 1);
    }
}

}  // namespace

void block_waveform_detection_after_switching(EvaSubstation& substation, StateIndex state) {
    if (state == 0) return;
    // Counting instead of stopping at the first hit visits each feeder, so the trace names all
    // those that show switching.
    if (std::ranges::count_if(substation.feeders,
                              [&](EvaFeeder const* feeder) { return shows_switching(*feeder, state); }) == 0)
        return;
    QX_TRACE(2, "Blocking waveform-based fault detection for all feeders\n");
    // The flag is only ever set here and not reset, so a block that was set elsewhere survives a
    // state without switching.
    for (EvaFeeder* feeder : substation.feeders) feeder->states[state].result.waveform_blocked = true;
}

// The shunt shot step has to follow the direction steps, because it spares feeders with a forward
// fault, and the phase selection step comes last because it needs exactly one forward feeder and
// skips those whose detection has been cleared.
void eva_wischer_direction(EvaSubstation& substation, StateIndex state) {
    if (substation.feeders.empty()) return;
    direction_of_a_single_feeder(substation, state);
    direction_among_several_feeders(substation, state);
    copy_shunt_shot_to_feeders(substation, state);
    extend_phase_selection(substation, state);
}

}  // namespace qxeva
