// The steps that look across the feeders of one substation.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "eva/busbar_balance.hpp"
#include "eva/currents_by_model.hpp"
#include "eva/requalification.hpp"
#include "eva/sequences.hpp"
#include "eva/state_codes.hpp"
#include "eva/substation_qualification.hpp"
#include "support/message_log.hpp"
#include "support/station_bench.hpp"

namespace qxeva::test {
namespace {

CVec3 const kLiveBusbar = balanced(11547);

/// A supply and the feeders "A", "B" and "C" on one busbar, each with a neutral current unless more is measured.
struct Station : StationBench {
    // Builds the topology only. The tests then add their measurements, call register_elements()
    // and finally qualify(), which writes into the states of the registered feeders.
    explicit Station(int states) : StationBench{states} {
        add_busbar("Bus");
        for (std::string const name : {"Supply", "A", "B", "C"}) {
            add_feeder(name, name == "Supply" ? PsdFeederType::kSupply : PsdFeederType::kDistribution);
            // Normally closed, so that each feeder is connected to the busbar without any switch
            // report.
            add_switch("Q" + name, "Bus", name).normally_closed = true;
        }
    }

    /// Gives each state of a feeder the verdicts of one letter: Sound, open, Faulted on weak or (!) good evidence,
    /// Detected without direction, or seen in Reverse.
    void qualify(std::string const& name, std::string_view letters, FaultType type = FaultType::kL1L2) {
        EvaFeeder& qualified = feeder(name);
        // The position of a letter is the index of its state, so there may be no more letters than
        // the station has states.
        for (StateIndex state = 0; state < std::ssize(letters); ++state) {
            char const letter = letters[state];
            FeederStateResult& result = qualified.states[state].result;
            result.fd_level = result.breaker_level = QualityLevel::kGood;
            result.breaker_open = letter == 'o' ? ChannelMask::kAllPhases : ChannelMask::kNone;
            // Every letter but S and o counts as a detected fault, R and D included; the slots and
            // the direction below tell them apart.
            result.fault_detected = letter != 'S' && letter != 'o';
            if (result.fault_detected) {
                result.ps_level = QualityLevel::kAverage;
                result.ps_fault_type = type;
                state_result_slot_set(
                    result, letter == 'D' ? DetectionSlot::kUndervoltageL1 : DetectionSlot::kWeakOvercurrentL1, true,
                    QualityLevel::kAverage);
                // Written for each faulted letter, not just for '!': an F thus carries a good
                // report that there was no trip, which is what lets requalification doubt it.
                state_result_slot_set(result, DetectionSlot::kTripBinaries, letter == '!', QualityLevel::kGood);
                // For D the direction below is still set to forward, but with level kNone it
                // carries no weight.
                result.dir_level = letter == 'D' ? QualityLevel::kNone : QualityLevel::kAverage;
                result.direction = letter == 'R' ? FaultDirection::kBackward : FaultDirection::kForward;
            }
            // Has to follow the verdicts: letters() reads the state code and flags, which are not
            // set here but derived from the result by this call.
            eva_feeder_state_text(state, qualified);
            // Set after the call, so that the fixed figure stands whatever the call stored there.
            qualified.states[state].quality_figure = 0.5F;
        }
    }

    /// The same letters, read back; '-' for a state without a fault that is not flagged as sound.
    std::string letters(std::string const& name) {
        std::string text;
        for (FeederState const& state : feeder(name).states) {
            if (state.state_code == FeederStateCode::kFault) {
                // is_faulted() is asked first, so a '!' reads back as F. R needs kReverse as the
                // sole flag; any other fault state becomes D.
                text += is_faulted(state) ? 'F' : state.state_flags == StateFlags::kReverse ? 'R' : 'D';
            } else {
                // Flags are compared for equality, not tested bit by bit: a sound state that
                // carries one more flag reads as '-'.
                text += state.state_flags == StateFlags::kCleared ? 'o'
                        : state.state_flags == StateFlags::kSound ? 'S'
                                                                  : '-';
            }
        }
        return text;
    }

