// The second walker for feeders: is there a fault, in which direction, and between which conductors?
#include <algorithm>

#include "eva/state_codes.hpp"
#include "eva/thevenin_check.hpp"
#include "eva/verdict_traces.hpp"
#include "eva/walkers.hpp"
#include "eva_algorithms/algorithm_tables.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

void trace_detection(FaultVerdict verdict) { trace_verdict(verdict.fault ? "FAULT" : "NO_FAULT", verdict.level); }

char const* direction_name(FaultDirection direction) {
    return direction == FaultDirection::kForward ? "FORWARD" : "BACKWARD";
}

/// Whether the state before the fault may be subtracted from it: measured well, connected and sound.
bool superposition_applies(EvaFeeder const& feeder, StateIndex state) {
    // The first state has no predecessor to subtract, and this test also keeps state - 1 from
    // indexing before the start of the list.
    if (state == 0) return false;
    FeederStateResult const& before = feeder.states[state - 1].result;
    FeederStateResult const& now = feeder.states[state].result;
    // A predecessor whose breaker position is known, followed by a state with open poles, means
    // that the breaker has operated in between. The network is then a different one, so the
    // earlier state no longer shows what it would be without the fault.
    bool const switched = has_result(before.breaker_level) && now.has_open_poles();
    return has_valid_measurements(before) && !before.has_open_poles() && has_result(before.fd_level) &&
           !before.fault_detected && !switched;
}

/// One feeder state on its way through the tables. The profile narrows as the picture sharpens.
class FaultWalk {
public:
    // result_ refers into feeder.states, so whatever a step stores is in the feeder at once and
    // outlives the walk. profile_ is the walk's own copy, so narrowing its key lasts for one walk
    // only.
    FaultWalk(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder)
        : context_{context},
          state_{state},
          feeder_{feeder},
          result_{feeder.states[state].result},
          profile_{feeder_profile(feeder, state)} {}

    // Open poles leave the activation key before detection, so that the later rows run with the
    // reduced key. Direction and phase selection need a fault: a state without one returns early
    // and keeps those results untouched, but its Thevenin check has been traced by then.
    void qualify() {
        trace_activation_key(profile_.key);
        if (result_.has_open_poles()) leave_out_open_poles();
        detect_fault();
        trace_flush();
        trace_thevenin_check(feeder_, state_);
        if (!result_.has_fault()) return;

        take_direction(best_direction("RawFaultDirection", feeder_rows::raw_fault_direction()));
        if (result_.fd_specific) {
            examine_specific_fault();
        } else {
            QX_TRACE(2,
                     "Source impedance, directional and distance functions not active, fault detection is generic\n");
        }
        trace_verdict(direction_name(result_.direction), result_.dir_level, "Fault direction summary: ");
    }

    // Builds on the first pass over the same state: whether superposition applies is read from the
    // result, not decided again, and the phase selection found then stays unless a row now reaches
    // a higher level.
    void select_phases_again() {
        MessageContext const step{"PhaseSelection2"};
        profile_.level = result_.superposition ? 1 : 0;
        select_phases(
            str_printf("Conclusion for feeder %s, state_nbr %d : ", feeder_.name.c_str(), state_ + 1).c_str());
        narrow_key_to_fault();
    }

private:
    template <typename Result, typename... Fold>
    void run(FeederFunctionTable<Result> table, Fold... fold) {
        // The fold is optional. The source impedance rows run without one, so this class collects
        // no verdict from them.
        run_rows(table, context_, feeder_, state_, profile_, fold...);
    }

    void leave_out_open_poles() {
        QX_TRACE(2, "Original analog activation code: %s\n", channel_mask_text(profile_.key).c_str());
        ChannelMask const key = eva_clear_activation_bits(result_.breaker_open, profile_.key);
        if (key == profile_.key) return;
        profile_.key = key;
        QX_TRACE(2, "Modified analog activation key taking CB status into account: %s\n\n",
                 channel_mask_text(key).c_str());
    }

