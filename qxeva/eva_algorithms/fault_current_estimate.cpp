/*
 * Estimates the fault current of a state from its measured currents, once a fault type has been
 * selected for it. The phases of that type choose the formula: one phase, two neighbouring phases,
 * or everything else as a three-phase fault. Each estimate carries a quality level that drops when
 * currents are missing, small or unbalanced.
 */
#include "eva_algorithms/fault_current_estimate.hpp"

#include <cmath>

#include "eva_algorithms/measurements.hpp"

namespace qxeva {
namespace {

/// The RMS value of (Ia - Ib) / 2.
std::optional<double> phase_loop_current(ComponentList const& list, ComponentPhase first) {
    auto const ia = component_get_phasor(list, ComponentKind::kCurrent, first);
    auto const ib = component_get_phasor(list, ComponentKind::kCurrent, next_phase(first));
    // In a fault between two phases Ib is about -Ia, so half the difference is the fault current
    // itself: 1000 A and -1000 A give 1000 A.
    return ia && ib ? std::optional{rms_of(*ia - *ib) / 2} : std::nullopt;
}

LocalFaultCurrent estimate(QualityLevel level, FaultLoop loop, double current, LoopKind kind) {
    return {level, loop, static_cast<float>(current), kind};
}

std::optional<LocalFaultCurrent> earth_fault_current(ComponentList const& list, ComponentPhase phase, double nominal) {
    auto const own = optional_current_rms(list, phase);
    // The neutral current stands in for a phase that is not measured, but never earns more than
    // average quality.
    auto const current = own ? own : optional_current_rms(list, ComponentPhase::kNeutral);
    if (!current) return std::nullopt;
    QualityLevel const level = own && *own > nominal ? QualityLevel::kGood : QualityLevel::kAverage;
    return estimate(level, earth_loop(phase), *current, LoopKind::kLineGround);
}

std::optional<LocalFaultCurrent> two_phase_current(ComponentList const& list, ComponentPhase first) {
    auto const current = phase_loop_current(list, first);
    if (!current) return std::nullopt;
    return estimate(QualityLevel::kGood, phase_loop(first), *current, LoopKind::kLineLine);
}

std::optional<LocalFaultCurrent> three_phase_current(ComponentList const& list) {
    constexpr double kLoopToPhase = 2 / kSqrt3;
    constexpr double kBalanceTolerance = 0.1;
    FaultLoop largest_loop = FaultLoop::kL1L2;
    double largest = 0;
    double sum = 0;
    std::size_t count = 0;
    for (FaultLoop const loop : kPhaseLoops) {
        auto const current = phase_loop_current(list, first_phase(loop));
        if (!current) continue;
        sum += *current;
        ++count;
        if (*current > largest) {
            largest = *current;
            largest_loop = loop;
        }
    }
    if (largest <= 0) return std::nullopt;
    // One unmeasured phase removes two of the three loops, so balance cannot be judged and the
    // largest remaining loop is used.
    if (count < kPhaseLoops.size()) {
        return estimate(QualityLevel::kAverage, largest_loop, largest * kLoopToPhase, LoopKind::kThreePhase);
    }
    double const mean = sum / 3;
    // Loops of 900, 900 and 1200 A have a mean of 1000 A; the largest is 200 A above it, more than
    // the 100 A allowed, so the level is average.
    QualityLevel const level = largest - mean < kBalanceTolerance * mean ? QualityLevel::kGood : QualityLevel::kAverage;
    return estimate(level, FaultLoop::kL1L2, mean * kLoopToPhase, LoopKind::kThreePhase);
}

std::optional<LocalFaultCurrent> fault_current(ComponentList const& list, ChannelMask phases, double nominal) {
    for (ComponentPhase const phase : kPhases) {
        if (phases == current_bit(phase)) return earth_fault_current(list, phase, nominal);
        // next_phase wraps around, so the turn of L3 covers the pair L3 and L1.
        if (phases == (current_bit(phase) | current_bit(next_phase(phase)))) return two_phase_current(list, phase);
    }
    return three_phase_current(list);
}

}  // namespace

bool feeder_fault_current_estimate(EvaFeeder& feeder, StateIndex state) {
    FeederStateResult& result = feeder.states[state].result;
    if (!has_result(result.ps_level) || !is_fault_type(result.ps_fault_type)) return false;
    if (auto const current =
            fault_current(feeder.states[state].components, phases_of(result.ps_fault_type), feeder.nominal_current)) {
        // Without usable currents the old estimate stays, and the function still returns true
        // because the type was there.
        result.local_current = *current;
    }
    return true;
}

}  // namespace qxeva
