/*
 * Runs the breaker monitoring on synthetic contacts and currents and compares the facts it
 * reports. The fixture holds one breaker and its limits; a test adds channels, calls run() and
 * reads the lines it returns or the facts behind them. Group numbers are kept in a settings file
 * in the fixture's directory, so a second run within a test goes on counting where the first
 * stopped. Times in the tests are seconds of the record, while the facts give durations in ms and
 * currents in kA.
 */
#include "monitoring/equipment_monitoring.hpp"

#include <cmath>

#include <gmock/gmock.h>

#include "frame/strings.hpp"
#include "monitoring/status_codes.hpp"
#include "numerics/angles.hpp"
#include "platform/byte_locks.hpp"
#include "platform/clock.hpp"
#include "support/element_bench.hpp"
#include "support/message_log.hpp"
#include "support/recording_bench.hpp"

namespace qxeva {
namespace {

using test::cosine;
using test::switched;
using ::testing::ElementsAre;
using enum PsdBinarySignal;

/// One circuit breaker of 1000 A, recorded at 2 kHz for half a second.
class BreakerMonitoring : public ::testing::Test {
protected:
    BreakerMonitoring() {
        bench.add_state({}, 0.5);
        branch.id = limits.branch_id = 7;
        branch.name = "Q0";
        branch.label = "Breaker <north> & \"Q0\"";
        limits.branch = &branch;
        EvaSwitchgear& breaker = elements.switchgear.emplace_back();
        breaker.head = {PsdObjectType::kSwitch, 7};
        breaker.psd_switch = &limits;
        breaker.switch_type = PsdSwitchType::kCircuitBreaker;
        breaker.nominal_current = 1000;
    }

    // Stores a copy of the channel under the breaker's type and number, the same pair as in its
    // head. The copy lives on the heap, so its address stays good when global_channels grows;
    // add_contact relies on that for the pointer it keeps.
    template <typename Recorded>
    Recorded const& register_on_breaker(Recorded channel) {
        channel.object_type = PsdObjectType::kSwitch;
        channel.object_id = 7;
        auto owned = std::make_unique<Recorded>(std::move(channel));
        Recorded const& registered = *owned;
        elements.global_channels.push_back(std::move(owned));
        return registered;
    }

    void add_contact(PsdBinarySignal signal, bool initial, std::vector<double> edges, std::string label = "") {
        BinaryChannel& contact = bench.add_contact(signal, PsdPhase::kL1L2L3, initial, std::move(edges));
        contact.label = std::move(label);
        // The label has to be set before this line, since what is registered is a copy of the
        // bench's contact. binary_channels does not own it: whoever empties global_channels must
        // empty this list too.
        elements.switchgear[0].binary_channels.push_back(&register_on_breaker(contact));
    }

    void add_current(PsdPhase phase, test::Waveform const& value) {
        AnalogChannel channel;
        channel.quantity = PsdQuantity::kCurrent;
        channel.phase = phase;
        channel.channel_dt = 1 / 2000.0;
        // The channel starts 10 ms into the record, and the waveform is evaluated at record time.
        // A drop at 0.15 s is therefore sample 280, and code that left out the start time would be
        // 10 ms off.
        channel.channel_t0 = 0.01;
        std::vector<float> samples(1000);
        for (int k = 0; k < 1000; ++k) samples[k] = static_cast<float>(value(0.01 + k * channel.channel_dt));
        channel.samples = std::move(samples);
        register_on_breaker(channel);
    }

    /// "group text: details = value" for each fact.
    std::vector<std::string> run() {
        // Read anew for each run from the same path. Group numbers thus carry over from run to
        // run, while the facts are emptied.
        Configuration configuration{directory.path("Diagnose.ini")};
        facts.clear();
        run_monitoring(bench.context, configuration, elements, facts);
        std::vector<std::string> lines;
        for (auto const& fact : facts) {
            lines.push_back(std::to_string(fact.group) + " " + fact.text + ": " + fact.details + " = " +
                            fact.value_text);
        }
        return lines;
    }

