// The rules for words, names and values that several import formats share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qxeva {

/// The flags of a record for which its source gives none.
inline constexpr std::int32_t kAllFlags = -1;

/// The rating, in A, of a feeder, switch or line section for which its source gives none.
inline constexpr float kDefaultNominalCurrent = 1000.0F;

inline constexpr double kSecondsPerMicrosecond = 1e-6;

/// Takes the next word from the front of `rest`, with the one separator behind it.
std::string_view take_word(std::string_view& rest, std::string_view separators);

/// Lets a name and a label stand in for each other. True when the name was taken from the label.
bool complete_name_and_label(std::string& name, std::string& label);

/// The yes or no of a switch's or coupling's flag, which knows no "true" and "false"; nothing for another word.
std::optional<bool> parse_flag_word(std::string_view word);

/// A factor of next to nothing stands for one that is not given, and becomes 1.
float usable_scale_factor(float factor);

}  // namespace qxeva
