#pragma once

#include <string>
#include <string_view>

#include "frame/message_level.hpp"
#include "frame/strings.hpp"
#include "psd/enums.hpp"

namespace qxeva {

/// What a programmable message looks for: an rms level of an analog channel, or a state or edge of a binary one.
enum class ProgrammableCondition { kNone, kRmsBelow, kRmsAbove, kLow, kHigh, kRise, kFall, kToggle };

/// A user-defined condition on one recorded channel. Pre-processing keeps every channel that a message names, even
/// one that the analysis has no use for.
struct ProgrammableMessage {
    std::string device_name{};
    bool analog = false;
    PsdChannelKeyType key_type{};
    std::string key_id{};
    ProgrammableCondition condition = ProgrammableCondition::kNone;
    float level = 0.0F;  ///< The rms level of an analog condition, in the channel's unit.
    MsgLevel message_level{};
    int number = 0;
    std::string text{};

    /// True when this message is about that channel of that device. Texts match in any letter case.
    [[nodiscard]] bool names(std::string_view device, PsdChannelKeyType channel_key_type,
                             std::string_view channel_key_id) const {
        return key_type == channel_key_type && equals_ignoring_case(key_id, channel_key_id) &&
               equals_ignoring_case(device_name, device);
    }
};

}  // namespace qxeva