    test::MessageLog log{4};
    test::TempDirectory directory;
    test::ElementBench bench;
    // A reference into the model of the bench, so it has to be declared behind the bench, and the
    // constructor body can fill the branch through it.
    PsdBranch& branch = bench.psd.branches.append({});
    PsdSwitch limits;
    EvaElements elements;
    MessageList facts;
};

// The command comes at 0.1 s and the contact at 0.13 s, hence 30 ms. L1 ends at 0.15 s and L2 at
// 0.16 s, so the last pole gives 60 ms, which is within the limit of 70 ms. The current reported
// is the 1 kA of L1, although L2 breaks later.
TEST_F(BreakerMonitoring, TheBreakTimeRunsFromTheCommandToTheLastPoleAndOnlyASlowOneIsAnAlarm) {
    add_contact(kBreakerTripCmd, false, {0.1, 0.2});
    add_contact(kBreakerOpen, false, {0.13});
    add_current(PsdPhase::kL1, switched(cosine(1000, 90), 0.15, cosine(0)));
    add_current(PsdPhase::kL2, switched(cosine(800, 90), 0.16, cosine(0)));
    limits.maximum_break_time = 0.07F;
    EXPECT_THAT(run(),
                ElementsAre("1 Circuit breaker opening: Break time: 60.0 ms, Aux. contact delay: 30.0 ms = 1.000 kA"));

    // Now three limits are broken by the same operation: 60 ms against at most 50, 30 ms against
    // at least 40, and 1 kA against 500 A. The limit for the make time is far too short as well
    // but must stay silent, as nothing closes here. The group is 2 because the run before took 1.
    limits.maximum_break_time = 0.05F;
    limits.minimum_aux_opening_time = 0.04F;
    limits.maximum_breaking_current = 500;
    limits.maximum_make_time = 0.001F;
    EXPECT_THAT(run(), ElementsAre(::testing::StartsWith("2 Circuit breaker opening"),
                                   "2 Break time is too long: 60.0 > 50.0 ms = 60.0 ms",
                                   "2 Opening time is too short (aux. contact): 30.0 > 40.0 ms = 30.0 ms",
                                   "2 Interrupted current is too high: 1.0 > 0.5 kA = 1.000 kA"));
    EXPECT_EQ(facts[1].flags, MessageFlags::kAlarm | MessageFlags::kEvent);
    // The alarm carries the instant at which the last pole broke, 0.1 s + 60 ms, not that of the
    // command.
    EXPECT_NEAR(facts[1].relative_time.value_or(0), 0.16, 1e-6);
    EXPECT_EQ(log.lines(QX_SEVERITY_WARNING), "");
}

/// A pole breaks where its current last ceased: not at a drop behind which it flowed on, not where the recorder's noise
/// first left a quiet window, and not at the ringing of the recorder's filter behind the zero.
TEST_F(BreakerMonitoring, APoleBreaksWhereItsCurrentLastCeased) {
    constexpr double kSample = 1 / 2000.0;
    auto const alternating = [](double amperes, double from, double until) -> test::Waveform {
        return [=](double t) {
            // The sign changes from sample to sample. Rounding to the nearest sample and ending
            // half a sample early keep floating-point errors from moving an edge: with 8 A from
            // 0.15 to 0.16 s, samples 0 to 19 are +8, -8 and so on, and the one at 0.16 s is 0.
            long const sample = std::lround((t - from) / kSample);
            return t < until - kSample / 2 ? (sample % 2 == 0 ? amperes : -amperes) : 0.0;
        };
    };
    struct Case {
        char const* shape;
        test::Waveform current;
        double break_time_ms;
        double tolerance_ms;  ///< A small current falls below an open breaker's peak before its zero.
    };
    // Times count from the command at 0.1 s, so a current that ends at 0.19 s gives 90 ms. In the
    // second case the noise runs on to 0.16 s, yet 50 ms is expected and not 60. The 0.25 ms of
    // the third case is half a sample, so a result one sample late fails. In the last case the
    // decaying part is still 74 A at 0.206 s, more than the 30 A swinging on it, which is why
    // there is no zero to find.
    Case const cases[] = {
        {"50 A carried on for 40 ms past the drop of 1 kA",
         switched(cosine(1000, 90), 0.15, switched(cosine(50, 90), 0.19, cosine(0))), 90, 1.5},
        {"100 A, then 10 ms of noise above 9 % of it", switched(cosine(100, 90), 0.15, alternating(8, 0.15, 0.16)), 50,
         1},
        {"2 kA, then three samples of ringing", switched(cosine(2000, 90), 0.15, alternating(80, 0.15, 0.1515)), 50,
         0.25},
        // Its alternating part is 21 A rms, 9 % of which lies below the noise of the open pole; all of it is 105 A.
        {"a one-sided current decaying from 150 A, never crossing zero, then 3 A of noise",
         switched(cosine(1000, 90), 0.15,
                  switched([](double t) { return -150 * std::exp(-(t - 0.15) / 0.08) + 30 * std::sin(100 * kPi * t); },
                           0.206, alternating(3, 0.206, 1))),
         106, 1},
    };
    for (auto const& [shape, current, break_time_ms, tolerance_ms] : cases) {
        // The pointers go before the channels they point to. Without this reset the currents of
        // earlier shapes would stay on the breaker and take part in the next result.
        elements.switchgear[0].binary_channels.clear();
        elements.global_channels.clear();
        add_contact(kBreakerTripCmd, false, {0.1, 0.2});
        add_current(PsdPhase::kL1, current);
        run();
        // A failed ASSERT leaves the test here, so facts[0] is not read from an empty list.
        ASSERT_FALSE(facts.empty()) << shape;
        constexpr std::string_view kBreakTime = "Break time: ";
        ASSERT_THAT(facts[0].details, ::testing::StartsWith(kBreakTime)) << shape;
        EXPECT_NEAR(scan_double(std::string_view{facts[0].details}.substr(kBreakTime.size())).value_or(0),
                    break_time_ms, tolerance_ms)
            << shape << ": " << facts[0].details;
    }
}

/// A contact that changes again sooner than a breaker can operate is said once, and none of those changes is an
/// operation: the opening behind them stands alone. A contact that settles with a bounce or two is not chattering.
TEST_F(BreakerMonitoring, AChatteringContactIsSaidOnceAndMakesNoOperations) {
    struct Case {
        int changes;  ///< From 0.02 s on, back to closed at the last.
        double spacing;
        bool chattering;
    };
    // The counts are even, so the contact is back at closed before the real opening at 0.13 s.
    // Forty changes 2 ms apart run from 0.020 to 0.098 s, and 98 changes 0.8 ms apart end at
    // nearly the same time.
    Case const cases[] = {{40, 0.002, true}, {98, 0.0008, true}, {4, 0.002, false}};
    for (auto const [changes, spacing, chattering] : cases) {
        SCOPED_TRACE(std::to_string(changes) + " changes " + std::to_string(spacing) + " s apart");
        elements.switchgear[0].binary_channels.clear();
        elements.global_channels.clear();
        log.clear();
        std::vector<double> edges;
        for (int j = 0; j < changes; ++j) edges.push_back(0.02 + j * spacing);
        edges.push_back(0.13);
        add_contact(kBreakerOpen, false, edges, "L1 CB OPEN");
        add_contact(kBreakerTripCmd, false, {0.1, 0.2});
        add_current(PsdPhase::kL1, switched(cosine(1000, 90), 0.15, cosine(0)));
        auto const operations = run();
        EXPECT_EQ(log.count(kChatteringContact), chattering ? 1 : 0) << log.lines(QX_SEVERITY_WARNING);
        if (!chattering) continue;
        // The span runs from the first change to the last, so it has one gap fewer than changes:
        // 39 * 2 ms = 0.078 s. The opening at 0.13 s belongs neither to the count nor to the span.
        EXPECT_EQ(log.detail_of(kChatteringContact),
                  str_printf("L1 CB OPEN: %d changes within %.3f s from t=0.020 s", changes, (changes - 1) * spacing));
        // Matched from behind the group number, which rises from case to case. The single element
        // also shows that the chatter added no operation, and the contact delay of 30 ms that the
        // change at 0.13 s was taken.
        EXPECT_THAT(operations,
                    ElementsAre(::testing::EndsWith(
                        " Circuit breaker opening: Break time: 50.0 ms, Aux. contact delay: 30.0 ms = 1.000 kA")));
    }
}

// With neither command nor current there is nothing to measure from, so details and value stay
// empty. Both changes are operations all the same, and each draws its own group number.
TEST_F(BreakerMonitoring, AnOperationWithoutCommandTakesTheInstantOfItsContact) {
    add_contact(kBreakerOpen, false, {0.1, 0.3});
    EXPECT_THAT(run(), ElementsAre("1 Circuit breaker opening:  = ", "2 Circuit breaker closing:  = "));
    EXPECT_NEAR(facts[0].relative_time.value_or(-1), 0.1, 1e-6);
    EXPECT_NEAR(facts[1].relative_time.value_or(-1), 0.3, 1e-6);

    std::string xml;
    msglist_write_xml(xml, facts[1], bench.psd, "");
    EXPECT_THAT(xml, ::testing::HasSubstr("RelativeTime=\"0.300\""));
    // Emptied so that the match at the start sees the second entry, which has nothing set but its
    // class.
    xml.clear();
    msglist_write_xml(xml, MessageListEntry{.message_class = MessageClass::kSingle}, bench.psd, "");
    EXPECT_THAT(xml, ::testing::StartsWith("<MESSAGE Class=\"Single\" Purpose="));
}

// The trip opens the breaker at 0.15 s. The reclose command at 0.3 s and the current from 0.38 s
// on make 80 ms, above the limit of 60 ms, so the closing brings an alarm as third fact. Its value
// of 0.4 is the new current of 400 A in kA.
TEST_F(BreakerMonitoring, ARecloseIsAnOperationOfItsOwn) {
    add_contact(kProtectionDistTrip, false, {0.1, 0.15});
    add_contact(kProtectionAutoreclose, false, {0.3});
    add_current(PsdPhase::kL1, switched(cosine(3000, 90), 0.15, switched(cosine(0), 0.38, cosine(400))));
    limits.maximum_make_time = 0.06F;
    ASSERT_EQ(run().size(), 3U);
    EXPECT_EQ(facts[1].text, "Circuit breaker closing");
    EXPECT_EQ(facts[1].group, 2);
    EXPECT_NEAR(facts[1].value, 0.4, 0.01);
    EXPECT_EQ(facts[2].text, "Make time is too long");
    EXPECT_NEAR(facts[2].value, 80, 1);
}

/// The number is used all the same, as the file still gives it to the next run; that is said once a run.
TEST_F(BreakerMonitoring, ACounterThatCannotBeWrittenIsSaidWithItsCause) {
    add_contact(kProtectionDistTrip, false, {0.1, 0.15});
    add_contact(kProtectionAutoreclose, false, {0.3});
    add_current(PsdPhase::kL1, switched(cosine(3000, 90), 0.15, switched(cosine(0), 0.38, cosine(400))));
    std::string const settings = directory.write("Diagnose.ini", "[Monitoring]\nLastGroupOfTalvenFacts=99\n");
    {
        // Held to the end of this block, so the first run finds the file locked and the second one
        // finds it free. A shared lock is enough to keep a writer out.
        platform::LockedFile other{settings, platform::LockedFile::Open::kFileCreated};
        ASSERT_TRUE(other.try_lock(0, 0, platform::LockedFile::Kind::kShared));
        platform::FakeClock const clock{1'000'000'000};
        std::int64_t const started = platform::now_ms();
        ASSERT_EQ(run().size(), 2U);
        // The run draws two numbers, one for the opening and one for the closing. The bound leaves
        // room for one full wait and a second more, so waiting again for the second number would
        // exceed it.
        EXPECT_LT(platform::now_ms() - started, platform::kLongestLockWaitMs + 1000)
            << "each number waited for the lock";
    }
    EXPECT_EQ(facts[0].group, 100);
    EXPECT_EQ(facts[1].group, 100) << "the reclose draws the number that could not be written again";
    EXPECT_EQ(log.details_of(kGroupCounterNotWritten),
              std::vector<std::string>{settings +
                                       ": [Monitoring] LastGroupOfTalvenFacts=100 cannot be written (other processes "
                                       "have kept it locked for 10 s); a later run may number its facts 100 again"});

    log.clear();
    // The file still says 99, so the numbers are 100 and 101 this time, and the last of them is
    // what the file keeps.
    ASSERT_EQ(run().size(), 2U);
    EXPECT_EQ(facts[1].group, 101);
    EXPECT_EQ(log.count(kGroupCounterNotWritten), 0);
    EXPECT_EQ(test::contents(settings), "[Monitoring]\nLastGroupOfTalvenFacts=101\n");
}

TEST_F(BreakerMonitoring, OneContactChangeIsAnOperationButACurrentDropIsNot) {
    add_current(PsdPhase::kL1, switched(cosine(1000, 90), 0.15, cosine(0)));
    // The command stands from the start and never changes, so it marks no operation, and the drop
    // at 0.15 s is not taken for one.
    add_contact(kBreakerTripCmd, true, {});
    EXPECT_THAT(run(), ElementsAre());
    // This contact is true while the breaker is closed, so its fall at 0.2 s is an opening. The
    // group is 1, as the run before drew no number, and the drop 50 ms earlier gives no break
    // time.
    add_contact(kBreakerClosed, true, {0.2});
    EXPECT_THAT(run(), ElementsAre("1 Circuit breaker opening:  = "));
}

TEST_F(BreakerMonitoring, AlarmContactsAreReportedAsEscapedXml) {
    add_contact(kEquipmentMonitoringAlarm, false, {0.1, 0.2});
    // The contact's rise and its return are facts of their own. The return has the class kDrop.
    EXPECT_THAT(run(), ElementsAre(::testing::EndsWith("Equipment monitoring: alarm = "), ::testing::StartsWith("1 ")));
    EXPECT_EQ(facts[1].message_class, MessageClass::kDrop);
    EXPECT_FLOAT_EQ(facts[1].weight, 0.4F);

    PsdNetwork network;
    network.name = "N<220";
    // With this name and the branch's label, which holds angle brackets, an ampersand and quotes,
    // a value written without escaping would make the document malformed.
    branch.network = &network;
    std::string xml;
    msglist_write_xml(xml, facts[0], bench.psd, "page.html");
    EXPECT_TRUE(test::is_well_formed_xml(directory.write("fact.xml", xml))) << xml;
    EXPECT_THAT(xml, ::testing::HasSubstr("<FLAGS All=\"18\" Normal=\"0\" Alarm=\"1\""));
    EXPECT_THAT(xml, ::testing::HasSubstr("Network=\"N&#60;220\" Station=\"\" ElementType=\"Switch\" Element=\"Q0\""));
}

}  // namespace
}  // namespace qxeva
