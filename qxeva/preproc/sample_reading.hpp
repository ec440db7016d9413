#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frame/status.hpp"
#include "preproc/estimation/phasor_estimation.hpp"
#include "records/channels.hpp"

namespace qxeva {

/// Reads and scales the samples of the record's analog channel `index` from its series file, and sets the channel's
/// extremes, resolution and range. After a failure the samples are all 0.
Status ReadAnalogSamples(AnalogChannel& channel, std::string const& bin_path, int index, SampleWindow wanted);

/// The same for binary channel `index` of a record with `analog_count` linked analog channels: one byte a sample.
Status ReadBinarySamples(std::string const& bin_path, int index, int analog_count, SampleWindow wanted,
                         std::vector<std::uint8_t>& samples);

}  // namespace qxeva
