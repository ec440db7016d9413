/*
 * Applies a text file of renaming commands to a description. RenamePSDObjects takes the file line
 * by line, run_command splits a line into a type word and two quoted texts and picks the
 * operation, and the PsdRename functions carry it out. Stations, bays and other objects are
 * reached through with_table, channels through change_channels. All of them work on the one Psd,
 * and psd.keys_changed() follows the changes to names and labels, so any new way of changing these
 * must call it too.
 */
#include "psd_io/rename/rename_commands.hpp"

#include <optional>

#include "frame/strings.hpp"
#include "platform/text_file.hpp"
#include "psd/channel_vocabulary.hpp"
#include "psd/keywords.hpp"
#include "psd/lookup.hpp"
#include "psd_io/import_values.hpp"

namespace qxeva {
namespace {

/// The record that carries the name and label of an object.
PsdObjectHead& head_of(Psd& psd, PsdNodeElement const& element) { return psd.nodes.edit(*element.node); }
PsdObjectHead& head_of(Psd& psd, PsdBranchElement const& element) { return psd.branches.edit(*element.branch); }
PsdObjectHead& head_of(Psd& psd, PsdStation const& station) { return psd.stations.edit(station); }
PsdObjectHead& head_of(Psd& psd, PsdBay const& bay) { return psd.bays.edit(bay); }
PsdObjectHead& head_of(Psd& psd, PsdLine const& line) { return psd.lines.edit(line); }
PsdObjectHead& head_of(Psd& psd, PsdDevice const& device) { return psd.devices.edit(device); }

/// Calls `action(table, finder by name)` for a type whose objects can be renamed.
template <class Action>
void with_table(Psd& psd, std::string_view type_word, Action action) {
    // Channels are not among these types; change_channels handles them. Any other type word ends
    // in `default`, so the command changes nothing and no message is posted here.
    switch (PsdParseObjectType(type_word)) {
        case PsdObjectType::kStation: return action(psd.stations, PsdFindStationByName);
        case PsdObjectType::kBay: return action(psd.bays, PsdFindBayByName);
        case PsdObjectType::kBusbar: return action(psd.busbars, PsdFindBusbarByName);
        case PsdObjectType::kFeeder: return action(psd.feeders, PsdFindFeederByName);
        case PsdObjectType::kSwitch: return action(psd.switches, PsdFindSwitchByName);
        case PsdObjectType::kLine: return action(psd.lines, PsdFindLineByName);
        case PsdObjectType::kDevice: return action(psd.devices, PsdFindDeviceByName);
        default: return;
    }
}

// A name that is not found changes nothing. keys_changed() has to come after `change`, when the
// new name or label is in place.
template <class Change>
void change_object(Psd& psd, std::string_view type_word, std::string_view name, Change change) {
    with_table(psd, type_word, [&](auto const& /*table*/, auto find) {
        if (auto const* object = find(psd, name)) {
            change(head_of(psd, *object));
            psd.keys_changed();
        }
    });
}

// `change` is compiled for both channel types, so it must accept an analog and a binary channel
// even if only one kind is ever asked for.
template <class Change>
void change_channels(Psd& psd, std::string_view type_word, Change change) {
    PsdObjectType const type = PsdParseObjectType(type_word);
    if (type == PsdObjectType::kAnalogChannel) {
        for (auto& channel : psd.analog_channels) change(channel);
    } else if (type == PsdObjectType::kBinaryChannel) {
        for (auto& channel : psd.binary_channels) change(channel);
    }
    psd.keys_changed();
}

// Does not check whether the prefix is already there: "A_" turns "Bay1" into "A_Bay1", and a
// second run gives "A_A_Bay1". The result is held to kPsdNameLength.
void put_prefix(PsdObjectHead& head, std::string_view prefix) {
    head.name = cut(std::string{prefix} + head.name, kPsdNameLength);
}

// A monitored node goes before a monitored branch. The result is null when the channel has
// neither.
PsdObjectHead const* monitored_element(PsdChannel const& channel) {
    if (channel.monitored_node != nullptr) return channel.monitored_node;
    return channel.monitored_branch;
}

std::optional<std::string> generated_label(PsdAnalogChannel const& channel) {
    auto const* object = monitored_element(channel);
    if (object == nullptr || channel.quantity == PsdQuantity::kUndefined || channel.phase == PsdPhase::kUndefined) {
        return std::nullopt;
    }
    return object->name + ", " + PsdChannelLabel(channel.phase, channel.quantity);
}

// Unlike an analog channel, a binary one falls back to its monitored device when it has neither
// node nor branch.
std::optional<std::string> generated_label(PsdBinaryChannel const& channel) {
    auto const* object = monitored_element(channel);
    if (object == nullptr) object = channel.monitored_device;
    if (object == nullptr || channel.binary_signal == PsdBinarySignal::kUndefined) return std::nullopt;
    return object->name + ", " + PsdBinarySignalKeyword(channel.binary_signal);
}

struct Arguments {
    std::string_view type_word;
    std::string_view text1;
    std::string_view text2;
};

// From CHANGE_LABEL,BAY,"B1","North" the part after the second comma is ,"B1","North" and
// splitting it at the quotes gives five fields, of which [1] is B1 and [3] is North. Commas within
// the quotes do no harm. The result holds views, so it must not outlive the text of the line.
std::optional<Arguments> arguments_of(std::string_view line) {
    auto const first_comma = line.find(',');
    if (first_comma == std::string_view::npos) return std::nullopt;
    line.remove_prefix(first_comma + 1);
    auto const second_comma = line.find(',');
    if (second_comma == std::string_view::npos) return std::nullopt;

    constexpr std::size_t kFieldsAroundFourQuotes = 5;
    auto const fields = split(line.substr(second_comma), '"');
    if (fields.size() < kFieldsAroundFourQuotes) return std::nullopt;
    return Arguments{line.substr(0, second_comma), fields[1], fields[3]};
}

// A first text of "*" means all objects of the type, and with the type word ALL those of the seven
// types below. Any other first text names a single object.
void prefix_name(Psd& psd, Arguments const& arguments) {
    if (arguments.text1 != "*") {
        PsdRenamePrefixObject(psd, arguments.type_word, arguments.text1, arguments.text2);
    } else if (arguments.type_word != "ALL") {
        PsdRenamePrefixByType(psd, arguments.type_word, arguments.text2);
    } else {
        for (auto const* type_word : {"STATION", "BAY", "BUSBAR", "FEEDER", "SWITCH", "LINE", "DEVICE"}) {
            PsdRenamePrefixByType(psd, type_word, arguments.text2);
        }
    }
}

/// A text that holds a NUL would name another object, or be stored only up to the NUL, as no reader of the
/// description could tell from the name that the file gives.
bool text_holds_nul(Arguments const& arguments, FilePlace place) {
    constexpr std::string_view kOutcome = "the line is not applied";
    return said_to_hold_nul(arguments.text1, place, "its first text", kOutcome) ||
           said_to_hold_nul(arguments.text2, place, "its second text", kOutcome);
}

void run_command(Psd& psd, std::string_view line, FilePlace place) {
    auto const arguments = arguments_of(line);
    if (!arguments) return;
    auto const holds = [line](std::string_view word) { return line.find(word) != std::string_view::npos; };
    // Generating a label uses neither text, so the check for a NUL is left out for it. The line
    // must still hold four quotes, or arguments_of has already turned it away.
    bool const generates = !holds("PREFIX_NAME") && !holds("CHANGE_LABEL") && holds("GENERATE_LABEL");
    if (!generates && text_holds_nul(*arguments, place)) return;
    // The order of the tests matters: CHANGE_LABEL is also found in CHANGE_LABEL_BEGIN, so the
    // longer word must be tried first.
    if (holds("PREFIX_NAME")) {
        prefix_name(psd, *arguments);
    } else if (holds("CHANGE_LABEL_BEGIN")) {
        PsdRenameChangeLabelBegin(psd, arguments->type_word, arguments->text1, arguments->text2);
    } else if (holds("CHANGE_LABEL")) {
        PsdRenameChangeLabel(psd, arguments->type_word, arguments->text1, arguments->text2);
    } else if (generates) {
        PsdRenameGenerateLabel(psd, arguments->type_word);
    }
}

}  // namespace

Status RenamePSDObjects(Psd& psd, std::string const& path) {
    auto file = platform::TextReader::open_named(path);
    if (!file) return kRenameFileNotOpened;
    // Commands take effect at once, so a later line must use the names that earlier lines have
    // set. A line that cannot be split or finds no object does not alter the returned kOk.
    while (auto const line = file->next_line()) {
        if (!line->starts_with(';')) run_command(psd, *line, {path, file->line_number()});
    }
    return kOk;
}

void PsdRenamePrefixByType(Psd& psd, std::string_view type_word, std::string_view prefix) {
    with_table(psd, type_word, [&](auto const& table, auto /*find*/) {
        for (auto const& object : table) put_prefix(head_of(psd, object), prefix);
        psd.keys_changed();
    });
}

void PsdRenamePrefixObject(Psd& psd, std::string_view type_word, std::string_view name, std::string_view prefix) {
    change_object(psd, type_word, name, [&](PsdObjectHead& head) { put_prefix(head, prefix); });
}

void PsdRenameChangeLabel(Psd& psd, std::string_view type_word, std::string_view name, std::string_view label) {
    change_object(psd, type_word, name, [&](PsdObjectHead& head) { head.label = cut(label, kPsdLabelLength); });
}

void PsdRenameChangeLabelBegin(Psd& psd, std::string_view type_word, std::string_view old_begin,
                               std::string_view new_begin) {
    // An empty `old_begin` matches every label, so `new_begin` is then put in front of all of
    // them. Otherwise only the beginning changes: with "IL" and "I L", "IL1" becomes "I L1".
    change_channels(psd, type_word, [&](PsdChannel& channel) {
        if (!channel.label.starts_with(old_begin)) return;
        channel.label = cut(channel.label.replace(0, old_begin.size(), new_begin), kPsdLabelLength);
    });
}

void PsdRenameGenerateLabel(Psd& psd, std::string_view type_word) {
    change_channels(psd, type_word, [](auto& channel) {
        if (auto const label = generated_label(channel)) {
            channel.label = cut(*label, kPsdLabelLength);
        } else {
            // Without an object or a defined signal the old label stays and the channel is marked
            // instead. A label that could be generated does not clear an earlier mark.
            channel.conf_in_progress = true;
        }
    });
}

void PsdRenameStation(Psd& psd, std::string_view type_word, std::string_view name, std::string_view new_name) {
    // Other type words are turned away here because change_object would rename their objects as
    // well. The station's label stays as it is.
    if (PsdParseObjectType(type_word) != PsdObjectType::kStation) return;
    change_object(psd, type_word, name, [&](PsdObjectHead& head) { head.name = cut(new_name, kPsdNameLength); });
}

}  // namespace qxeva
