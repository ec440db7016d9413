/*
 * Scores a location as a sum of weighted terms. Ramps over decades or dB turn currents, durations,
 * costs, resistance and position into shares from 0 to 1, and sum_of passes each share times its
 * maximum to quality_bonus together with the running total. The two-ended and the single-ended
 * score differ in their terms, weights and ramp widths.
 */
#include "fault_location/location_quality.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "elements/quality.hpp"

namespace qxeva {
namespace {

constexpr double kShortestUsefulState = 0.015;
constexpr double kSmallestUsefulCurrent = 5.0;

struct Term {
    char const* reason;
    double maximum;
    double share;  ///< Of the maximum, from 0 to 1.
};

float sum_of(std::initializer_list<Term> terms) {
    float quality = 0.0F;
    for (Term const& term : terms) {
        quality_bonus(quality, static_cast<float>(term.maximum * term.share), static_cast<float>(term.maximum),
                      term.reason);
    }
    return quality;
}

/// Rises from 0 at `start` to 1 at so many `decades` above it.
double log_ramp(double value, double start, double decades) {
    // The test also keeps zero and negative values away from the logarithm. With a start of 5 and
    // 3 decades, 50 gives 1/3, and 5000 or more gives 1.
    return value > start ? std::min(std::log10(value / start) / decades, 1.0) : 0.0;
}

/// Rises from 0 at the acceptance cost to 1 at `span` dB below it.
double cost_ramp(double cost, double acceptance_cost, double span) {
    // With an acceptance cost of -10 dB and a span of 30, a cost of -25 dB gives 0.5.
    return std::clamp((acceptance_cost - cost) / span, 0.0, 1.0);
}

/// Falls over three decades of the fault resistance.
double resistance_share(FlengResult const& result, double harmless_resistance) {
    // A count other than 2 earns nothing. With 0.5 as the harmless resistance, 5 gives 1 - 1/3 =
    // 0.67, and 500 or more gives 0.
    return result.faulted_count == 2 ? 1.0 - log_ramp(result.fault_resistance_est, harmless_resistance, 3.0) : 0.0;
}

/// 1 on the line, falling behind the local end and beyond the remote one.
double position_share(double distance, double line_length, double reach) {
    constexpr double kHarmlessBehind = 0.1;
    double const harmless = 1.05 * line_length;
    double const farthest = std::max(1.1 * line_length, reach);
    // A distance of -0.5 km is five times the harmless 0.1 km behind the end and gives about 0.3;
    // from 1 km behind it is 0. For a positive distance the negated value is below the start of
    // the ramp, so the share is 1.
    if (distance < harmless) return 1.0 - log_ramp(-distance, kHarmlessBehind, 1.0);
    if (distance > farthest || harmless <= 0.0) return 0.0;
    // The ramp is as wide as the way from harmless to farthest, so the share reaches 0 just at
    // farthest. For a line of 100 km and a reach below 110 km, 107.5 km gives about 0.49.
    return 1.0 - log_ramp(distance, harmless, std::log10(farthest / harmless));
}

}  // namespace

float two_ended_quality(FlengResult const& result, ZepOptions const& options, std::optional<double> prefault_duration,
                        double fault_duration) {
    // The residual cost is held against the limit of the state on which the ends were
    // synchronised. Without a prefault state the pre-fault duration counts as 0 below and earns
    // nothing.
    double const sync_acceptance = prefault_duration ? options.NoflAcceptanceCost : options.TeflAcceptanceCost;
    return sum_of({
        {"fixed algorithmic bonus", 0.15, 1.0},
        {"fault current", 0.1, log_ramp(result.fault_current_rms, kSmallestUsefulCurrent, 3.0)},
        {"pre-fault duration", 0.05, log_ramp(prefault_duration.value_or(0.0), kShortestUsefulState, 2.0)},
        {"fault duration", 0.15, log_ramp(fault_duration, kShortestUsefulState, 2.0)},
        {"synchronization residual cost", 0.15, cost_ramp(result.sync_cost, sync_acceptance, 20.0)},
        {"fault location final acceptance cost", 0.3, cost_ramp(result.final_cost, options.TeflAcceptanceCost, 30.0)},
        {"fault impedance", 0.1, resistance_share(result, 0.5)},
    });
}

float single_ended_quality(FlengResult const& result, ZepOptions const& options, double fault_duration,
                           double line_length, double reach) {
    bool const between_phases = result.faulted_count >= 2 && !has_any(result.phase_mask, PhaseMask::kEarth);
    return sum_of({
        {"fault type", 0.1, between_phases ? 1.0 : 0.0},
        {"fault current", 0.25, log_ramp(result.fault_current_rms, kSmallestUsefulCurrent, 4.0)},
        {"fault duration", 0.05, log_ramp(fault_duration, kShortestUsefulState, 1.0)},
        {"final fault location acceptance cost", 0.3, cost_ramp(result.final_cost, options.SeflAcceptanceCost, 40.0)},
        {"fault position", 0.1, position_share(result.distance, line_length, reach)},
        {"fault impedance", 0.2, resistance_share(result, 0.2)},
    });
}

}  // namespace qxeva
