/*
 * Turns the figures of a basic fault location into one quality value by adding weighted scores and
 * taking off weighted penalties. Scores and penalties are built on the same logarithmic ramp, so
 * values count by ratio, not by difference. A penalty begins where the score of the same quantity
 * has already dropped to 0. Earth and phase loops differ in two weights' worth of data: that of
 * the current, and the fault resistance they tolerate.
 */
#include "eva_algorithms/location_quality.hpp"

#include <algorithm>
#include <cmath>

namespace qxeva {
namespace {

/// Rises from 0 at `from` to 1 at `to` on a logarithmic scale.
double log_ramp(double value, double from, double to) {
    // Returning early keeps zero and negative values out of the logarithm, and equal bounds from
    // dividing by zero. A duration of 0.047 s between 0.015 and 0.15 gives log10(3.13) /
    // log10(10), about 0.5.
    if (value <= from || from == to) return 0;
    return std::min(std::log10(value / from), std::log10(to / from)) / std::log10(to / from);
}

/// Distances (km) and resistances (Ohm) down to the first are as good as zero; below the second they are penalised.
constexpr double kSlightlyNegative = 0.1;
constexpr double kClearlyNegative = 1;

/// How far a negative value is from plausible.
double negativity(double value) { return log_ramp(-value, kSlightlyNegative, kClearlyNegative); }

double current_score(double current) {
    constexpr double kSmall = 5, kLarge = 50e3;  // A
    return log_ramp(current, kSmall, kLarge);
}

double duration_score(double duration) {
    constexpr double kShort = 0.015, kLong = 0.15;  // s
    return log_ramp(duration, kShort, kLong);
}

double tolerance_score(double tolerance, double length) {
    constexpr double kLeastLength = 20;  // km; no locator is held to a share of a shorter line
    constexpr double kSmallShare = 0.01;
    // On a 10 km feeder a tolerance of 2 km is related to 20 km: the share of 0.1 is halfway up
    // the ramp from 0.01 to 1 and scores 0.5.
    return 1 - log_ramp(tolerance / std::max(length, kLeastLength), kSmallShare, 1);
}

double farthest_plausible(EvaFeeder const& feeder) {
    constexpr double kOverreach = 1.1;
    return std::max<double>(feeder.fault_location_range, kOverreach * feeder.length);
}

double position_score(double distance, EvaFeeder const& feeder) {
    constexpr double kEndOfLine = 1.05;
    // Full score from -0.1 km to 5 % past the end of the line, none from -1 km down or from the
    // farthest plausible distance on.
    return 1 - negativity(distance) - log_ramp(distance, kEndOfLine * feeder.length, farthest_plausible(feeder));
}

double position_penalty(double distance, EvaFeeder const& feeder) {
    constexpr double kAbsurdFactor = 2.5;
    double const farthest = farthest_plausible(feeder);
    // At most one of the two ramps is above 0, as a distance has only one sign.
    return log_ramp(-distance, kClearlyNegative, feeder.length) +
           log_ramp(distance, farthest, kAbsurdFactor * farthest);
}

double resistance_score(double resistance, double decades) {
    constexpr double kBolted = 0.2;  // Ohm
    // With 3 decades the score reaches 0 at 200 Ohm, with 2.3 at about 40 Ohm.
    return 1 - negativity(resistance) - log_ramp(resistance, kBolted, kBolted * std::pow(10.0, decades));
}

double resistance_penalty(double resistance, EvaFeeder const& feeder) {
    // The penalty is full once the negative resistance is as large as the greater of line
    // reactance and nominal load impedance.
    double const reference = std::max<double>(feeder.x1, feeder.phase_voltage() / feeder.nominal_current);
    return log_ramp(-resistance, kClearlyNegative, reference);
}

struct LoopWeights {
    float current;
    char const* tolerance_reason;
    double resistance_decades;
};

constexpr LoopWeights kEarthLoopWeights{0.15F, "computed d_err", 3.0};
constexpr LoopWeights kPhaseLoopWeights{0.25F, "infeed / computed d_err", 2.3};

}  // namespace

float basic_location_quality(BasicLocation const& location, EvaFeeder const& feeder, double duration) {
    LoopWeights const& loop = is_earth_loop(location.loop) ? kEarthLoopWeights : kPhaseLoopWeights;
    float quality = 0;
    auto const bonus = [&](char const* reason, float weight, double score) {
        quality_bonus(quality, static_cast<float>(weight * score), weight, reason);
    };
    auto const malus = [&](char const* reason, float weight, double penalty) {
        quality_malus(quality, static_cast<float>(weight * penalty), weight, reason);
    };
    bonus("fault current", loop.current, current_score(location.fault_current));
    bonus("fault duration", 0.05F, duration_score(duration));
    bonus(loop.tolerance_reason, 0.3F, tolerance_score(location.tolerance, feeder.length));
    bonus("fault position", 0.1F, position_score(location.distance, feeder));
    malus("fault position", 0.1F, position_penalty(location.distance, feeder));
    bonus("fault resistance", 0.2F, resistance_score(location.fault_resistance, loop.resistance_decades));
    malus("negative fault resistance", 0.3F, resistance_penalty(location.fault_resistance, feeder));
    return quality;
}

}  // namespace qxeva
