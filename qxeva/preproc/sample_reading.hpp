#pragma once

#include <cstdint>
#include <vector>

#include "frame/status.hpp"
#include "platform/files.hpp"
#include "preproc/estimation/phasor_estimation.hpp"
#include "records/channels.hpp"

namespace qxeva {

/// Reads and scales the samples of the record's analog channel `index` from its series file, and sets the channel's
/// extremes, resolution and range. After a failure the samples are all 0.
Status ReadAnalogSamples(AnalogChannel& channel, platform::File& bin_file, int index, SampleWindow wanted);

/// The same for binary channel `index` of a record with `analog_count` linked analog channels: one byte a sample.
Status ReadBinarySamples(platform::File& bin_file, int index, int analog_count, SampleWindow wanted,
                         std::vector<std::uint8_t>& samples);

}  // namespace qxeva
