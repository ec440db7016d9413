/*
 * Ties the channels that a record holds to those that the description gives its recorder, and
 * keeps the ones that serve the analysis or that a programmable message names. Matching starts
 * from empty lists, looks up the recorder and links the analog channels, then the binary ones. The
 * reports on moved and on unrecorded channels read the lists that linking fills, so they have to
 * come after it. The record counts as usable as soon as one channel of either kind is linked.
 */
#include <algorithm>
#include <type_traits>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "preproc/record_scan.hpp"
#include "preproc/status_codes.hpp"
#include "psd/lookup.hpp"
#include "records/channel_links.hpp"

namespace qxeva {
namespace {

bool measures_element(PsdChannel const& described) {
    return described.monitored_node != nullptr || described.monitored_branch != nullptr;
}

// An analog channel needs a known quantity and phase besides the element it measures; without
// either of them its samples cannot be assigned to a phase voltage or current.
bool serves_analysis(PsdAnalogChannel const& described) {
    return measures_element(described) && described.quantity != PsdQuantity::kUndefined &&
           described.phase != PsdPhase::kUndefined;
}

// A contact can also serve through the device it monitors, so a binary channel without a node or
// branch may still pass.
bool serves_analysis(PsdBinaryChannel const& described) {
    return measures_element(described) || described.monitored_device != nullptr;
}

/// Where the record names its channel as the description names another channel of the recorder, the record's
/// channels have moved against the description's keys, as when a channel left out shifts those behind it. The channel
/// is still taken as its key says; what it is said to be and what it is named are both told.
template <typename Described>
void note_moved(PsdTable<Described> const& table, PsdDevice const& device, ChannelDescription const& recorded,
                Described const& described, std::vector<MovedChannel>& moved) {
    std::string_view const name = str_trim(recorded.label);
    // A channel without a name cannot tell whether it moved. Blanks at the ends and differences of
    // case do not count as a move.
    if (name.empty() || equals_ignoring_case(name, str_trim(described.label))) return;
    for (Described const& other : table) {
        // `described` is recognised by its address, so it has to be an element of `table` and not
        // a copy. Equal names at other recorders prove nothing here and are passed over.
        if (other.device != &device || &other == &described || !equals_ignoring_case(name, str_trim(other.label))) {
            continue;
        }
        // If the description has "IL1" under key 3 and "IL2" under key 4, and the record names its
        // key 3 "IL2", the entry is {3, "IL2", 4, "IL1"}. The first match ends the search, so a
        // recorded channel adds one entry at most; a name that the recorder's description does not
        // have adds none.
        moved.push_back({recorded.key_id, std::string{name}, other.key_id, described.label});
        return;
    }
}

// Runs through the channels in file order, so `channels` keeps that order. `find` gets the
// position in the file as well as the recorded channel; a channel for which it returns null is
// dropped without a report.
template <typename Described, typename RecordChannel>
void link_channels(Psd const& psd, PsdDevice const& device, std::vector<ChannelDescription> const& in_file,
                   std::span<ProgrammableMessage const> messages, auto find, PsdTable<Described> const& table,
                   std::vector<RecordChannel>& channels, std::vector<MovedChannel>& moved) {
    constexpr bool kAnalog = std::is_same_v<RecordChannel, AnalogChannel>;
    for (std::size_t position = 0; position < in_file.size(); ++position) {
        Described const* described = find(psd, device, in_file[position], position);
        if (described == nullptr) continue;
        // Noted before the channel is judged, so that a move is told even for a channel that is
        // then dropped.
        note_moved(table, device, in_file[position], *described, moved);
        // The kind is compared first, so that a message on a binary channel does not keep an
        // analog one with the same key.
        auto const names_it = [&](ProgrammableMessage const& message) {
            return message.analog == kAnalog &&
                   message.names(described->device->name, described->key_type, described->key_id);
        };
        // A channel of no use to the analysis still stays when a message names it, since the
        // message needs its values.
        if (serves_analysis(*described) || std::ranges::any_of(messages, names_it)) {
            channels.push_back(linked_channel(in_file[position], *described));
        } else {
            trace_link_removed();
        }
    }
}

/// The channels of transient records that the description gives the recorder for the analysis, and that the record
/// does not have: their contacts or quantities are missing from the analysis, which takes them as not recorded.
template <typename Described, typename RecordChannel>
void say_unrecorded(PsdTable<Described> const& described, PsdDevice const& device,
                    std::vector<RecordChannel> const& linked, QueuedFile& record, char const* kind) {
    std::vector<std::string> missing;
    for (Described const& channel : described) {
        // Only channels described as sampled values are expected in a transient record; others are
        // not missed.
        if (channel.device != &device || channel.value_type != PsdValueType::kSampleValue) continue;
        // What link_channels() drops fails this same test, so a channel that is in the record but
        // was dropped is not reported as missing.
        if (!serves_analysis(channel)) continue;
        if (std::ranges::any_of(linked, [&](RecordChannel const& own) { return own.psd_channel == &channel; })) {
            continue;
        }
        missing.push_back('"' + channel.label + "\" (" + channel.key_id + ')');
    }
    if (missing.empty()) return;
    // Appended, because the analog and the binary call share this list.
    record.missing_channels.insert(record.missing_channels.end(), missing.begin(), missing.end());
    std::string list;
    for (std::string const& channel : missing) list += (list.empty() ? "" : ", ") + channel;
    msg_number_printf(kDescribedChannelNotRecorded, MsgLevel::kWarning,
                      "%s: %zu %s channels that the description gives recorder %s are not in it: %s",
                      record.path.c_str(), missing.size(), kind, device.name.c_str(), list.c_str());
}

/// The first channel that moved tells what happened, the count how far it goes; a list would not fit a message.
void say_moved(QueuedFile const& record) {
    auto const& moved = record.moved_channels;
    if (moved.empty()) return;
    std::string const more = moved.size() > 1 ? str_printf("; %zu channels in all have moved", moved.size()) : "";
    msg_number_printf(kRecordChannelsMoved, MsgLevel::kWarning,
                      "%s: channel %s is \"%s\", which the description gives channel %s, and is taken as \"%s\"%s",
                      record.path.c_str(), moved[0].key_id.c_str(), moved[0].name.c_str(), moved[0].other_key.c_str(),
                      moved[0].taken_as.c_str(), more.c_str());
}

void trace_verdict(QueuedFile const& record, bool usable) {
    QX_TRACE(2, "  Record #%d is %s:\n", record.id, usable ? "usable" : "UNUSABLE");
    QX_TRACE(2, "  analog channels: total=%u, useful=%u\n", record.analog_count(), record.analog_channel_count());
    QX_TRACE(2, "  binary channels: total=%u, useful=%u\n", record.binary_count(), record.binary_channel_count());
    if (!usable) QX_TRACE(2, "  no useful channels of device %u have been found.\n", record.device_id);
}

}  // namespace

// Returns whether any channel was linked. An unknown device id leaves all four lists empty and
// gives false, with no message but the trace.
bool MatchRecordChannels(Psd const& psd, std::span<ProgrammableMessage const> messages, QueuedFile& record) {
    // Emptied first, so that matching a record again does not add to the results of the time
    // before.
    record.analog_channels.clear();
    record.binary_channels.clear();
    record.moved_channels.clear();
    record.missing_channels.clear();
    QX_TRACE(2, "Record #%d channels:\n", record.id);
    if (auto const* device = PsdFindDeviceById(psd, record.device_id)) {
        link_channels(psd, *device, record.analog_descriptions, messages, find_described_analog, psd.analog_channels,
                      record.analog_channels, record.moved_channels);
        link_channels(psd, *device, record.binary_descriptions, messages, find_described_binary, psd.binary_channels,
                      record.binary_channels, record.moved_channels);
        // Said once after both kinds are linked, so that the count covers them together. An analog
        // channel that moved is the one named, as those are entered first.
        say_moved(record);
        say_unrecorded(psd.analog_channels, *device, record.analog_channels, record, "analog");
        say_unrecorded(psd.binary_channels, *device, record.binary_channels, record, "binary");
    }
    bool const usable = !record.analog_channels.empty() || !record.binary_channels.empty();
    trace_verdict(record, usable);
    return usable;
}

}  // namespace qxeva
