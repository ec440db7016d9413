/*
 * Turns the text of message definitions into a list and counts how often they hold over the
 * recorded states of a channel. Parsing is a chain in which each function eats the front of the
 * same string view: parse_definition lets parse_channel take the channel, takes the condition word
 * itself and leaves the remainder to parse_message. Whether the channel is analog is settled
 * first, because that selects the condition table and decides whether a level is required.
 * Evaluation reads the finished list and changes nothing in it.
 */
#include "monitoring/programmable_messages.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "frame/strings.hpp"
#include "monitoring/status_codes.hpp"
#include "platform/text_file.hpp"

namespace qxeva {
namespace {

using Condition = ProgrammableCondition;

constexpr std::size_t kLongestLine = 255;
constexpr std::size_t kShortestDefinition = 14;
constexpr std::size_t kLongestText = 80;
constexpr int kLargestNumber = 999;

// A word is looked up only in the table of its channel kind, so RISE on an analog channel is an
// unknown condition.
constexpr Keyword<Condition> kAnalogConditions[] = {
    {"NONE", Condition::kNone}, {"RMS_LT", Condition::kRmsBelow}, {"RMS_GT", Condition::kRmsAbove}};
constexpr Keyword<Condition> kBinaryConditions[] = {{"NONE", Condition::kNone}, {"LOW", Condition::kLow},
                                                    {"HIGH", Condition::kHigh}, {"RISE", Condition::kRise},
                                                    {"FALL", Condition::kFall}, {"TOGGLE", Condition::kToggle}};
constexpr Keyword<MsgLevel> kLevels[] = {
    {"E", MsgLevel::kError}, {"O", MsgLevel::kOff}, {"S", MsgLevel::kStatement}, {"W", MsgLevel::kWarning}};

// Callers must name Value themselves, because it cannot be deduced from a plain array passed as a
// span.
template <typename Value>
std::optional<Value> find_exactly(std::span<Keyword<Value> const> table, std::string_view word) {
    auto const row = std::ranges::find(table, word, &Keyword<Value>::word);
    return row == table.end() ? std::nullopt : std::optional{row->value};
}

/// Takes the next run of characters other than the delimiters, and the one delimiter behind it; empty at the end.
std::string_view take_field(std::string_view& rest, std::string_view delimiters) {
    // A run of delimiters counts as one, so an empty field goes unseen: from ",,W" the next field
    // is W. Both min calls turn npos or an overshoot into the end of the view.
    rest.remove_prefix(std::min(rest.find_first_not_of(delimiters), rest.size()));
    std::string_view const field = rest.substr(0, rest.find_first_of(delimiters));
    rest.remove_prefix(std::min(field.size() + 1, rest.size()));
    return field;
}

/// "device",A,3,"key id"
bool parse_channel(std::string_view& rest, ProgrammableMessage& message) {
    // The name ends at a quote followed by a comma, so it may hold commas itself. Index 0 is the
    // opening quote, which makes name_end - 1 its length.
    std::size_t const name_end = rest.find("\",", 1);
    if (name_end == std::string_view::npos || name_end - 1 > kPsdNameLength) return false;
    message.device_name = rest.substr(1, name_end - 1);
    rest.remove_prefix(name_end + 2);

    std::string_view const kind = take_field(rest, ",");
    auto const key_type = scan_int(take_field(rest, ","));
    // Splitting at quotes lets the key id hold commas. The comma behind the closing quote stays in
    // the view and is skipped by the next take_field.
    std::string_view const key_id = take_field(rest, "\"");
    message.analog = kind.starts_with('A');
    // The fallback 0 only gives the cast a value; the return below refuses a missing key type.
    message.key_type = PsdChannelKeyType{static_cast<std::int16_t>(key_type.value_or(0))};
    message.key_id = key_id;
    return (message.analog || kind.starts_with('B')) && key_type && !key_id.empty() && key_id.size() <= kPsdLabelLength;
}

/// level,W,12,"text"
bool parse_message(std::string_view rest, ProgrammableMessage& message) {
    // A binary definition must have this field too, or the later ones would shift, but its content
    // is ignored and 0 is stored.
    auto const level = scan_float(take_field(rest, ","));
    // Only the first letter counts, so W and Warning are the same level.
    auto const message_level = find_exactly<MsgLevel>(kLevels, take_field(rest, ",").substr(0, 1));
    auto const number = scan_int(take_field(rest, ","));
    std::string_view const text = take_field(rest, "\"");
    if ((message.analog && !level) || !message_level || !number || *number < 0 || *number > kLargestNumber ||
        text.empty()) {
        return false;
    }
    message.level = message.analog ? level.value_or(0.0F) : 0.0F;
    message.message_level = *message_level;
    message.number = *number;
    // An overlong text is no error, unlike an overlong device name or key id.
    message.text = cut(text, kLongestText);
    return true;
}

Status parse_definition(std::string_view line, ProgrammableMessage& message) {
    if (!parse_channel(line, message)) return kProgMessSyntaxError;
    // From ',RMS_GT,100,W,12,"text"' this takes RMS_GT and leaves '100,W,12,"text"' for
    // parse_message.
    std::string_view const keyword = take_field(line, "\",");
    if (keyword.empty()) return kProgMessSyntaxError;
    auto const condition = message.analog ? find_exactly<Condition>(kAnalogConditions, keyword)
                                          : find_exactly<Condition>(kBinaryConditions, keyword);
    if (!condition) return kProgMessUnknownCondition;
    message.condition = *condition;
    return parse_message(line, message) ? kOk : kProgMessSyntaxError;
}

bool concerns(ProgrammableMessage const& message, Channel const& channel) {
    return message.analog == channel.IsAnalog() && message.names(channel.device_name, channel.key_type, channel.key_id);
}

bool holds(Condition condition, std::span<BinaryState const> states, std::size_t i) {
    bool const set = states[i].value != 0;
    // A change belongs to the entry before it, and the last entry has none. Values 0,1,1,0 give
    // RISE at index 0, FALL at index 2 and TOGGLE at both.
    bool const changes = i + 1 < states.size() && (states[i + 1].value != 0) != set;
    switch (condition) {
        case Condition::kLow: return !set;
        case Condition::kHigh: return set;
        case Condition::kRise: return changes && !set;
        case Condition::kFall: return changes && set;
        case Condition::kToggle: return changes;
        default: return false;
    }
}

bool holds(ProgrammableMessage const& message, ChannelStateSummary const& summary) {
    // An rms equal to the level counts as below. A condition of kNone matches neither side.
    return summary.rms_valid &&
           message.condition == (summary.rms > message.level ? Condition::kRmsAbove : Condition::kRmsBelow);
}

}  // namespace

Status progmess_parse(std::string_view text, std::vector<ProgrammableMessage>& definitions) {
    definitions.clear();
    platform::TextReader file{std::string{text}};
    while (!file.at_end()) {
        std::string_view line = file.next_line(kLongestLine).value_or("");
        line = line.substr(0, line.find("//"));
        // Short lines are skipped, not refused; the length test also keeps front() off an empty
        // line.
        if (line.size() < kShortestDefinition || line.front() != '"') continue;
        // The entry is added before it is parsed, so a faulty line leaves a partly filled last
        // element behind.
        if (Status const status = parse_definition(line, definitions.emplace_back()); status != kOk) return status;
    }
    return kOk;
}

Status progmess_load(std::string const& path, std::vector<ProgrammableMessage>& definitions) {
    definitions.clear();
    auto const text = platform::read_file(path);
    return text ? progmess_parse(*text, definitions) : kProgMessNoFile;
}

int progmess_eval_binary(std::span<ProgrammableMessage const> definitions, BinaryChannel const& channel) {
    int matches = 0;
    for (auto const& message : definitions) {
        if (!concerns(message, channel)) continue;
        for (std::size_t i = 0; i < channel.raw_changes.size(); ++i) {
            if (holds(message.condition, channel.raw_changes.span(), i)) ++matches;
        }
    }
    return matches;
}

int progmess_eval_analog(std::span<ProgrammableMessage const> definitions, AnalogChannel const& channel) {
    int matches = 0;
    for (auto const& message : definitions) {
        if (!concerns(message, channel)) continue;
        for (auto const& summary : channel.state_summaries) {
            if (holds(message, summary)) ++matches;
        }
    }
    return matches;
}

}  // namespace qxeva
