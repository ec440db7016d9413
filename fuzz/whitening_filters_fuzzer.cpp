/*
 * Runs the transient monitor on a fixed signal, so that only the filter file varies; each stage
 * starts only when the one before gave kOk.
 */
#include <cmath>

#include "preproc/estimation/transient_monitor.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

/// Monitors a step of current, sampled at 1 kHz, with whatever filters the file offers.
extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    static test::TempDirectory const directory;
    static test::MessageLog log{4};
    log.clear();

    constexpr int kSamples = 200;
    std::vector<float> samples(kSamples);
    // 0.314159 is about 2 * pi * 50 / 1000, so a 50 Hz cycle takes 20 samples. The amplitude rises
    // from 10 to 100 at sample 100, after five whole cycles, so the phase runs on unbroken.
    for (int k = 0; k < kSamples; ++k)
        samples[k] = (k < 100 ? 10.0F : 100.0F) * std::cos(0.314159F * static_cast<float>(k));
    AnalogChannel channel;
    channel.samples = std::move(samples);
    channel.value_max = 100;
    channel.step = 0.01F;

    PstConfig config;
    config.whitening_filter_path = directory.write("DiaFilt.bin", test::as_text(data, size));
    SignalEstimator estimator;
    std::vector<ChannelTransition> transitions;
    if (pst_init(estimator, config, SignalDescription::of(50, 0.001, kSamples)) == kOk &&
        pst_tm_begin(estimator, MonitoringMode::kAutoregressive) == kOk) {
        pst_transient_monitor(estimator, channel, false, transitions);
    }
    return 0;
}
