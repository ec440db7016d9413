/*
 * Checks how the states of several records are brought onto one time axis and into one common
 * sequence of system states. The fixture builds records from lists of boundaries;
 * ConsolidateSystemStates then fills the system states and, in each record, the map from system
 * state to record state, where -1 means the record does not cover it. The alignment tests call
 * InterRecordSync instead, which moves the records' time offsets. Two tests without the fixture
 * check the phase and covariance arithmetic by hand-worked numbers.
 */
#include "preproc/system_states.hpp"

#include <list>

#include <gtest/gtest.h>

#include "preproc/phasor_components.hpp"
#include "preproc/phasor_rotation.hpp"
#include "preproc/record_sync.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

class SystemStates : public ::testing::Test {
protected:
    /// A record with these boundaries on the common axis, each inner one seen by `channels` channels.
    QueuedFile& add(std::vector<double> const& boundaries, std::uint16_t channels = 3) {
        // Boundaries come in on the common axis but are stored relative to the record's start:
        // {0.1, 0.205, 0.31, 0.7} gives offset 0.1 and states 0 to 0.105, 0.105 to 0.21 and 0.21
        // to 0.6. The list must not be empty, since its first and last values are read.
        QueuedFile& record = records.emplace_back();
        record.device_id = records.size();
        record.time_offset = boundaries.front();
        record.times.last_sample_time = boundaries.back() - boundaries.front();
        for (std::size_t i = 0; i + 1 < boundaries.size(); ++i) {
            // The first state begins with the recording, not with a transition, so no channel has
            // seen its start.
            auto const seen = static_cast<std::uint16_t>(i > 0 ? channels : 0);
            record.record_states.push_back({.t1 = boundaries[i] - boundaries[0],
                                            .t2 = boundaries[i + 1] - boundaries[0],
                                            .f1 = 50,
                                            .f2 = 50,
                                            .start_counts{.If = seen},
                                            .start_ch_d = seen});
        }
        data.usable_records.push_back(&record);
        return record;
    }

    test::MessageLog log;
    // A list, because data.usable_records and the tests keep pointers and references to records
    // while more are added; a vector could move them.
    std::list<QueuedFile> records;
    Preprocessed data;
};

// 0.2 and 0.205 merge, 0.3 and 0.31 stay apart, and starts and ends inside the span make no
// boundary. That leaves states from 0, 0.2, 0.3 and 0.31, the last ending at 0.7.
TEST_F(SystemStates, CloseTransitionsMergeAndOthersSplitTheRecordsThatMissedThem) {
    auto& early = add({0, 0.2, 0.3, 0.6});
    auto& late = add({0.1, 0.205, 0.31, 0.7});
    auto const& last = add({0.5, 0.65});
    ConsolidateSystemStates(data);
    ASSERT_EQ(data.nb_system_states(), 4);
    EXPECT_DOUBLE_EQ(data.system_states[1].t1, 0.2);
    EXPECT_DOUBLE_EQ(data.system_states[3].t2, 0.7);
    EXPECT_EQ(early.system_to_record_state, (std::vector{0, 1, 2, 2}));
    EXPECT_EQ(late.system_to_record_state, (std::vector{0, 1, 1, 2}));
    EXPECT_EQ(last.system_to_record_state, (std::vector{-1, -1, -1, 0}));

    // The late record missed the transition at 0.3, so its state 1 served system states 1 and 2.
    // Splitting gives each system state a record state of its own.
    SplitRecordStates(data.system_states, late);
    EXPECT_EQ(late.system_to_record_state, (std::vector{0, 1, 2, 3}));
    EXPECT_NEAR(common_span(late, 2).start, 0.3, 1e-12);
}

// The transition at 0.45, seen by one channel, is dropped, although the late record starts 2 ms
// after it. That record must then begin in system state 4, from 0.4 to 0.5, and move to its second
// state at 0.6, which is system state 6.
TEST_F(SystemStates, DroppingAWeakTransitionKeepsARecordThatStartsThereInStep) {
    add({0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 1});
    auto const& weak = add({0, 0.45, 1}, 1);
    auto const& late = add({0.452, 0.6, 1});
    ConsolidateSystemStates(data);
    EXPECT_EQ(data.nb_system_states(), 9);
    EXPECT_EQ(weak.record_state_count(), 1);
    EXPECT_EQ(late.system_to_record_state, (std::vector{-1, -1, -1, -1, 0, 0, 1, 1, 1}));
}

// The second record rises from 50 to 50.4 Hz and so stands at 50.2 halfway. The mean with the
// steady 50 Hz is 50.1 at 0.5 s and 50.2 at 1 s.
TEST_F(SystemStates, RecordsShareTheMeanOfTheirFrequencies) {
    auto const& first = add({0, 0.5, 1});
    auto& second = add({0, 1});
    second.record_states[0].f2 = 50.4F;
    ConsolidateSystemStates(data);
    EXPECT_FLOAT_EQ(first.record_states[0].f2, 50.1F);
    EXPECT_FLOAT_EQ(second.record_states[0].f2, 50.2F);
}

