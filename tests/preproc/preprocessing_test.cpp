/*
 * Runs the whole preprocessing on synthetic recordings and compares system states, phasors, time
 * offsets and messages with the known signals. A test adds recordings to a bench, may adjust
 * options, devices or channels, then calls run and reads the result. Some tests derive from the
 * bench through a fixture, while those that loop over cases build a fresh bench in each pass.
 * phasor takes the record, the channel and the system state, in that order.
 */
#include "preproc/preprocessing.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "frame/messages.hpp"
#include "frame/translation.hpp"
#include "preproc/status_codes.hpp"
#include "records/comtrade_config.hpp"
#include "support/message_log.hpp"
#include "support/recording_bench.hpp"

namespace qxeva {
namespace {

using test::cosine;
using test::switched;

// Length of the difference vector relative to the true one, so amplitude and angle both count: an
// angle off by 1 degree alone gives about 0.017. The rms value must not be zero, as it ends up in
// the divisor.
double vector_error(Complex estimate, double rms, double degrees) {
    Complex const truth = Complex::polar(kSqrt2 * rms, to_radians(degrees));
    return (estimate - truth).abs() / truth.abs();
}

class Preprocessing : public ::testing::Test, protected test::RecordingBench {
protected:
    // Reads the first usable record, so it needs a run that has left at least one.
    [[nodiscard]] AnalogChannel const& channel(int index) const {
        return result.usable_records[0]->analog_channels[index];
    }

