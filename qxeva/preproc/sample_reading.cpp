#include "preproc/sample_reading.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "frame/messages.hpp"
#include "preproc/status_codes.hpp"
#include "records/bin_file.hpp"

namespace qxeva {
namespace {

namespace series = bx::bxetr;

/// No voltage or current comes near this, and sums of squares of larger values would overflow single precision.
constexpr double kLargestValue = 1e15;

std::optional<series::BxSeries> read_series(platform::File& bin_file, int number) {
    if (!bin_file.is_open()) return std::nullopt;
    try {
        return series::getSeries(static_cast<std::size_t>(number), bin_file);
    } catch (series::BxetrException const&) {
        return std::nullopt;
    }
}

/// The declared range is often wider than the converter's, so the resolution is taken as 16 bits at best.
void set_range_and_step(AnalogChannel& channel) {
    constexpr float kStepsIn16Bits = 32768.0F;
    constexpr float kStepsIn12Bits = 2048.0F;
    constexpr float kSmallestStep = 1e-5F;
    double const range = std::max(std::abs(channel.range_min), std::abs(channel.range_max));
    channel.range = static_cast<float>(std::min(range, kLargestValue));
    channel.step = std::abs(channel.factor_f32);
    QX_TRACE(3, "  Range and resolution from channel properties: range=%g, step=%g\n", channel.range, channel.step);
    if (float const finest = channel.range / kStepsIn16Bits; channel.step < finest) {
        QX_TRACE(3, "  Channel ADC step too small (%g), clipped to %g for 16-bit resolution\n", channel.step, finest);
        channel.step = finest;
    }
    if (channel.step < kSmallestStep) {
        QX_TRACE(3, "  Channel ADC step too small (%g), clipped to %g\n", channel.step, kSmallestStep);
        channel.step = kSmallestStep;
        channel.range = std::max(channel.range, kStepsIn12Bits * kSmallestStep);
    }
}

template <typename Sample, typename Coefficient>
Status scale_samples(series::BxSeries&& encoded, SampleWindow wanted, AnalogChannel& channel) {
    series::BxValueSeries<Sample, Coefficient> const values{encoded.getSeriesType(), encoded.getDataSize(),
                                                            encoded.getKind(), std::move(encoded.getData())};
    auto const& coefficients = values.getCoefficients();
    if (coefficients.size() < 2 || wanted.end() > std::ssize(values.getSamples())) return kInputUnreadable;
    auto const raw = std::span{values.getSamples()}.subspan(wanted.start, wanted.length);

    Sample lowest = 0;
    Sample highest = 0;
    for (Sample const value : raw) {
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    double const raw_reach = std::max({1.0, -static_cast<double>(lowest), static_cast<double>(highest)});
    if (!(raw_reach * std::abs(coefficients[0]) + std::abs(coefficients[1]) < kLargestValue)) return kScalingAbsurd;

    auto const factor = static_cast<float>(coefficients[0]);
    auto const offset = static_cast<float>(coefficients[1]);
    auto const scale = [=](Sample value) { return static_cast<float>(value) * factor + offset; };
    std::ranges::transform(raw, channel.samples.begin(), scale);
    channel.factor = coefficients[0];
    channel.factor_f32 = factor;
    channel.raw_min = lowest;
    channel.raw_max = highest;
    channel.value_min = scale(lowest);
    channel.value_max = scale(highest);
    channel.range_min = channel.adc_min * channel.factor + offset;
    channel.range_max = channel.adc_max * channel.factor + offset;
    channel.range_from_properties = true;
    channel.scaled = true;
    set_range_and_step(channel);
    return kOk;
}

template <typename Sample>
Status scale_by_format(series::BxSeries&& encoded, SampleWindow wanted, AnalogChannel& channel) {
    switch (encoded.getData().front()) {
        case series::kFloatFactorAndOffset: return scale_samples<Sample, float>(std::move(encoded), wanted, channel);
        case series::kDoubleFactorAndOffset: return scale_samples<Sample, double>(std::move(encoded), wanted, channel);
        default: return kInputUnreadable;
    }
}

}  // namespace

Status ReadAnalogSamples(AnalogChannel& channel, platform::File& bin_file, int index, SampleWindow wanted) {
    channel.samples = std::vector<float>(wanted.length);
    auto encoded = read_series(bin_file, 1 + index);
    if (!encoded || encoded->getEncoding() != series::kRawValues || encoded->getData().empty()) return kInputUnreadable;
    switch (encoded->getSeriesType()) {
        case series::kValues16: return scale_by_format<std::int16_t>(std::move(*encoded), wanted, channel);
        case series::kValues32: return scale_by_format<std::int32_t>(std::move(*encoded), wanted, channel);
        default: return kInputUnreadable;
    }
}

Status ReadBinarySamples(platform::File& bin_file, int index, int analog_count, SampleWindow wanted,
                         std::vector<std::uint8_t>& samples) {
    samples.assign(wanted.length, 0);
    auto encoded = read_series(bin_file, 1 + analog_count + index);
    if (!encoded) return kInputUnreadable;
    if (encoded->getSeriesType() != series::kBooleans) {
        QX_TRACE(0, "Error wrong series type");
        return kInputUnreadable;
    }
    series::BxBoolSeries const values{encoded->getDataSize(), encoded->getEncoding(), std::move(encoded->getData())};
    if (wanted.end() > std::ssize(values.getBits())) return kInputUnreadable;
    std::copy_n(values.getBits().begin() + wanted.start, wanted.length, samples.begin());
    return kOk;
}

}  // namespace qxeva
