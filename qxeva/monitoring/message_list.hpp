#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/flag_set.hpp"
#include "psd/enums.hpp"

namespace qxeva {

struct Psd;

enum class MessageClass { kSingle = 1, kRise = 2, kDrop = 3, kOff = 4, kOn = 5 };

enum class MessagePurpose {
    kFaultMonitoring = 1,
    kEquipmentMonitoring = 2,
    kAutomationMonitoring = 3,
    kPowerQualityMonitoring = 4,
    kSelfMonitoring = 5,
};

enum class MessageFlags : std::uint32_t {
    kNone = 0,
    kNormal = 1,
    kAlarm = 2,
    kFailure = 4,
    kMeasurement = 8,
    kEvent = 16,
    kStatistical = 32,
    kAdmin = 64,
};
template <>
inline constexpr bool kIsFlagSet<MessageFlags> = true;

/// A monitoring fact: a message that the XML report hands on for dispatch.
struct MessageListEntry {
    MessageClass message_class{};
    std::optional<float> relative_time{};  ///< Seconds on the common time axis; empty when not known.
    int sequence = 0;                      ///< Position in the list; set by `msglist_add`.
    MessagePurpose purpose{};
    MessageFlags flags{};
    int group = 0;  ///< The facts about one operation share it.
    int code = 0;
    std::string text{};
    std::string details{};
    float value = 0.0F;
    std::string unit{};
    std::string value_text{};
    PsdObjectType element_type{};
    std::uint32_t element_id = 0;
    std::string element{};        ///< The element's name.
    std::string focus_element{};  ///< Its label.
    float importance = 0.0F;
    float quality = 0.0F;
    float weight = 0.0F;
};

/// The facts of one run, in the order in which they were found.
using MessageList = std::vector<MessageListEntry>;

/// Appends the entry, numbered and with its texts cut to the lengths that the report's readers accept.
void msglist_add(MessageList& list, MessageListEntry entry);

/// Appends the entry's MESSAGE element to `xml`, escaped, each line ended by a line feed. `page_name` is that of the
/// HTML page that shows the entry, or empty.
void msglist_write_xml(std::string& xml, MessageListEntry const& entry, Psd const& psd, std::string_view page_name);

}  // namespace qxeva