    test::MessageLog log;
};

TEST(SteadyState, PhasorsAndFrequencyAreRightOffNominal) {
    test::MessageLog const log;
    struct Case {
        float nominal;
        double hertz, rate;
    };
    // Some rates give no whole number of samples per cycle: 60 Hz nominal at 400 a second is 6.67.
    // A rate of 400 is also close to the bound, since 399 is refused further down.
    for (auto const [nominal, hertz, rate] : {Case{50, 48, 4000},
                                              {50, 49.5, 1000},
                                              {50, 50, 6400},
                                              {50, 52, 2000},
                                              {60, 60.1, 1000},
                                              {50, 50.1, 400},
                                              {60, 59.9, 400}}) {
        SCOPED_TRACE(testing::Message() << hertz << " Hz at " << rate);
        test::RecordingBench bench;
        bench.network.nominal_frequency = nominal;
        bench.add({.analog = test::sound_voltages(hertz), .rate = rate, .duration = 1, .noise = 8});
        ASSERT_EQ(bench.run(), kOk);
        ASSERT_EQ(bench.result.nb_system_states(), 1);
        EXPECT_NEAR(bench.result.system_states[0].f1, hertz, 0.01);
        EXPECT_NEAR(bench.result.system_states[0].f2, hertz, 0.01);
        for (int phase = 0; phase < 3; ++phase) {
            EXPECT_LT(vector_error(bench.phasor(0, phase, 0), 11547, -120.0 * phase), 1e-3);
        }
    }
    EXPECT_EQ(log.lines(QX_SEVERITY_WARNING), "");
}

TEST_F(Preprocessing, FollowsAFrequencyRamp) {
    // 16330 is the peak of 11547 rms. The frequency is the derivative of the phase in cycles, 49.8
    // + 0.4 * t, and so climbs from 49.8 to 50.2 Hz within the second.
    auto const ramp = [](double t) { return 16330 * std::cos(kTwoPi * (49.8 * t + 0.2 * t * t)); };
    add({.analog{{PsdQuantity::kVoltage, PsdPhase::kL1Ground, ramp}}, .duration = 1});
    ASSERT_EQ(run(), kOk);
    EXPECT_NEAR(result.system_states.front().f1, 49.8, 0.01);
    EXPECT_NEAR(result.system_states.back().f2, 50.2, 0.01);
}

TEST_F(Preprocessing, CutsAFaultIntoThreeStatesOnOnePhaseReference) {
    // Raised for the sake of log.trace, which is searched for nan at the end.
    msg_set_debug_level(4);
    add({.analog = test::cleared_fault(), .contacts{[](double t) { return t >= 0.25; }}, .noise = 2});
    ASSERT_EQ(run(), kOk);
    ASSERT_EQ(result.nb_system_states(), 3);
    EXPECT_NEAR(result.system_states[1].t1, 0.2, 0.002);
    EXPECT_NEAR(result.system_states[1].t2, 0.3, 0.002);
    // The voltage does not change with the fault, so an angle of 0 in the three states shows that
    // they share one reference.
    for (int state = 0; state < 3; ++state) EXPECT_LT(vector_error(phasor(0, 0, state), 11547, 0), 2e-3);
    EXPECT_LT(vector_error(phasor(0, 3, 0), 100, -20), 2e-3);
    EXPECT_LT(vector_error(phasor(0, 3, 1), 2000, -70), 2e-3);
    EXPECT_LT(phasor(0, 3, 2).abs(), 0.5);

    auto const& contact = queue.front().binary_channels[0].raw_changes;
    ASSERT_EQ(contact.size(), 2U);
    // Entry 0 is the state at the start. The change is dated one sample before the first new
    // value, which is 0.25 ms at 4000 samples a second.
    EXPECT_NEAR(contact[1].start_time, 0.25 - 1 / 4000.0, 1e-6);
    EXPECT_EQ(log.lines(QX_SEVERITY_WARNING), "");
    EXPECT_EQ(log.trace.find("nan"), std::string::npos);
    EXPECT_EQ(msg_context_path(), "");
}

TEST(FaultCurrent, IsEstimatedWithinOnePercentUnderAFullOffset) {
    test::MessageLog const log;
    for (double const time_constant : {0.01, 0.03, 0.1, 0.3}) {
        for (double const rate : {1000.0, 4000.0}) {
            SCOPED_TRACE(testing::Message() << time_constant << " s at " << rate);
            auto const fault = [=](double t) {
                // The offset cancels the peak of the cosine at 0.2 s, after ten whole cycles, so
                // the fault current starts from zero. With a time constant of 0.3 s, 82 percent of
                // the offset is still there when the fault ends at 0.26 s.
                return cosine(2000)(t) - kSqrt2 * 2000 * std::exp(-(t - 0.2) / time_constant);
            };
            auto signals = test::sound_voltages();
            // Becomes channel 3, behind the three voltages. The fault lasts three cycles, from 0.2
            // to 0.26 s.
            signals.push_back({PsdQuantity::kCurrent, PsdPhase::kL1,
                               switched(cosine(100, -90), 0.2, switched(fault, 0.26, cosine(0)))});
            test::RecordingBench bench;
            bench.add({.analog = signals, .rate = rate, .noise = 2});
            ASSERT_EQ(bench.run(), kOk);
            ASSERT_EQ(bench.result.nb_system_states(), 3);
            EXPECT_LT(vector_error(bench.phasor(0, 3, 1), 2000, 0), 0.01);
        }
    }
}

TEST_F(Preprocessing, AppliesScaleFactorAndSkew) {
    auto signals = test::sound_voltages();
    signals[2].value = [](double t) { return 1000 + cosine(5000)(t); };
    add({.analog = signals});
    // At 50 Hz 100 microseconds are 1.8 degrees, which moves the angle from -120 to -121.8. Like
    // the factor below, it is set after add, which creates the channels, and before run.
    psd.analog_channels[1].time_skew = 100e-6F;
    psd.analog_channels[2].scale_factor = -2;
    ASSERT_EQ(run(), kOk);
    EXPECT_LT(vector_error(phasor(0, 1, 0), 11547, -121.8), 1e-3);
    EXPECT_LT(vector_error(phasor(0, 2, 0), 10000, 180), 1e-3);
    // The negative factor turns the lowest value, 1000 - 7071, into the maximum.
    EXPECT_NEAR(channel(2).state_summaries[0].stat_max, -2 * (1000 - 7071), 2);
    // The constant part is left out: with its 2000 the rms value would be about 10198.
    EXPECT_NEAR(channel(2).state_summaries[0].rms, 10000, 2);
}

TEST_F(Preprocessing, AddsTheOffsetOfTheRecordToEverySample) {
    add({.analog = test::sound_voltages(), .offset = 1000});  // value = step * sample + offset
    ASSERT_EQ(run(), kOk);
    double const peak = kSqrt2 * 11547;
    // Were the offset not added, both extremes would be wrong by 1000, far beyond the limit of 1.
    EXPECT_NEAR(channel(0).value_max, peak, 1);
    EXPECT_NEAR(channel(0).value_min, -peak, 1);
    EXPECT_NEAR(channel(0).state_summaries[0].stat_max, peak, 1);
}

TEST(RecordSync, ACommonVoltageRefinesTheOffsetBelowOneSample) {
    test::MessageLog const log;
    // The offset has to come out equally well whether or not the channels are marked for
    // synchronisation.
    for (bool const marked : {false, true}) {
        test::RecordingBench bench;
        bench.add({.analog = test::cleared_fault(), .rate = 1000});
        // At 1000 samples a second the start lies 50.4 samples in, so an alignment to whole
        // samples would miss it by 0.4 ms. The clock error of 3 s must not show in the offset.
        auto const& second = bench.add(
            {.analog = test::cleared_fault(), .recorder = "R2", .rate = 1000, .start = 0.0504, .clock_error = 3});
        for (auto& channel : bench.psd.analog_channels) channel.for_record_synchronisation = marked;
        ASSERT_EQ(bench.run(), kOk);
        EXPECT_NEAR(second.time_offset, 0.0504, 20e-6);
        EXPECT_EQ(second.analog_channels[0].channel_t0, second.time_offset);
        ASSERT_EQ(bench.result.nb_system_states(), 3);
        EXPECT_LT(vector_error(bench.phasor(1, 3, 1), 2000, -70), 0.01);
    }
}

TEST_F(Preprocessing, TrustsClocksThatFollowTheSameSource) {
    add({.analog = test::cleared_fault()}).synchronized = 1;
    // Both recordings have the same signals and start, so an offset of 0.003 s can come from the
    // clocks but not from comparing the voltages.
    add({.analog = test::cleared_fault(), .recorder = "R2", .clock_error = 0.003}).synchronized = 1;
    for (auto& device : psd.devices) {
        device.sync_rate = PsdSyncRate::kContinuously;
        device.sync_accuracy = 1e-4F;
    }
    ASSERT_EQ(run(), kOk);
    EXPECT_NEAR(queue.back().time_offset, 0.003, 1e-9);
}

TEST_F(Preprocessing, StaysWithinTheSamplesAndChannelsThatItLoaded) {
    options.pre_processing.SamplesLimit = 1000;
    options.pre_processing.AnalogChannelsLimit = 5;
    auto signals = test::cleared_fault();
    // The power channel in front shifts the others by one, which makes channel 1 the voltage of
    // L1.
    signals.insert(signals.begin(), {PsdQuantity::kActivePower, PsdPhase::kL1, cosine(1)});
    add({.analog = signals, .duration = 1});
    add({.analog = signals, .recorder = "R2", .rate = 1000, .duration = 1});
    ASSERT_EQ(run(), kOk);
    // The first record has 4000 samples, more than the limit; the second has 1000 and just fits.
    EXPECT_EQ(log.count(kTooManySamples), 1);
    EXPECT_EQ(log.count(kTooManyAnalogChannels), 2);
    EXPECT_LT(vector_error(phasor(0, 1, 0), 11547, 0), 1e-3);
    // Channel 0 holds a power and channel 6 lies beyond the channel limit, so neither gets a
    // phasor.
    for (int const unread : {0, 6}) EXPECT_EQ(channel(unread).state_summaries[0].phasor_kind, PhasorKind::kNone);
}

TEST(DegenerateRecords, EndWithoutErrorOrNotANumber) {
    test::MessageLog const log{4};
    auto const current = [](test::Waveform value) {
        return std::vector<test::RecordedSignal>{{PsdQuantity::kCurrent, PsdPhase::kL1, std::move(value)}};
    };
    // The cases sit at the edges: 0.0025 s gives 10 samples, one more than the 9 that are refused
    // as too short below, 0.016 s is less than a 50 Hz cycle, and the last recording has no analog
    // channel.
    for (test::Recording const& recording : {test::Recording{.analog = current(cosine(0))},
                                             {.analog = current(cosine(1e6))},
                                             {.analog = current([](double) { return 20.0; })},
                                             {.analog = current(cosine(0)), .noise = 30000},
                                             {.analog = test::cleared_fault(), .duration = 0.016},
                                             {.analog = test::cleared_fault(), .duration = 0.0025},
                                             {.analog = test::cleared_fault(), .rate = 50000, .duration = 0.05},
                                             {.contacts{[](double t) { return t > 0.1; }}}}) {
        test::RecordingBench bench;
        bench.add(recording);
        EXPECT_EQ(bench.run(), kOk);
    }
    EXPECT_EQ(log.lines(), "");
    EXPECT_EQ(log.trace.find("nan"), std::string::npos);
}

TEST_F(Preprocessing, SkippedRecordsHandThePrimaryRoleOn) {
    // Nine samples are too few, and the next record fails on its rate, so the third becomes the
    // first usable one.
    add({.analog = test::sound_voltages(), .duration = 9 / 4000.0});
    add({.analog = test::sound_voltages(), .recorder = "R2", .rate = 399});
    auto const& sound = add({.analog = test::sound_voltages(), .recorder = "R3"});
    ASSERT_EQ(run(), kOk);
    EXPECT_EQ(log.count(kRecordTooShort), 1);
    EXPECT_EQ(log.count(kSamplingRateOutOfRange), 1);
    EXPECT_EQ(result.usable_records.front(), &sound);
    // A skipped record stays in the queue, and -1 marks that it has no state for the one system
    // state.
    EXPECT_EQ(queue.front().system_to_record_state, std::vector{-1});
}

TEST_F(Preprocessing, RecordsThatAreAllSkippedLeaveNoneAndNoInternalError) {
    add({.analog = test::sound_voltages(), .duration = 9 / 4000.0});
    add({.analog = test::sound_voltages(), .recorder = "R2", .rate = 399});
    EXPECT_EQ(run(), kNoRecordLeft);
    EXPECT_EQ(log.count(kRecordTooShort), 1);
    EXPECT_EQ(log.count(kSamplingRateOutOfRange), 1);
    EXPECT_EQ(log.count(kNoRecordLeft), 0) << "the caller posts what it is given";
    EXPECT_FALSE(msg_fatal_flag());
}

TEST_F(Preprocessing, NamesTheRecordWhoseScalingIsImpossible) {
    auto const& record = add({.analog = test::sound_voltages()});
    ComtradeConfig config;
    std::vector<ComtradeChannel> channels;
    std::string const cfg_path = directory.path("record1.cfg");
    ASSERT_EQ(comtrade_open_cfg(cfg_path, config), kOk);
    ASSERT_EQ(comtrade_read_cfg(cfg_path, config, channels), kOk);
    // In COMTRADE the multiplier a converts raw samples to values. The file is rewritten after add
    // and before run, so the run meets the absurd factor.
    channels.at(1).a = 1e30;
    ASSERT_EQ(comtrade_write_cfg(cfg_path, config, channels), kOk);

    EXPECT_EQ(run(), kScalingAbsurd);
    EXPECT_TRUE(log.detail_of(kScalingAbsurd).ends_with(record.path)) << log.lines();
}

TEST_F(Preprocessing, LosingThePrimaryRecordEndsTheRunUnlessAllowed) {
    EXPECT_EQ(run(), kNoRecordQueued);
    add({.analog = test::sound_voltages()}).device_key_id = "unknown";
    add({.analog = test::sound_voltages(), .recorder = "R2"});
    // Lets the second run start from the same queue, whatever the first one did to it.
    RecordQueue const loaded = queue;
    EXPECT_EQ(run(), kPrimaryRecordLost);

    queue = loaded;
    // With this option off, the second record takes over the primary role, and a message reports
    // the replacement.
    options.pre_processing.TerminateIfPrimaryEntryIsLost = false;
    EXPECT_EQ(run(), kOk);
    EXPECT_EQ(log.count(kPrimaryRecordReplaced), 1);
}

TEST_F(Preprocessing, AFailedRunLeavesNothingBehind) {
    // Occupies the first temporary name, so the run has to move on to TEMP0002.BIN and leave this
    // file as it is.
    std::string const taken = directory.write("TEMP0001.BIN", "someone else's");
    add({.analog = test::cleared_fault()});
    // Modes 1 to 3 are accepted below; 4 makes the run fail after the temporary file has been
    // named.
    options.pst.TmMode = 4;
    EXPECT_EQ(run(), kPstBadMonitoringMode);
    EXPECT_EQ(msg_context_path(), "");
    EXPECT_EQ(temporary_files, std::vector{directory.path("TEMP0002.BIN")});
    free_preprocessing(queue, result);
    EXPECT_TRUE(queue.front().analog_channels.empty());

    for (int const mode : {1, 2, 3}) {
        // Marks the entry as COMTRADE again before each run, so that it starts from the recording.
        queue.front().kind = QueuedFileKind::DFQ_COMTRADE;
        options.pst.TmMode = mode;
        EXPECT_EQ(run(), kOk);
        EXPECT_EQ(result.nb_system_states(), 3);
    }
    EXPECT_EQ(test::contents(taken), "someone else's");
}

TEST_F(Preprocessing, ReportsSaturationAndDoesWithoutTheModelSignal) {
    options.verify_inputs.DetectADCSaturationMsg = MsgLevel::kWarning;
    options.pst.detector_mask |= DetectorFlags::kAdcRange;
    // An absent model file must not fail the run.
    model_signal_path = directory.path("absent.txt");
    add({.analog{{PsdQuantity::kCurrent, PsdPhase::kL1, cosine(10)},
                 {PsdQuantity::kCurrent, PsdPhase::kL2, cosine(7000)}}});
    ASSERT_EQ(run(), kOk);
    EXPECT_EQ(log.count(kAdcSaturated), 1);
    // The logged detail has to be expanded before it reads as text; it counts records and channels
    // from 1.
    EXPECT_EQ(transl_expand(log.detail_of(kAdcSaturated)), "Record 1, Channel 2 (R1/2)");
}

}  // namespace
}  // namespace qxeva
