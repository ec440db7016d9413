/*
 * Picks the channels of a record that signal pre-processing can use, up to a limit for each kind,
 * and settles the nominal frequency from the networks on which the picked analog channels measure.
 * A selection points into the record's own channel lists, so these must not be refilled or resized
 * while it is in use. The frequency is updated channel by channel, which makes the order of the
 * selection matter.
 */
#include "preproc/channel_selection.hpp"

#include <algorithm>
#include <cmath>

#include "frame/messages.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

bool is_usable(AnalogChannel const& channel) { return channel.is_voltage() || channel.is_current(); }
bool is_usable(BinaryChannel const& channel) { return channel.information_code != PsdBinarySignal::kUndefined; }

template <typename RecordChannel>
int count_usable(std::vector<RecordChannel> const& channels) {
    return static_cast<int>(std::ranges::count_if(channels, [](auto const& channel) { return is_usable(channel); }));
}

template <typename RecordChannel>
std::vector<SelectedChannel<RecordChannel>> select(std::vector<RecordChannel>& channels, std::uint32_t limit,
                                                   Status too_many, char const* count_name, std::string const& path) {
    std::vector<SelectedChannel<RecordChannel>> selected;
    for (int index = 0; index < std::ssize(channels); ++index) {
        // The index counts the unusable channels too: of a current, an unusable channel and a
        // voltage, the entries get 0 and 2.
        if (is_usable(channels[index])) selected.push_back({&channels[index], index});
    }
    // All usable channels are gathered before the cut, so that an excess can be noticed. Exactly
    // `limit` channels pass without a message; the message gives the limit, not the number found.
    if (selected.size() > limit) {
        selected.resize(limit);
        msg_number_printf(too_many, MsgLevel::kUnspecified, "%s=%u in file %s", count_name, limit, path.c_str());
    }
    return selected;
}

/// The network whose nominal frequency a channel's signal has: that of its station node or switch; none without one.
PsdNetwork const* network_for_frequency(AnalogChannel const& channel) {
    if (auto const* node = measured_station_node(channel)) return node->network;
    auto const* branch = channel.psd_channel != nullptr ? channel.psd_channel->monitored_branch : nullptr;
    // Of the branches only a switch gives a network; a channel on another kind of branch has no
    // say in the frequency.
    return branch != nullptr && branch->branch_kind == PsdBranchKind::kSwitch ? branch->network : nullptr;
}

}  // namespace

bool contradicts_recorded_frequency(double described, double recorded) {
    constexpr double kFarthestShare = 0.1;
    // A recorded 50 Hz accepts 45 to 55 Hz, so that 60 and 16.7 Hz contradict it. A recorded value
    // of zero or less states nothing and is not contradicted.
    return recorded > 0 && std::abs(described - recorded) > kFarthestShare * recorded;
}

PsdNode const* measured_station_node(AnalogChannel const& channel) {
    // A channel without a description has no node, and gets the same null as one that measures
    // something else.
    auto const* node = channel.psd_channel != nullptr ? channel.psd_channel->monitored_node : nullptr;
    if (node == nullptr) return nullptr;
    return node->node_kind == PsdNodeKind::kBusbar || node->node_kind == PsdNodeKind::kFeeder ? node : nullptr;
}

int CountUsableChannels(QueuedFile const& record) {
    int const analog = count_usable(record.analog_channels);
    int const binary = count_usable(record.binary_channels);
    QX_TRACE(3, "%d usable analog channels (sampled voltage or current) selected out of %u useful channels on file\n",
             analog, record.analog_channel_count());
    QX_TRACE(3, "%d usable binary channels (information code available) selected out of %u useful channels on file\n",
             binary, record.binary_channel_count());
    return analog + binary;
}

std::vector<SelectedAnalog> SelectAnalogChannels(QueuedFile& record, std::uint32_t limit) {
    return select(record.analog_channels, limit, kTooManyAnalogChannels, "nb_analog_channels", record.path);
}

std::vector<SelectedBinary> SelectBinaryChannels(QueuedFile& record, std::uint32_t limit) {
    return select(record.binary_channels, limit, kTooManyBinaryChannels, "nb_bin_channels", record.path);
}

void NominalFrequencyFromDescription(std::span<SelectedAnalog const> channels, NominalFrequency& frequency) {
    using enum NominalFrequency::Source;
    constexpr double kSame = 1e-6;
    for (auto const& selected : channels) {
        auto const* network = network_for_frequency(*selected.channel);
        if (network == nullptr) continue;
        // The record keeps its own where the description is of another kind of network: the note on the answer says so.
        if (frequency.source == kRecord && contradicts_recorded_frequency(network->nominal_frequency, frequency.hertz))
            continue;
        // The default is only a starting value, so a network replaces it without a message.
        // Otherwise the code tells whether the value came from the record or from an earlier
        // channel's network.
        if (frequency.source != kDefault && std::abs(network->nominal_frequency - frequency.hertz) > kSame) {
            msg_number_printf(frequency.source == kRecord ? kRecordFrequencyDiffers : kNetworkFrequenciesDiffer,
                              MsgLevel::kUnspecified, "%g<>%g", network->nominal_frequency, frequency.hertz);
        }
        frequency = {network->nominal_frequency, kDescription};
    }
}

}  // namespace qxeva
