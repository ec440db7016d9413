#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "preproc/estimation/estimator.hpp"
#include "records/channel_states.hpp"

namespace qxeva {

/// The states of a binary channel, and what did not fit.
struct ShrunkChannel {
    std::vector<BinaryState> states;
    std::size_t changes_left_out = 0;
    float left_out_from = 0.0F;  ///< Seconds from the record's first sample to the first change left out.
};

/// The states of a binary channel, of which `samples` holds one byte a sample. When there are more than `limit`,
/// that is reported and the last one kept runs to the end; the changes after it are counted.
ShrunkChannel pst_shrink_channel(SignalEstimator const& estimator, std::span<std::uint8_t const> samples, int limit);

}  // namespace qxeva
