/*
 * Builds the list of facts and turns single entries into XML. Appending fixes an entry's texts and
 * sequence number; writing takes a finished entry, changes nothing in it and looks up its network
 * and station in the description by element type and id. The helpers between them map enum values
 * to names and flags to attributes. An unknown value or id leads to an empty name or location, not
 * to an error.
 */
#include "monitoring/message_list.hpp"

#include <array>
#include <span>
#include <utility>

#include "frame/markup.hpp"
#include "frame/strings.hpp"
#include "psd/lookup.hpp"
#include "psd/object_reference.hpp"

namespace qxeva {
namespace {

// Indexed by the enum's value, so the order must follow the enumerators. They start at 1; slot 0
// serves an entry whose class was not set.
constexpr std::array kClassNames{"", "Single", "Rise", "Drop", "Off", "On"};
constexpr std::array kPurposeNames{
    "",
    "Fault monitoring",
    "Equipment monitoring",
    "Automation monitoring",
    "Power quality monitoring",
    "Self monitoring",
};

template <typename Enum>
char const* name_in(std::span<char const* const> names, Enum value) {
    // A negative value wraps to a huge index here, so the one comparison below catches both ends
    // of the range.
    auto const index = static_cast<std::size_t>(value);
    return index < names.size() ? names[index] : "";
}

struct Location {
    PsdNetwork const* network = nullptr;
    PsdStation const* station = nullptr;
};

// The type decides which lookup the id goes to. Both pointers stay null when the id is not found
// or the type has no branch here, so callers must expect null.
Location location_of(Psd const& psd, PsdObjectType type, std::uint32_t id) {
    if (type == PsdObjectType::kBusbar || type == PsdObjectType::kFeeder) {
        if (auto const* node = PsdFindNodeById(psd, id)) return {node->network, node->station};
    } else if (type >= PsdObjectType::kSwitch && type <= PsdObjectType::kSource) {
        if (auto const* branch = PsdFindBranchById(psd, id)) return {branch->network, branch->station};
    } else if (type == PsdObjectType::kDevice) {
        if (auto const* device = PsdFindDeviceById(psd, id)) {
            // A device has its own station, but its network is that of the node it monitors, and
            // null without one.
            return {device->monitored_node != nullptr ? device->monitored_node->network : nullptr, device->station};
        }
    }
    return {};
}

Markup flags_element(MessageFlags flags) {
    using enum MessageFlags;
    // Gives 1 or 0 for a single flag, while All carries the whole set as a decimal number: kAlarm
    // with kEvent gives All="18", Alarm="1" and Event="1".
    auto const bit = [&](MessageFlags flag) { return has_any(flags, flag) ? 1 : 0; };
    return html_format(
        "<FLAGS All=\"%d\" Normal=\"%d\" Alarm=\"%d\" Failure=\"%d\" Measurement=\"%d\" Event=\"%d\" "
        "Statistical=\"%d\" Admin=\"%d\" />\n",
        to_underlying(flags), bit(kNormal), bit(kAlarm), bit(kFailure), bit(kMeasurement), bit(kEvent),
        bit(kStatistical), bit(kAdmin));
}

}  // namespace

void msglist_add(MessageList& list, MessageListEntry entry) {
    constexpr std::pair<std::string MessageListEntry::*, std::size_t> kLongest[] = {
        {&MessageListEntry::text, 127},      {&MessageListEntry::details, 127}, {&MessageListEntry::unit, 14},
        {&MessageListEntry::value_text, 64}, {&MessageListEntry::element, 63},  {&MessageListEntry::focus_element, 127},
    };
    for (auto const& [field, length] : kLongest) entry.*field = cut(entry.*field, length);
    // Taken before the entry is appended, so numbering starts at 0 and matches the index as long
    // as the list is neither reordered nor thinned out.
    entry.sequence = static_cast<int>(list.size());
    list.push_back(std::move(entry));
}

void msglist_write_xml(std::string& xml, MessageListEntry const& entry, Psd const& psd, std::string_view page_name) {
    auto const [network, station] = location_of(psd, entry.element_type, entry.element_id);
    // A message whose instant is not known has no RelativeTime, which no reader could take for an instant.
    Markup const instant{entry.relative_time ? str_printf(" RelativeTime=\"%5.3f\"", *entry.relative_time) : ""};
    Markup element = html_format(
        "<MESSAGE Class=\"%s\"%s Purpose=\"%s\" GroupNumber=\"%d\" Code=\"%d\" Text=\"%s\" "
        "Details=\"%s\" Value=\"%g\" Unit=\"%s\" ValueText=\"%s\" Importance=\"%5.3f\" Quality=\"%5.3f\" "
        "Weight=\"%5.3f\" >\n",
        name_in(kClassNames, entry.message_class), instant, name_in(kPurposeNames, entry.purpose), entry.group,
        entry.code, entry.text, entry.details, entry.value, entry.unit, entry.value_text, entry.importance,
        entry.quality, entry.weight);
    element += flags_element(entry.flags);
    element +=
        html_format("<PSD Network=\"%s\" Station=\"%s\" ElementType=\"%s\" Element=\"%s\" />\n", name_of(network),
                    name_of(station), name_in(PsdObjectTypeNames, entry.element_type), entry.element);
    element +=
        html_format("<FOCUS Network=\"%s\" VoltageLevel=\"%s\" Station=\"%s\" Element=\"%s\" />\n", label_of(network),
                    network != nullptr ? network->voltage_level.c_str() : "", label_of(station), entry.focus_element);
    if (!page_name.empty()) element += html_format("<HTML_REPORT Name=\"%s\" />\n", page_name);
    xml += element.text + "</MESSAGE>\n";
}

}  // namespace qxeva
