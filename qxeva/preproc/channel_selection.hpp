#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "records/queued_file.hpp"

/// Which channels of a record signal pre-processing works on: voltages, currents, and contacts with a known meaning.
namespace qxeva {

template <typename RecordChannel>
struct SelectedChannel {
    RecordChannel* channel;
    int index;  ///< In the record's list of analog or binary channels.
};

using SelectedAnalog = SelectedChannel<AnalogChannel>;
using SelectedBinary = SelectedChannel<BinaryChannel>;

/// Analog and binary together, before the limits.
int CountUsableChannels(QueuedFile const& record);

/// The first `limit` usable channels, in record order. More than that are reported.
std::vector<SelectedAnalog> SelectAnalogChannels(QueuedFile& record, std::uint32_t limit);
std::vector<SelectedBinary> SelectBinaryChannels(QueuedFile& record, std::uint32_t limit);

struct NominalFrequency {
    enum class Source { kDefault, kRecord, kDescription };

    float hertz = 50.0F;
    Source source = Source::kDefault;
};

/// Takes the frequency of the network on which the last channel measures, and reports each disagreement on the way;
/// a record's own frequency stays where the description contradicts it.
void NominalFrequencyFromDescription(std::span<SelectedAnalog const> channels, NominalFrequency& frequency);

/// The busbar or feeder node that the channel measures; null when it measures something else.
PsdNode const* measured_station_node(AnalogChannel const& channel);

/// Whether a described nominal frequency is that of another kind of network than the one that a record states or its
/// signals run at. Networks run within a few tenths of a hertz of their nominal frequency, and the nominal frequencies
/// in use (16.7, 50 and 60 Hz) lie a sixth and more apart, so that the record's own value is the one to analyse with.
bool contradicts_recorded_frequency(double described, double recorded);

}  // namespace qxeva