    void measure_neutrals(std::vector<std::string> const& names) {
        // One default value per state: the feeder gets a measured channel without any current
        // worth noting in it.
        for (std::string const& name : names)
            measure(name, PsdQuantity::kCurrent, PsdPhase::kNeutral, std::vector<Complex>(context.state_count()));
    }
};

class Substation : public testing::Test {
protected:
    // A member of the fixture, so each test starts with an empty log, but loops inside one test
    // share it.
    MessageLog log{4};
};

TEST_F(Substation, RequalificationCorrectsMisleadingVerdicts) {
    using Letters = std::vector<std::string>;  // of the supply, A and B
    struct Case {
        char const* what;
        FaultType type;
        Letters before, after;
    };
    // Neighbouring rows often differ in a single point that turns the verdict. The first two have
    // the same letters and differ in the fault type. The inrush case returns to S after closing,
    // while oFoF opens again and stays a fault. The load step loses its F, but '!' keeps it
    // through the trip binary. B falls from F to D when it recovers in the very state in which A
    // opens; it keeps its F if it is still faulted then, or if the supply opened as well.
    Case const cases[] = {
        {"a fault on the high-voltage side", FaultType::kL1L2, {"SDS", "SFS", "SDS"}, {"S-S", "S-S", "S-S"}},
        {"an earth fault is on this side", FaultType::kL1G, {"SDS", "SFS", "SDS"}, {"SDS", "SFS", "SDS"}},
        {"inrush on closing", FaultType::kL1G, {"SSS", "oFS", "SDS"}, {"SSS", "SSS", "SSS"}},
        {"closing onto a fault", FaultType::kL1G, {"SSSS", "oFoF", "SDSS"}, {"SSSS", "oFoF", "SDSS"}},
        {"a load step", FaultType::kL1L2L3, {"SSS", "SFS", "SSS"}, {"SSS", "S-S", "SSS"}},
        {"a three-phase fault that the relay trips for",
         FaultType::kL1L2L3,
         {"SSS", "S!S", "SSS"},
         {"SSS", "SFS", "SSS"}},
        {"B only saw the fault of A", FaultType::kL1G, {"SRS", "SFo", "SFS"}, {"SRS", "SFo", "SDS"}},
        {"B is still faulted without A", FaultType::kL1G, {"SRR", "SFo", "SFF"}, {"SRR", "SFo", "SFF"}},
        {"the supply cleared both", FaultType::kL1G, {"SRo", "SFo", "SFS"}, {"SRo", "SFo", "SFS"}},
    };
    Letters const names{"Supply", "A", "B"};
    for (auto const& [what, type, before, after] : cases) {
        // The supply's string sets the number of states, so all strings of a case need the same
        // length. Each case gets a new station because requalification changes the results in
        // place.
        Station station{static_cast<int>(before[0].size())};
        station.measure_neutrals(names);
        ASSERT_EQ(station.register_elements(), kOk);
        // All feeders get their verdicts before the call below, since it judges each one by what
        // the others saw.
        for (std::size_t k = 0; k < names.size(); ++k) station.qualify(names[k], before[k], type);
        requalify_states(station.substation());
        for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(station.letters(names[k]), after[k]) << what;
    }
}

TEST_F(Substation, AFaultThatAShuntShotEndsStaysWithItsFeeder) {
    Station station{5};
    station.measure_neutrals({"A", "B"});
    ASSERT_EQ(station.register_elements(), kOk);
    station.qualify("A", "SFFFo", FaultType::kL1G);
    station.qualify("B", "SFSSS", FaultType::kL1G);
    // Written straight into the result, since qualify() has no letter for a shunt. B recovers in
    // just this state while A stays faulted until state 3, so the end of B's fault is put down to
    // the shunt and not to A.
    station.feeder("B").states[2].result.shunt_phases = ChannelMask::kIA;
    requalify_states(station.substation());
    EXPECT_EQ(station.letters("B"), "SFSSS");
}

TEST_F(Substation, TheFeederWithTheGreatestAndOppositeTransientHasTheEarthFault) {
    Station station{1};
    // B has both marks of the faulty feeder: the greatest magnitude, 30 against 20 and 10, and the
    // sign opposite to the other two.
    for (auto const& [name, peak] : {std::pair{"A", 10.0F}, {"B", -30.0F}, {"C", 20.0F}}) {
        ChannelStateSummary& summary =
            station.measure(name, PsdQuantity::kCurrent, PsdPhase::kNeutral, {{1, 0}}).state_summaries[0];
        summary.detector_flags = DetectorFlags::kSelfExtinguishingFault;
        // A positive peak goes into the maximum, a negative one into the minimum, and the time
        // 0.01 goes to the opposite extreme, so the peak's own time keeps its default. For B this
        // gives stat_min = -30 and stat_max_time = 0.01.
        summary.stat_valid = true;
        (peak > 0 ? summary.stat_max : summary.stat_min) = peak;
        (peak > 0 ? summary.stat_min_time : summary.stat_max_time) = 0.01;
    }
    ASSERT_EQ(station.register_elements(), kOk);
    // D leaves the direction level at kNone, so an average level afterwards can come only from the
    // comparison of the transients.
    for (char const* name : {"A", "B", "C"}) station.qualify(name, "D");
    eva_wischer_direction(station.substation(), 0);
    for (EvaFeeder const& feeder : station.elements.feeders) {
        EXPECT_EQ(feeder.states[0].result.dir_level, feeder.name == "B" ? QualityLevel::kAverage : QualityLevel::kNone)
            << feeder.name;
    }
}

TEST_F(Substation, AShuntShotIsNoFaultOfTheFeedersThatSeeOnlyIt) {
    Station station{1};
    station.measure_neutrals({"A", "B", "C"});
    ASSERT_EQ(station.register_elements(), kOk);
    // A and B show the same weak evidence, but only A shows it in the phase of the shot. C matches
    // the phase but has an overcurrent too.
    station.qualify("A", "D", FaultType::kL1G);
    station.qualify("B", "D", FaultType::kL2G);
    station.qualify("C", "F", FaultType::kL1G);
    // The shot is entered at the busbar alone. That the feeders report it afterwards shows that
    // the call hands it on to them.
    BusbarStateResult& busbar = station.elements.busbars.at(0).states[0].result;
    busbar.shunt_shot_quality = QualityLevel::kGood;
    busbar.shunt_shot_phases = ChannelMask::kIA;
    eva_wischer_direction(station.substation(), 0);
    for (EvaFeeder const& feeder : station.elements.feeders) {
        EXPECT_TRUE(feeder.states[0].result.has_shunt_shot());
        // Only A loses its fault: B's is in another phase, and C's overcurrent is more than the
        // shot explains.
        EXPECT_EQ(feeder.states[0].result.fault_detected, feeder.name != "A") << feeder.name;
    }
}

TEST_F(Substation, StatementsFollowAReclosingCycleAndASecondFault) {
    using enum StatementCode;
    Station station{8};
    station.measure_neutrals({"A", "B"});
    ASSERT_EQ(station.register_elements(), kOk);
    station.qualify("A", "SSFoFoSF");
    station.qualify("B", "SSDSDSSF");
    std::vector<StateIndex> const kept = eva_substation_states(station.psd, station.substation());
    // State 1 repeats the sound state 0 and is left out. It still has an entry in the statements
    // below, kExon, so that list has eight entries and this one seven.
    EXPECT_EQ(kept, (std::vector{0, 2, 3, 4, 5, 6, 7}));
    std::vector<StatementCode> statements;
    for (SubstationState const& state : station.substation().states) statements.push_back(state.statement);
    // In state 2 the fault belongs to A alone, since B is merely D. In state 7 both feeders are F,
    // which makes it a double fault.
    EXPECT_EQ(statements,
              (std::vector{kSystemSound, kExon, kFaultOnElement, kFaultClearedByLocalBreaker, kReclosureOnFault,
                           kFaultClearedByLocalBreaker, kReclosureOnSoundState, kDoubleFault}));

    // Takes the kept states from the call above, so the statements must have been made first.
    eva_rna_analysis(station.substation(), kept);
    auto const& sequences = station.substation().rna;
    auto const cycle = std::ranges::find(sequences, 5, &RnaSequence::size);
    // Guards the dereference below, as find() returns the end if no sequence has five states.
    ASSERT_NE(cycle, sequences.end());
    EXPECT_TRUE(has_all(cycle->fault_kind, FaultKind::kSuccessfulAutoreclosing));
}

TEST_F(Substation, ARemoteOpeningShowsInCurrentStepsOfLikeSizeOnParallelLines) {
    // B's current falls from 2000 to 1000, a step of 1000. A rises from 2000 to 3000 in the first
    // run, a step of the same size, and to just 2001 in the second, which is no match.
    for (auto const& [own_step, remote_opening] : {std::pair{1000.0, true}, {1.0, false}}) {
        Station station{3};
        station.add_section("A", "B", 10);
        station.measure_currents("A", {balanced(100), balanced(2000), balanced(2000 + own_step)});
        station.measure_currents("B", {balanced(100), balanced(2000), balanced(1000)});
        ASSERT_EQ(station.register_elements(), kOk);
        station.qualify("A", "SFF", FaultType::kL1G);
        station.qualify("B", "SFR", FaultType::kL1G);
        // The log outlives a pass of the loop; without this the second run would find the text of
        // the first.
        log.clear();
        eva_substation_states(station.psd, station.substation());
        // The rule shows in the trace alone. The blank after the number keeps longer numbers such
        // as 260 from matching.
        EXPECT_EQ(log.trace.find("Rule 26 ") != std::string::npos, remote_opening) << own_step;
    }
}

TEST_F(Substation, TheOnlyUnmeasuredFeederGetsWhatKirchhoffLeaves) {
    for (std::string const states : {"SFo", "SF", "Fo", "F"}) {
        for (bool const double_busbar : {false, true}) {
            Station station{static_cast<int>(states.size())};
            if (double_busbar) {
                station.add_busbar("Bus2");
                // With the coupler closed both busbars form one node, so the expected currents are
                // the same as with a single busbar.
                station.add_switch("Coupler", "Bus", "Bus2").normally_closed = true;
            }
            // The supply has the opposite sign to the loads. With B at a constant 100, A is left
            // with 150 - 100 = 50 when sound and 1100 - 100 = 1000 when faulted.
            std::vector<CVec3> supplied;
            for (char const letter : states)
                supplied.push_back(-balanced(letter == 'S' ? 150 : letter == 'F' ? 1100 : 100));
            station.measure_currents("Supply", supplied);
            station.measure_currents("B", std::vector(states.size(), balanced(100)));
            station.measure_voltages("Bus", std::vector(states.size(), kLiveBusbar));
            // A gets a neutral channel but no phase currents, which makes it the one feeder whose
            // currents have to be worked out.
            station.measure_neutrals({"A"});
            ASSERT_EQ(station.register_elements(), kOk);
            for (SubstationState& links : station.substation().states)
                links.feeder_links.back() = links.feeder_links.front();
            station.qualify("A", states);
            for (char const* name : {"Supply", "B"}) station.qualify(name, std::string(states.size(), 'S'));
            for (FeederState& state : station.feeder("A").states)
                component_mask_clear(state.components, ChannelMask::kVN);
            subst_missing_currents(station.substation());

            // Stops at the first open state: for "SFo" states 0 and 1 are checked, for "Fo" state
            // 0 alone.
            for (std::size_t state = 0; state < states.size() && states[state] != 'o'; ++state) {
                ComponentList const& list = station.feeder("A").states[state].components;
                CVec3 const currents =
                    kPeakToRms * component_get_phasors(list, ComponentKind::kCurrent).value_or(CVec3{});
                // The phasors are stored as peak values and were converted to RMS above. Missing
                // currents became zero there, so they miss the tolerance instead of throwing.
                EXPECT_LT(CVec3MaxModulus(currents - balanced(states[state] == 'F' ? 1000 : 50)), 0.01)
                    << states << state;
                // The three phase currents must now be marked as present, while kVN, cleared
                // before the call, must not come back.
                EXPECT_EQ(list.mask & (ChannelMask::kPhaseCurrents | ChannelMask::kVN), ChannelMask::kPhaseCurrents);
            }
        }
    }
}

TEST(LoadModel, KeepsTheActiveCurrentAndScalesTheReactiveOneWithTheVoltage) {
    Triple const load{Complex{80, -60} * balanced(1)};
    auto const at_half = load_current_by_voltage({kLiveBusbar}, load, {0.5 * kLiveBusbar});
    // Voltage and load share the angle of balanced(), so the real factor is the active part. It
    // stays 80, while the reactive part follows the voltage: -60 * 0.5 = -30.
    EXPECT_LT(CVec3MaxModulus(at_half.value_or(Triple{}).phasors - Complex{80, -30} * balanced(1)), 1e-6);
    // Without a voltage, be it the new one here or the reference below, there is no ratio to scale
    // by and no value is returned.
    EXPECT_FALSE(load_current_by_voltage({kLiveBusbar}, load, {}));
    EXPECT_FALSE(load_current_by_voltage({}, load, {kLiveBusbar}));
}

}  // namespace
}  // namespace qxeva::test
