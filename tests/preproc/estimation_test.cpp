/*
 * Exercises the signal estimation in its parts: least squares filters, phasors, whitening filters,
 * the transient monitor, state synchronisation, binary shrinking and the waveform detectors.
 * Synthetic waveforms are sampled at 2 kHz by sampled_current, so a 50 Hz cycle has 40 samples and
 * expected sample numbers can be worked out by hand. estimator_for supplies an initialised
 * estimator, and transitions_in runs a monitoring session on one. Where a test holds a MessageLog,
 * it can also check which messages were posted.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "preproc/estimation/binary_shrinking.hpp"
#include "preproc/estimation/detectors.hpp"
#include "preproc/estimation/lsq_models.hpp"
#include "preproc/estimation/trigger_pulses.hpp"
#include "preproc/status_codes.hpp"
#include "support/message_log.hpp"
#include "support/recording_bench.hpp"

namespace qxeva {
namespace {

using test::cosine;

constexpr double kDt = 1 / 2000.0;

// Sample k is the waveform at k * kDt, rounded to float. The count must be at least 1, because the
// maximum of an empty range is undefined.
AnalogChannel sampled_current(test::Waveform const& value, int count) {
    std::vector<float> samples(count);
    for (int k = 0; k < count; ++k) samples[k] = static_cast<float>(value(k * kDt));
    AnalogChannel channel;
    channel.quantity = PsdQuantity::kCurrent;
    channel.step = 0.1F;
    channel.range = 3000;
    // Has to come before the samples are moved out below. It is the signed maximum, not the
    // largest magnitude.
    channel.value_max = std::ranges::max(samples);
    channel.samples = std::move(samples);
    return channel;
}

// Uses EXPECT because a failing ASSERT returns without a value, which a function with a result
// cannot do. Callers that analyse a channel pass its sample count.
SignalEstimator estimator_for(int nb_samples, PstConfig const& config = {}) {
    SignalEstimator estimator;
    EXPECT_EQ(pst_init(estimator, config, SignalDescription::of(50, kDt, nb_samples)), kOk);
    return estimator;
}

// The accepted order is pst_init, pst_tm_begin, pst_transient_monitor, pst_tm_end, pst_term. A
// call out of turn is refused with a status that names the reason, and the session can still be
// ended properly afterwards.
TEST(Estimator, RefusesCallsOutOfOrder) {
    SignalEstimator estimator;
    std::vector<ChannelTransition> transitions;
    EXPECT_EQ(pst_tm_begin(estimator, MonitoringMode::kFourier), kPstNotInitialised);
    EXPECT_EQ(pst_init(estimator, {}, SignalDescription::of(0, kDt, 10)), kPstBadParameter);
    estimator = estimator_for(10);
    EXPECT_EQ(pst_init(estimator, {}, estimator.signal), kPstAlreadyInitialised);
    EXPECT_EQ(pst_transient_monitor(estimator, {}, false, transitions), kPstNoMonitoringSession);
    EXPECT_EQ(pst_tm_begin(estimator, MonitoringMode::kFourier), kOk);
    EXPECT_EQ(pst_term(estimator), kPstMonitoringSessionOpen);
    EXPECT_EQ(pst_tm_end(estimator), kOk);
    EXPECT_EQ(pst_term(estimator), kOk);
}

TEST(LsqFilter, EachDecayModelSeparatesTheOffsetFromThePhasor) {
    // A phasor of peak 1000 at 30 degrees, since cosine takes an rms value, under an offset that
    // starts at 800 and decays with 50 ms. The 80 samples below are two cycles.
    auto const offset_current = [](double t) { return cosine(1000 / kSqrt2, 30)(t) + 800 * std::exp(-t / 0.05); };
    AnalogChannel const channel = sampled_current(offset_current, 80);
    for (auto const model : {LsqModel::kEmpiricalDecay, LsqModel::kScannedDecay, LsqModel::kOptimisedDecay}) {
        LsqFilterCache cache;
        LsqFilter filter;
        LsqFit fit;
        ASSERT_EQ(lsq_filter_create_model({model, true, channel.samples.span(), {}, 0, kDt, 50}, cache, filter), kOk);
        ASSERT_EQ(lsq_filter_apply(filter, channel.samples.span(), fit), kOk);
        // The fit refers its phasor to sample t0 of the filter, so the true one is turned by the
        // angle that 50 Hz covers until then, 9 degrees per sample.
        Complex const truth = Complex::polar(1000, to_radians(30) + angular_frequency(50) * filter.t0 * kDt);
        double const error = (Complex{fit.amplitudes[0], fit.amplitudes[1]} - truth).abs();
        EXPECT_LT(error, 10);
        // The error that the fit reports must cover the real one, apart from a slack of 0.01.
        EXPECT_LT(error, fit.amplitude_error + 0.01);
        // The empirical model is not held to the time constant; the other two must find the 50 ms
        // within 2 ms.
        if (model != LsqModel::kEmpiricalDecay) {
            EXPECT_NEAR(filter.design.components.back().time_constant, 0.05, 0.002);
        }
    }
}

TEST(LsqFilter, EveryWindowFitsASignalOfTheModelExactly) {
    auto const ringing = [](double t) { return 7 + std::exp(-t / 0.02) * cosine(100 / kSqrt2, 90, 130)(t); };
    AnalogChannel const channel = sampled_current(ringing, 45);
    for (auto const window :
         {LsqWindow::kRectangular, LsqWindow::kTriangular, LsqWindow::kHamming, LsqWindow::kBlackman}) {
        LsqFilter filter;
        LsqFit fit;
        // The window of 40 samples is applied from sample 5 on and so ends at sample 44, the last
        // of the 45.
        LsqDesign const design{40, kDt, {{SignalTerm::kDampedSinusoid, 130, 0.02}, {}}, window, {}, false, 5};
        ASSERT_EQ(lsq_filter_create(design, filter), kOk);
        ASSERT_EQ(lsq_filter_apply(filter, channel.samples.span(), fit, 5), kOk);
        // The phase of 90 degrees puts the whole amplitude into the second term. The value belongs
        // to sample 0: at sample 5 the decay would leave 100 * exp(-0.0025 / 0.02), about 88.
        EXPECT_NEAR(fit.amplitudes[1], 100, 1e-3);
        EXPECT_NEAR(fit.reconstruction[44], channel.samples[44], 1e-3);
    }
}

TEST(LsqFilter, NamesWhatIsWrongWithADesign) {
    test::MessageLog const log;
    auto const sine = LsqComponent::sinusoid(50);
    // In the last design two sinusoids with two amplitudes each ask four samples for four
    // unknowns, which is refused.
    std::pair<LsqDesign, Status> const cases[] = {
        {{3, kDt, {sine}}, kLsqWindowTooShort},
        {{4, 0, {sine}}, kLsqBadSamplingInterval},
        {{4, kDt, {sine}, LsqWindow{5}}, kLsqBadWindowType},
        {{4, kDt, {LsqComponent::sinusoid(0)}}, kLsqBadFrequency},
        {{4, kDt, {LsqComponent::decay(0)}}, kLsqBadTimeConstant},
        {{4, kDt, {sine, LsqComponent::sinusoid(300)}}, kLsqUnderdetermined},
    };
    for (LsqFilter filter; auto const& [design, status] : cases) EXPECT_EQ(lsq_filter_create(design, filter), status);
}

TEST(PhasorEstimation, ChoosesTheUndisturbedCyclesOfAState) {
    test::MessageLog const log;
    // The 430 Hz part stops at 0.05 s, which is sample 100, so a window that starts earlier would
    // take some of it in.
    auto const disturbed = [](double t) { return cosine(500)(t) + (t < 0.05 ? cosine(200, 0, 430)(t) : 0); };
    AnalogChannel const channel = sampled_current(disturbed, 240);
    SignalEstimator estimator = estimator_for(240);
    std::vector<ChannelStateEstimate> states{{.last_sample = 239}, {.first_sample = 225, .last_sample = 239}};
    ASSERT_EQ(pst_estimate_state_phasors(estimator, channel, 0, states), kOk);
    EXPECT_GE(states[0].window_start, 100);
    EXPECT_NEAR(states[0].estimate.rms, 500, 0.1);
    ASSERT_EQ(pst_estimate_state_phasors(estimator, channel, 1, states), kOk);
    // Samples 225 to 239 are 15, less than half a cycle. Such a state gets no phasor, yet the call
    // succeeds.
    EXPECT_EQ(states[1].estimate.kind, PhasorKind::kNone);
    EXPECT_EQ(pst_estimate_state_phasors(estimator, channel, 2, states), kPstBadStateIndex);

    ASSERT_EQ(pst_estimate_rpe(estimator, channel, std::vector{SampleState{0, 239, 100}}, states), kOk);
    EXPECT_NEAR(std::hypot(states[0].estimate.re, states[0].estimate.im), 500 * kSqrt2, 2);
}

TEST(PhasorEstimation, LeavesSaturatedSamplesOut) {
    test::MessageLog const log;
    // A wave of 3000 rms peaks at 4243 and is clipped for half of the cycle, which leaves enough
    // samples for a fit. At 1e5 rms the sample nearest to a zero crossing is 3 degrees off, at
    // about 7400, so no unclipped sample is left.
    for (auto const& [rms, kind] : {std::pair{3000.0, PhasorKind::kOptimised}, {1e5, PhasorKind::kNone}}) {
        auto const clipped = [wave = cosine(rms, 3)](double t) { return std::clamp(wave(t), -3000.0, 3000.0); };
        LsqFilterCache filters;
        // No detector runs here, so the flag is set by hand as an input to the estimate.
        PhasorEstimate estimate{.detector_flags = DetectorFlags::kAdcSaturation};
        ASSERT_EQ(pst_estimate_phasor({2000, 50, true, 0, {0, 80}}, sampled_current(clipped, 80), filters, estimate),
                  kOk);
        EXPECT_EQ(estimate.kind, kind);
        EXPECT_NEAR(std::hypot(estimate.re, estimate.im), kind == PhasorKind::kNone ? 0 : rms * kSqrt2, 5);
    }
}

TEST(WhiteningFilter, TheFourierFilterCancelsAPeriodThatIsNoWholeNumberOfSamples) {
    WhiteningFilter const filter = WhiteningFilterMakeDefault(20.4F);
    for (int k = 0; k < 20; ++k) {
        double e = 0;
        // The output is the sum of coefficient j times the value j samples back. Over the 20
        // values of k the sine passes through nearly a full period, so the cancellation does not
        // hinge on one phase.
        for (int j = 0; j <= filter.span(); ++j) e += filter.coefficients[j] * std::sin(kTwoPi * (k - j) / 20.4);
        EXPECT_LT(std::abs(e), 1e-4);
    }
}

TEST(WhiteningFilter, TheFileGivesTheNearestFilterOfTheDirection) {
    test::MessageLog const log{4};
    test::TempDirectory const directory;
    std::string const path = directory.path("DiaFilt.bin");
    auto const made_for = [](double hertz, FilterDirection direction) {
        // The last coefficient carries the frequency, which gives the filters different contents
        // as well as different headings.
        return WhiteningFilter{{}, direction, 0.001, hertz, 1, 2, {1, 0, 0, -hertz}};
    };
    platform::File file{path, platform::OpenMode::kWrite};
    // The backward filter matches 50 Hz exactly and must be passed over; of the forward ones 50.1
    // is nearer than 50.2, though it is written last. The file is still open when it is searched,
    // so the writes must have reached it by then.
    for (auto const& filter : {made_for(50, FilterDirection::kBackward), made_for(50.2, FilterDirection::kForward),
                               made_for(50.1, FilterDirection::kForward)}) {
        ASSERT_EQ(WhiteningFilterWrite(file, filter), kOk);
    }
    std::optional<WhiteningFilter> found;
    EXPECT_EQ(WhiteningFilterFind(path, {0.001F, 50, 1, 2}, found), kOk);
    EXPECT_EQ(found, made_for(50.1, FilterDirection::kForward));
    EXPECT_EQ(WhiteningFilterFind(path, {0.001F, 60, 1, 2}, found), kOk);
    // Finding nothing near 60 Hz is a result and not an error, and it must clear what the previous
    // search left in found.
    EXPECT_FALSE(found);
    // One byte less leaves the last filter incomplete.
    ASSERT_TRUE(file.truncate(file.size() - 1));
    EXPECT_EQ(WhiteningFilterScan(path), kWhiteningFileTruncated);
}

// Reduces the transitions to their sample numbers, for comparison with a plain list. The default
// count is 0.6 s, or 30 cycles.
std::vector<int> transitions_in(test::Waveform const& value, PstConfig const& config, int count = 1200) {
    SignalEstimator estimator = estimator_for(count, config);
    std::vector<ChannelTransition> transitions;
    EXPECT_EQ(pst_tm_begin(estimator, MonitoringMode::kFourier), kOk);
    // The fast chirp acts as a small noise but is the same from run to run.
    auto const noisy = [&](double t) { return value(t) + 0.05 * std::sin(1e7 * t * t); };
    EXPECT_EQ(pst_transient_monitor(estimator, sampled_current(noisy, count), false, transitions), kOk);
    std::vector<int> samples(transitions.size());
    std::ranges::transform(transitions, samples.begin(), &ChannelTransition::sample);
    return samples;
}

TEST(TransientMonitor, IgnoresASpikeAndKeepsToItsLimit) {
    test::MessageLog const log;
    // At steps of 0.5 ms the spike hits sample 600 alone.
    EXPECT_TRUE(
        transitions_in([](double t) { return cosine(100)(t) + (std::abs(t - 0.3) < 1e-4 ? 50 : 0); }, {}).empty());

    // The amplitude grows by 100 at samples 300, 600 and 900. The added 1e-9 keeps a quotient that
    // rounds to just below a whole number from delaying the step by a sample.
    auto const steps = [](double t) { return cosine(100 * (1 + std::floor(t / 0.15 + 1e-9)))(t); };
    EXPECT_EQ(transitions_in(steps, {}), (std::vector{300, 600, 900}));
    PstConfig few;
    // Three changes make four states, so a limit of 3 keeps the first two changes and posts one
    // message.
    few.MaxNbStates = 3;
    EXPECT_EQ(transitions_in(steps, few), (std::vector{300, 600}));
    EXPECT_EQ(log.codes(), std::vector{kPstTooManyStates});
    EXPECT_EQ(log.detail_of(kPstTooManyStates), "4 channel states found, truncated to 3") << "in words of its reader";
}

TEST(TransientMonitor, InARecordOfAFewCyclesAChangeIsFoundFromAQuarterCycleAfterItsStartAndNeverBeforeIt) {
    test::MessageLog const log;
    constexpr int kCycle = 40;  // samples at 2 kHz
    struct Case {
        int before, after;  // samples around the change
        bool found;
    };
    // With a cycle and a half after the change, a quarter cycle before it is enough. With one cycle after it, the
    // state after it is too short for its noise to be measured apart from the change, which is then not found.
    for (Case const c : {Case{5, 60, false}, Case{10, 60, true}, Case{20, 60, true}, Case{30, 60, true},
                         Case{45, 60, true}, Case{20, kCycle, false}, Case{40, kCycle, false}}) {
        SCOPED_TRACE(str_printf("%d samples before the change and %d after", c.before, c.after));
        double const change = c.before * kDt;
        // The margin of 1e-9 s gives sample c.before to the new state in spite of rounding.
        auto const fault = [&](double t) { return t < change - 1e-9 ? cosine(100)(t) : cosine(800)(t); };
        std::vector<int> const found = transitions_in(fault, {}, c.before + c.after);
        if (!c.found) {
            // front() is evaluated just when the expectation fails, and then the list is not
            // empty.
            EXPECT_TRUE(found.empty()) << found.front();
        } else {
            // Fatal on purpose, since the next check reads found[0].
            ASSERT_EQ(found.size(), 1U);
            EXPECT_NEAR(found[0], c.before, 1);
        }
    }
}

TEST(TransientMonitor, ASelfExtinguishingFaultEndsOneCycleAfterItsStart) {
    test::MessageLog const log;
    auto const burst = [](double t) {
        // From sample 600 on, a 400 Hz oscillation dies away with 3 ms. One cycle later, at sample
        // 640, exp(-20 / 3) leaves about 0.1 percent of it.
        return cosine(5)(t) + (t >= 0.3 ? std::exp(-(t - 0.3) / 0.003) * cosine(80, 0, 400)(t) : 0);
    };
    PstConfig config;
    config.detector_mask = DetectorFlags::kSelfExtinguishingFault;
    PulseTable pulses{{.kind = PulseKind::kForward, .sample = 600}};
    add_wischer_ends(estimator_for(1200, config), sampled_current(burst, 1200), pulses);
    ASSERT_EQ(pulses.size(), 2U);
    EXPECT_EQ(pulses[1].sample, 640);

    // Goes back to the lone start pulse. This time the larger current stays, so no end may be
    // added.
    pulses.pop_back();
    add_wischer_ends(estimator_for(1200, config), sampled_current(test::switched(cosine(5), 0.3, cosine(80)), 1200),
                     pulses);
    EXPECT_EQ(pulses.size(), 1U);
}

TEST(TransientMonitor, OfTwoPulsesTheOneFromTheQuietSideStays) {
    test::MessageLog const log;
    using enum PulseKind;
    struct Case {
        PulseKind first, second;
        double second_variance;
        int sample;
    };
    // The first pulse has variance 1. Between a forward and a backward pulse the smaller variance
    // wins; on a tie, forward before backward keeps 100, while backward before forward settles on
    // the middle, 105. At equal variances a forward pulse beats a window comparison, which in turn
    // beats a backward pulse.
    for (auto const& c : {Case{kForward, kBackward, 100, 100},
                          {kForward, kBackward, 0.01, 110},
                          {kForward, kBackward, 1, 100},
                          {kBackward, kForward, 100, 100},
                          {kBackward, kForward, 0.01, 110},
                          {kBackward, kForward, 1, 105},
                          {kWindowComparison, kForward, 1, 110},
                          {kBackward, kWindowComparison, 1, 110},
                          {kForward, kWindowComparison, 1, 100}}) {
        PulseTable pulses{
            {c.first, 100, 1, {.Uf = 1}}, {c.second, 110, c.second_variance, {.Ub = 1}}, {kForward, 200, 1, {}}};
        pst_clean_pulses(estimator_for(1000), pulses);
        ASSERT_EQ(pulses.size(), 2U);
        EXPECT_EQ(pulses[0].sample, c.sample);
        // The pulse that stays also takes the counts of the other, one Uf and one Ub. The pulse at
        // 200 is too far away to be merged.
        EXPECT_EQ(pulses[0].counts.total(), 2);
    }
}

TEST(StateSynchronisation, FoldsTheChannelsTransitionsIntoStates) {
    test::MessageLog const log;
    // The shortest state is 20 samples. The transition at 119 starts none, and does not hide the one at 500.
    std::vector<std::vector<ChannelTransition>> const channels{
        {{100, {.Uf = 1}}, {995}}, {{103, {.If = 1}}}, {{119}, {500}}};
    std::vector<SystemTransition> found;
    ASSERT_EQ(pst_synchronize_states(estimator_for(1000), channels, found), kOk);
    ASSERT_EQ(found.size(), 2U);
    // The transitions at 100 and 103 become one that starts at the earlier, with a spread of 3 and
    // two channels matched. The one at 995 would leave 5 samples to the end of the record, and no
    // state comes of it.
    EXPECT_EQ(std::tuple(found[0].start, found[0].spread, found[0].matched), std::tuple(100, 3, 2));
    EXPECT_EQ(found[0].counts, (TransitionCounts{.Uf = 1, .If = 1}));
    EXPECT_EQ(found[1].start, 500);
}

TEST(BinaryShrinking, TheLastStateThatFitsRunsToTheEndAndTheChangesAfterItAreCounted) {
    test::MessageLog const log;
    // The signal changes at samples 3, 5, 6 and 7; a limit of 3 states admits the first two
    // changes.
    auto const [states, left_out, from] =
        pst_shrink_channel(estimator_for(8), std::vector<std::uint8_t>{0, 0, 0, 1, 1, 0, 1, 0}, 3);
    ASSERT_EQ(states.size(), 3U);
    // A change is dated at the last sample before it, so the rise at sample 3 gives 2 * kDt. The
    // last state then runs from 4 * kDt to 7 * kDt, the end of the record.
    EXPECT_NEAR(states[1].start_time, 2 * kDt, 1e-9);
    EXPECT_NEAR(states[2].duration, 3 * kDt, 1e-9);
    EXPECT_EQ(log.codes(), std::vector{kPstTooManyStates});
    EXPECT_EQ(left_out, 2U) << "the rise at sample 6 and the drop at sample 7";
    EXPECT_NEAR(from, 5 * kDt, 1e-9);

    // Three states fit the limit exactly, so nothing is left out.
    EXPECT_EQ(
        pst_shrink_channel(estimator_for(8), std::vector<std::uint8_t>{0, 0, 1, 1, 0, 0, 0, 0}, 3).changes_left_out,
        0U);
}

// Keeps one setup for the calls of a test, so a model signal loaded by one detect call is there
// afterwards. detect returns the flags and leaves the status in a member, for tests that expect a
// failure.
class Detectors : public ::testing::Test {
protected:
    DetectorFlags detect(test::Waveform const& value, int count = 2000) {
        AnalogChannel const channel = sampled_current(value, count);
        DetectorFlags flags{};
        status = pst_run_detectors(
            setup, {channel, 0, {0, count}, kDt, 50, pst_signal_statistics(kDt, channel.samples.span())}, flags);
        return flags;
    }

    test::MessageLog log;
    DetectorSetup setup{~DetectorFlags::kNone, test::source_path("data/DiaSign.txt")};
    Status status = kOk;
};

TEST_F(Detectors, RecogniseTheirWaveforms) {
    using enum DetectorFlags;
    // Comparing with a single flag also demands that the other detectors stay quiet. This wave
    // would peak at 4535 and is cut at the channel's range of 3000.
    EXPECT_EQ(detect([](double t) { return std::min(cosine(2500)(t) + 1000, 3000.0); }), kAdcSaturation);
    // A value just beyond the range cannot come from clipping, so it counts as bad and not as
    // saturated.
    EXPECT_EQ(detect([](double t) { return t > 0.5 ? -3001 : 0; }), kAdcBadValue);
    EXPECT_EQ(detect([](double t) { return std::exp(-t / 0.002) * cosine(500, -90, 500)(t); }),
              kSelfExtinguishingFault);
    EXPECT_EQ(detect([](double t) { return std::exp(-2 * t) * cosine(900)(t); }), kModulationDecrease);
    // 50 Hz and 52 Hz beat twice a second, and the amplitude swings between 400 and 800 rms.
    EXPECT_EQ(detect([](double t) { return cosine(600)(t) + cosine(200, 0, 52)(t); }), kModulationSwing);

    // Depends on the detect calls above, which have loaded the model into the setup.
    std::vector<float> const model = setup.inception_model.value_or(ModelSignal{}).samples;
    ASSERT_FALSE(model.empty());
    auto const inception = [&](double t) {
        // Before sample 300 the unsigned subtraction wraps to a huge index, which the size check
        // then maps to zero.
        auto const k = static_cast<std::size_t>(std::lround(t / kDt)) - 300;
        // The model appears inverted and 40 times enlarged, so neither its sign nor its size may
        // matter.
        return k < model.size() ? -40.0 * model[k] : 0.0;
    };
    EXPECT_EQ(detect(inception), kHighResistanceFault);
}

TEST_F(Detectors, NoSteadySinusoidResemblesTheInceptionModel) {
    setup.enabled = DetectorFlags::kHighResistanceFault;
    // The frequencies stay below 1000 Hz, half the sampling rate.
    for (int hertz = 2; hertz < 1000; hertz += 3) {
        for (int const count : {11, 20, 400})
            EXPECT_EQ(detect(cosine(10, 0, hertz), count), DetectorFlags::kNone) << hertz;
    }
}

TEST_F(Detectors, AMalformedModelFileIsAFailure) {
    test::TempDirectory const directory;
    // Must be read before the loop points the path at a damaged copy.
    std::string const good = test::contents(setup.model_signal_path);
    for (auto const& [from, to] : {std::pair{"[High", "[Low"},
                                   {"Frequency=3200", "Frequency=1"},
                                   {"Frequency=50", "Frequency=40"},
                                   {"Threshold=", "Limit="},
                                   {"NbSamples=96", "NbSamples=x"}}) {
        std::string text = good;
        setup.model_signal_path =
            directory.write("DiaSign.txt", text.replace(text.find(from), std::string_view{from}.size(), to));
        // The flags do not matter here; the call is made for the status that it sets.
        detect(cosine(10));
        EXPECT_EQ(status, kModelSignalMalformed) << to;
    }
}

}  // namespace
}  // namespace qxeva
