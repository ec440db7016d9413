// Every conclusion of the analysis carries a quality: a value in [0, 1], or its coarse form, a level.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qxeva {

enum class QualityLevel : std::int32_t { kNone = 0, kPoor = 1, kAverage = 2, kGood = 3 };

/// Translatable names, indexed by level.
inline constexpr std::array<char const*, 4> QUALITY_LEVEL_NAMES{"{|No result|}", "{|Poor result|}",
                                                                "{|Average result|}", "{|Good result|}"};

constexpr char const* quality_level_name(QualityLevel level) {
    return QUALITY_LEVEL_NAMES[static_cast<std::size_t>(level)];
}

constexpr bool has_result(QualityLevel level) { return level != QualityLevel::kNone; }

/// Adds `amount` and clamps to [0, 1].
void quality_add(float& quality, float amount);

/// Subtracts `amount` and clamps to [0, 1].
void quality_subtract(float& quality, float amount);

/// `quality_add` with a trace line that states the term in percent of `reference`, which does not limit it.
void quality_bonus(float& quality, float bonus, float reference, std::string_view reason);

/// `quality_subtract` with a trace line that states the term in percent of `reference`, which does not limit it.
void quality_malus(float& quality, float malus, float reference, std::string_view reason);

/// Scales by a parabola that is `floor` at ratio 0 and reaches 1, with zero slope, at ratio 1.
[[nodiscard]] float quality_scale_k(float quality, float ratio, float floor);

/// `quality_scale_k` with a floor of 0.8.
[[nodiscard]] float quality_scale(float quality, float ratio);

/// 0.2, 0.4 and 0.6 for a poor, an average and a good result; else 0.
[[nodiscard]] float quality_of_level(QualityLevel level);

/// The level whose value is nearest.
[[nodiscard]] QualityLevel quality_level_of(float quality);

}  // namespace qxeva