    /// Each criterion sees only some faults, so one that finds a fault outweighs all that find none.
    FaultVerdict best_detection(char const* name, FeederFunctionTable<FaultVerdict> table) {
        MessageContext const step{name};
        QualityLevel fault = QualityLevel::kNone;
        QualityLevel no_fault = QualityLevel::kNone;
        // Keeps the best level of each outcome apart. With one row reporting a fault at level 1
        // and another reporting none at level 3, the verdict is a fault at level 1, because the
        // comparison is never made across the two outcomes.
        run(table, [&](FaultVerdict row) {
            QualityLevel& best = row.fault ? fault : no_fault;
            best = std::max(best, row.level);
        });
        FaultVerdict const verdict = has_result(fault) ? FaultVerdict{fault, true} : FaultVerdict{no_fault, false};
        trace_detection(verdict);
        return verdict;
    }

    void detect_fault() {
        MessageContext const step{"FaultDetection"};
        FaultVerdict const generic = best_detection("Generic", feeder_rows::generic_fault_detection());
        FaultVerdict const specific = best_detection("Specific", feeder_rows::specific_fault_detection());

        MessageContext const summary{"Summary"};
        // Where both agree, the higher level wins and a tie goes to the generic verdict. Where
        // they differ, the one that found a fault wins whatever its level.
        bool const specific_wins = specific.fault == generic.fault ? specific.level > generic.level : specific.fault;
        FaultVerdict const verdict = specific_wins ? specific : generic;
        // Records that a specific criterion saw the fault even if the generic verdict had the
        // higher level and was taken. This flag opens the specific examination in qualify().
        result_.fd_specific = specific.fault;
        result_.fd_level = verdict.level;
        result_.fault_detected = verdict.fault;
        trace_detection(verdict);
    }

    DirectionVerdict best_direction(char const* name, FeederFunctionTable<DirectionVerdict> table) {
        MessageContext const step{name};
        DirectionVerdict best;
        run(table, [&](DirectionVerdict row) {
            // Only a strictly higher level replaces the best so far, so among equal rows the first
            // in the table decides.
            if (row.level > best.level) best = row;
        });
        trace_verdict(direction_name(best.direction), best.level);
        return best;
    }

    void take_direction(DirectionVerdict verdict) {
        // An equal level does replace the stored direction. The specific direction, taken after
        // the raw one, therefore wins a tie between them.
        if (verdict.level < result_.dir_level) return;
        result_.dir_level = verdict.level;
        result_.direction = verdict.direction;
    }

    void select_phases(char const* heading) {
        run(feeder_rows::phase_selection(), [&](PhaseSelectionResult row) {
            // Compares with the level stored in the state, not with a local best, so a second pass
            // can improve on the first but cannot lower it.
            if (row.level <= result_.ps_level) return;
            result_.ps_level = row.level;
            result_.ps_fault_type = row.fault_type;
        });
        trace_verdict(fault_type_short_text(result_.ps_fault_type), result_.ps_level, heading);
    }

    void narrow_key_to_fault() {
        ChannelMask const key = narrowed_to_fault(profile_.key, result_.ps_fault_type);
        if (key == profile_.key) return;
        profile_.key = key;
        QX_TRACE(0, "Modified analog activation key taking fault type into account: %s\n\n",
                 channel_mask_text(key).c_str());
    }

    // The order matters. Superposition sets the profile level with which the rows run, source
    // impedance comes before phase selection, and the selected phases narrow the key before the
    // specific direction rows use it.
    void examine_specific_fault() {
        result_.superposition = superposition_applies(feeder_, state_);
        QX_TRACE(2, "%s\n",
                 result_.superposition ? "SUPERPOSITION IS APPLICABLE!" : "Superposition is not applicable.");
        profile_.level = result_.superposition ? 1 : 0;
        {
            MessageContext const step{"SourceImpedance"};
            run(feeder_rows::source_impedance());
        }
        {
            MessageContext const step{"PhaseSelection"};
            select_phases("Conclusion: ");
        }
        narrow_key_to_fault();
        take_direction(best_direction("SpecificFaultDirection", feeder_rows::specific_fault_direction()));
    }

    AnalysisContext const& context_;
    StateIndex state_;
    EvaFeeder& feeder_;
    FeederStateResult& result_;
    FeederProfile profile_;
};

}  // namespace

void eva_feeder_fault_detection(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder) {
    FaultWalk{context, state, feeder}.qualify();
}

void eva_feeder_second_phase_selection(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder) {
    FaultWalk{context, state, feeder}.select_phases_again();
}

}  // namespace qxeva