// Extrapolated over 7200 s, the slope of 0.01 Hz per second would add about 72 Hz.
TEST_F(SystemStates, ASlopeIsNotFollowedForHours) {
    auto& first = add({0, 1});
    first.record_states[0].f2 = 50.01F;
    auto const& later = add({7200, 7201});
    ConsolidateSystemStates(data);
    EXPECT_NEAR(later.record_states[0].f1, 50, 0.02);
}

TEST_F(SystemStates, TheEstimationWindowLiesWhereAllRecordsSeeTheState) {
    auto const& whole = add({0, 0.5, 0.55, 1});
    auto const& part = add({0.4, 0.5, 0.55, 0.85});
    ConsolidateSystemStates(data);
    struct Case {
        int state;
        QueuedFile const& record;
        double start, end;
    };
    // Both records see state 2 from 0.55 to 0.85, so its 120 ms window is centred on 0.7, not on
    // the middle of the longer record's state. In state 0 the window ends at the transition and
    // reaches back 120 ms, or to the record's start if that comes later. The 50 ms state is used
    // whole.
    for (auto const& c :
         {Case{0, whole, 0.38, 0.5}, {0, part, 0.4, 0.5}, {1, part, 0.5, 0.55}, {2, whole, 0.64, 0.76}}) {
        auto const window = get_state_time_window(data, c.state, c.record).value_or(TimeSpan{});
        EXPECT_NEAR(window.start, c.start, 1e-9);
        EXPECT_NEAR(window.end, c.end, 1e-9);
    }
}

TEST_F(SystemStates, RecordsAreAlignedOnTheInceptionOrElseOnTheirTriggers) {
    add({0, 0.2, 0.28, 0.6}).times.trigger_valid = true;
    auto const& remote = add({0, 0.15, 0.26, 0.6});
    auto& quiet = add({0, 0.6});
    quiet.times.trigger_valid = true;
    quiet.times.trigger_time = 0.1;
    InterRecordSync({}, data.usable_records);
    // The first transitions, 0.2 and 0.15, are brought together; matching the second ones would
    // give 0.02. The quiet record has no transition, so its trigger at 0.1 is moved to 0.
    EXPECT_NEAR(remote.time_offset, 0.05, 1e-9);
    EXPECT_NEAR(quiet.time_offset, -0.1, 1e-9);
}

TEST_F(SystemStates, AnAlignmentOnTransientsThatTheTriggersContradictIsNoted) {
    // Three early transients that both records saw alike outweigh the inception, which the triggers mark.
    auto& local = add({0, 1.0, 1.5, 2.0, 10.0, 10.5});
    local.times.trigger_valid = true;
    local.times.trigger_time = 10.0;
    for (double const remote_inception : {10.0, 10.05}) {
        auto& remote = add({0, 1.0, 1.5, 2.0, remote_inception, 10.5});
        remote.times.trigger_valid = true;
        remote.times.trigger_time = remote_inception;
        // The pair is passed explicitly, because data.usable_records still holds the remote record
        // of the previous round.
        InterRecordSync({}, std::vector{&local, &remote});
        EXPECT_NEAR(remote.time_offset, 0, 1e-9) << "the transients decide";
        if (remote_inception == local.times.trigger_time) {
            EXPECT_EQ(remote.transients_aligned_with, nullptr);
        } else {
            EXPECT_EQ(remote.transients_aligned_with, &local);
            // The records stay at offset 0 while their triggers lie 50 ms apart; the sign is left
            // open.
            EXPECT_NEAR(std::abs(remote.transients_off_triggers), 0.05, 1e-9);
        }
    }
}

TEST(CommonPhase, IsTheIntegralOfTheFrequency) {
    std::vector<SystemState> const states{{0, 1, 50, 51}, {1, 2, 51, 51}};
    // The frequency rises linearly within a state: the mean over the first half second is 50.25
    // Hz. At 1.5 s, 50.5 periods of the first state and 25.5 of the second add up, and the phase
    // is not reduced to one turn.
    EXPECT_NEAR(PhaseAtTime(states, 0.5), kPi * 100.5 * 0.5, 1e-9);
    EXPECT_NEAR(PhaseAtTime(states, 1.5), kTwoPi * (50.5 + 25.5), 1e-9);
}

TEST(CommonPhase, TheCovarianceTurnsWithItsPhasor) {
    PhasorComponent component{.re = 1, .var_re = 4, .var_im = 1};
    RotatePhasorWithCovariance(kPi / 4, component);
    // An eighth of a turn makes the covariance (4 - 1) / 2 = 1.5. The second one starts from that
    // value and completes a quarter turn, after which the variances have changed places; ignoring
    // the covariance would leave both at 2.5.
    EXPECT_NEAR(component.cov_re_im, 1.5, 1e-6);
    RotatePhasorWithCovariance(kPi / 4, component);
    EXPECT_NEAR(component.im, 1, 1e-6);
    EXPECT_NEAR(component.var_re, 1, 1e-6);
    EXPECT_NEAR(component.var_im, 4, 1e-6);
}

}  // namespace
}  // namespace qxeva
