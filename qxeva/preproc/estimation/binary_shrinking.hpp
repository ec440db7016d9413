#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "preproc/estimation/estimator.hpp"
#include "records/channel_states.hpp"

namespace qxeva {

/// The states of a binary channel, of which `samples` holds one byte a sample. When there are more than `limit`,
/// that is reported and the last one kept runs to the end.
std::vector<BinaryState> pst_shrink_channel(SignalEstimator const& estimator, std::span<std::uint8_t const> samples,
                                            int limit);

}  // namespace qxeva
