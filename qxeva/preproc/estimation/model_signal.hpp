#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/status.hpp"

namespace qxeva {

/// A waveform from "DiaSign.txt". It is compared with a record sample by sample, whatever the sampling rates.
struct ModelSignal {
    std::vector<float> samples;
    float projection_threshold = 1.0F;  ///< A match needs a larger cosine between model and signal.
};

/// Reads the first `most_samples` samples of the model `name`.
Status pst_read_model_signal(std::string const& path, std::string_view name, int most_samples, ModelSignal& model);

struct ModelMatch {
    int offset = 0;
    float squared_cosine = 0.0F;
};

/// Where in `x` the model fits best, whatever its size and sign.
ModelMatch pst_best_match(std::span<float const> model, std::span<float const> x);

}  // namespace qxeva
