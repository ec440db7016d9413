/*
 * Reads a reference waveform from a sectioned text file and finds where a signal resembles it
 * most. The reader moves through the file once, from the section's heading over its parameters to
 * the samples, so the order of the calls is the order of the lines. The matcher is independent of
 * the file: it slides the model along the signal and compares shapes by their squared cosine.
 */
#include "preproc/estimation/model_signal.hpp"

#include <algorithm>
#include <numeric>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/text_file.hpp"
#include "preproc/estimation/sliding_sums.hpp"
#include "preproc/status_codes.hpp"

namespace qxeva {
namespace {

constexpr std::size_t kLineLength = 127;

using Line = std::optional<std::string_view>;

// Consumes lines up to and including the match, so the next read starts behind it. The end of the
// file gives an empty result.
Line find_line(platform::TextReader& file, std::string_view beginning) {
    Line line = file.next_line(kLineLength);
    while (line && !line->starts_with(beginning)) line = file.next_line(kLineLength);
    return line;
}

/// The number behind `key`, if the line starts with that and the number lies within the bounds.
template <typename Number>
std::optional<Number> value_of(Line line, std::string_view key, std::optional<Number> (*scan)(std::string_view),
                               Number lowest, Number highest) {
    // Both bounds are allowed values. A NaN fails the comparisons and is refused like a number out
    // of range.
    if (!line || !line->starts_with(key)) return std::nullopt;
    auto const value = scan(line->substr(key.size()));
    return value && *value >= lowest && *value <= highest ? value : std::nullopt;
}

}  // namespace

Status pst_read_model_signal(std::string const& path, std::string_view name, int most_samples, ModelSignal& model) {
    constexpr std::string_view kFirstKey = "SamplingFrequency=";
    model.samples.clear();
    auto file = platform::TextReader::open(path);
    if (!file) return kModelSignalNotOpened;
    auto const next_line = [&] { return file->next_line(kLineLength); };

    // The two frequencies are only checked, not kept. Other lines may stand before the sampling
    // frequency, but the three keys after it must follow line by line in this order.
    if (!find_line(*file, std::string{"["}.append(name)) ||
        !value_of(find_line(*file, kFirstKey), kFirstKey, scan_float, 600.0F, 20000.0F) ||
        !value_of(next_line(), "FundamentalFrequency=", scan_float, 45.0F, 65.0F)) {
        return kModelSignalMalformed;
    }
    auto const threshold = value_of(next_line(), "ProjectionThreshold=", scan_float, 0.01F, 1.0F);
    auto const count = value_of(next_line(), "NbSamples=", scan_int, 2, 1000);
    if (!threshold || !count) return kModelSignalMalformed;

    model.projection_threshold = *threshold;
    while (std::ssize(model.samples) < std::min(most_samples, *count)) {
        auto const sample = scan_float(next_line().value_or(""));
        if (!sample) break;
        model.samples.push_back(*sample);
    }
    // A shorter model is still a success: the caller gets `kOk` with the samples read so far, and
    // must look at their number.
    if (std::ssize(model.samples) < *count) {
        QX_TRACE(1, "  Cannot read complete model signal from %s: %zu .LT. %d\n", path.c_str(), model.samples.size(),
                 *count);
    }
    return kOk;
}

ModelMatch pst_best_match(std::span<float const> model, std::span<float const> x) {
    constexpr float kLeastEnergy = 1e-9F;
    // Written as a negated comparison so that a NaN energy also ends in "no match".
    float const model_energy = std::inner_product(model.begin(), model.end(), model.begin(), 0.0F);
    if (!(model_energy > kLeastEnergy)) return {};

    std::vector<float> squares(x.size());
    std::ranges::transform(x, squares.begin(), [](float value) { return value * value; });
    std::vector<float> const energies = sliding_dot_products<float>(squares, std::vector(model.size(), 1.0F));
    std::vector<float> const products = sliding_dot_products<float>(x, model);

    ModelMatch best;
    for (int offset = 0; offset < std::ssize(products); ++offset) {
        // A nearly silent stretch has no shape to compare, and its energy would be a divisor close
        // to 0.
        if (!(energies[offset] > kLeastEnergy)) continue;
        // Squaring drops the sign, and the energies cancel the size. The model {1, 2} in {0, -2,
        // -4} gives 16 / (4 * 5) = 0.8 at offset 0 and 100 / (20 * 5) = 1 at offset 1, which wins.
        // Equal values keep the earlier offset.
        float const squared_cosine = products[offset] * products[offset] / (energies[offset] * model_energy);
        if (squared_cosine > best.squared_cosine) best = {offset, squared_cosine};
    }
    return best;
}

}  // namespace qxeva
