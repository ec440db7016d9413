/*
 * Adjusts a quality in place by bonuses and maluses, scales it by how far a ratio falls short of
 * 1, and converts it to and from a level. Additive changes all pass through `quality_add`, whose
 * clamp keeps the value in [0, 1]; the scaling functions return a new value and do not clamp the
 * quality.
 */
#include "elements/quality.hpp"

#include <algorithm>
#include <string>

#include "frame/messages.hpp"
#include "numerics/angles.hpp"

namespace qxeva {
namespace {

constexpr std::array kValueOfLevel{0.0F, 0.2F, 0.4F, 0.6F};

void trace_term(char const* kind, float signed_term, float term, float reference, std::string_view reason) {
    // Without a reason there is nothing to report, and the percentage needs a positive reference;
    // the quality has already been changed by then.
    if (reason.empty() || reference <= 0) return;
    QX_TRACE(4, "  ..quality %s due to %s: %4.2f (%1.0f%% of %4.2f)\n", kind, std::string{reason}.c_str(), signed_term,
             term * 100.0 / reference, reference);
}

// Ratio 0.5 with floor 0.8 gives 1 - 0.2 * 0.25 = 0.95. The clamp keeps ratios above 1 at 1, where
// the parabola would otherwise fall again.
double parabola(double ratio, double floor) { return 1 - (1 - floor) * squared(1 - std::clamp(ratio, 0.0, 1.0)); }

}  // namespace

void quality_add(float& quality, float amount) { quality = std::clamp(quality + amount, 0.0F, 1.0F); }

void quality_subtract(float& quality, float amount) { quality_add(quality, -amount); }

void quality_bonus(float& quality, float bonus, float reference, std::string_view reason) {
    quality_add(quality, bonus);
    trace_term("bonus", bonus, bonus, reference, reason);
}

void quality_malus(float& quality, float malus, float reference, std::string_view reason) {
    // The trace shows the requested term, not the clamped effect: a malus of 0.3 on a quality of
    // 0.1 leaves 0 but is traced as -0.30.
    quality_subtract(quality, malus);
    trace_term("malus", -malus, malus, reference, reason);
}

float quality_scale_k(float quality, float ratio, float floor) {
    return static_cast<float>(quality * parabola(ratio, floor));
}

float quality_scale(float quality, float ratio) {
    constexpr double kFloor = 0.8;
    return quality * static_cast<float>(parabola(ratio, kFloor));
}

float quality_of_level(QualityLevel level) {
    // A negative level becomes a huge index here, so the one bound check below covers it too.
    auto const index = static_cast<std::size_t>(level);
    return index < kValueOfLevel.size() ? kValueOfLevel[index] : 0.0F;
}

QualityLevel quality_level_of(float quality) {
    // The limits lie midway between the values of `kValueOfLevel`, and a quality on a limit takes
    // the lower level: 0.3 is poor.
    if (quality <= 0.1F) return QualityLevel::kNone;
    if (quality <= 0.3F) return QualityLevel::kPoor;
    return quality <= 0.5F ? QualityLevel::kAverage : QualityLevel::kGood;
}

}  // namespace qxeva
