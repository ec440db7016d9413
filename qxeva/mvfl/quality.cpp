// The quality of a location is a score of bonus and malus points. It is clamped to [0, 1] after each rule, so the
// order of the rules matters.
#include "elements/quality.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "frame/fault_points.hpp"
#include "frame/messages.hpp"
#include "mvfl/fault_shape.hpp"
#include "mvfl/measurements.hpp"
#include "mvfl/mvfl.hpp"

namespace qxeva {
namespace {

/// What a rule adds to the score or, for a rule that ends the rating, sets it to; and its trace line.
struct Points {
    // A value of 0 in an added rule leaves the score alone and gives only the trace line.
    float value;
    char const* reason;
};

/// Where the rules that both kinds of fault share have different values.
struct SharedRulePoints {
    // Applies when a current was computed or guessed but the states before and after the fault are
    // valid. The other two apply to currents that were not, and only then are the phasor errors
    // rated.
    Points sequence_complete;
    Points currents_measured;
    Points large_phasor_error;
};

constexpr SharedRulePoints kSinglePhasePoints{
    {0.1F, "GOOD: Fault sequence complete. Bonus 10%.\n"},
    {0.1F, "GOOD: Fault currents are measured or simply inherited. Bonus 10%.\n"},
    {0.0F, "BAD: Important error on phasor estimation\n"},
};

constexpr SharedRulePoints kMultiPhasePoints{
    {0.2F, "GOOD: Fault sequence complete. Bonus 20%.\n"},
    {0.2F, "GOOD: Fault currents are measured or simply inherited. Bonus 20%.\n"},
    {-0.05F, "BAD: Important error on phasor estimation. Malus 5%.\n"},
};

bool is_unclassified(FeederStateCode code) {
    return code == FeederStateCode::kInvalid || code == FeederStateCode::kUnknown;
}

/// The rating of one location. A rule that gives false has settled the score.
class Rating {
public:
    // Keeps references only, so the context and the feeder must outlive the rating. The location
    // has to be written by then, since the rules read its resistance, distance, percentage and
    // node names.
    Rating(AnalysisContext const& context, EvaFeeder const& feeder, StateIndex state)
        : context_{context},
          feeder_{feeder},
          state_{state},
          fault_state_{feeder.states[state]},
          location_{fault_state_.result.fl},
          shape_{fault_shape_of(fault_state_.result.ps_fault_type)} {}

    // Meant for one call, because the score builds up in a member. An unknown fault type has no
    // shape and goes by the multi-phase rules. A settled score skips the rules on position and
    // weight, so no later bonus can lift it.
    float quality() {
        bool const single_phase = shape_ && shape_->family == FaultFamily::kPhaseToEarth;
        if (single_phase ? mvfl_estimate_quality_single_phase() : mvfl_estimate_quality_multi_phase()) {
            rate_position();
            rate_solution_weight();
            QX_TRACE(2, "Result: %3.1f%%.\n", score_ * 100.0);
        }
        return score_;
    }

private:
    // Starts from 0, where the clamp swallows a malus. A small earth current takes the score to
    // -0.1 and back to 0, and measured currents then give 0.1; in the opposite order the result
    // would be 0.
    bool mvfl_estimate_quality_single_phase() {
        QX_TRACE(2, "Estimating single-phase FL quality for feeder %s during state %d; start value is 0%%.\n",
                 feeder_.name.c_str(), state_ + 1);
        if (!find_measurements()) return false;
        rate_earth_current();
        if (!rate_duration() || !rate_measurements(kSinglePhasePoints) || !rate_inrush()) return false;
        rate_earth_fault_resistance();
        rate_trust_in_positive_sequence();
        rate_trust_in_zero_sequence();
        return true;
    }

    // A very strong, measured current with very small errors in a long state gives 0.1 + 0.3 + 0.2
    // + 0.2 = 0.8 before the bonuses for a metallic fault and trusted parameters.
    bool mvfl_estimate_quality_multi_phase() {
        QX_TRACE(2, "Estimating multiple-phase FL quality for feeder %s during state %d; start value is 10%%.\n",
                 feeder_.name.c_str(), state_ + 1);
        score_ = 0.1F;
        // The measurements come first because the later rules read `currents_` and `voltages_`.
        // The chain stops at the first rule that settles the score, so nothing is added to it
        // afterwards.
        if (!find_measurements() || !rate_phase_current() || !rate_duration() ||
            !rate_measurements(kMultiPhasePoints)) {
            return false;
        }
        if (resistance_is_between(-0.2, 2.0)) add({0.1F, "GOOD: Metallic fault. Bonus 10%.\n"});
        rate_trust_in_positive_sequence();
        return true;
    }

    void add(Points const& points) {
        trace_text(tracing(2), points.reason);
        quality_add(score_, points.value);
    }

    // Replaces the score instead of adding to it. The result is false in each case, so a rule can
    // return the call directly.
    bool settle(Points const& points) {
        trace_text(tracing(2), points.reason);
        score_ = points.value;
        return false;
    }

    bool find_measurements() {
        auto const currents = phase_components(fault_state_.components, ComponentKind::kCurrent);
        auto const voltages = phase_components(fault_state_.components, ComponentKind::kVoltage);
        if (!currents || !voltages) {
            return settle(
                {0.0F, "Skipped: Impossible to extract the current or voltage measurements. Set 0% and return.\n"});
        }
        currents_ = *currents;
        voltages_ = *voltages;
        return true;
    }

    /// The smallest current among the faulted phases, or among the healthy ones.
    double least_current(bool faulted) const {
        // Needs a known fault type, as `shape_` is used unchecked. If no phase belongs to the
        // requested group, the result stays infinite.
        double least = std::numeric_limits<double>::infinity();
        for (std::size_t phase = 0; phase < currents_.size(); ++phase) {
            if (shape_->is_faulted(phase) == faulted) least = std::min(least, currents_[phase].phasor().abs());
        }
        return least;
    }

    void rate_earth_current() {
        constexpr double kSmallEarthCurrent = 20.0;  // A peak
        constexpr float kWellBelowLoad = 0.3F;

        // The phasors are added before the modulus is taken, so balanced load currents cancel out,
        // while 90 A in one phase alone gives 30 A.
        double const i0 = (currents_[0].phasor() + currents_[1].phasor() + currents_[2].phasor()).abs() / 3.0;
        // Independent of the comparison with the load below, so a very strong current can earn
        // both bonuses, 0.3 in all.
        if (i0 > context_.options.mvfl.Maximum_Icc_mono) {
            add({0.2F, "GOOD: Very strong single phase currents detected. Bonus 20%\n"});
        }
        double const load = least_current(false);
        // With 100 A in the weaker healthy phase, more than 200 A earns the bonus, less than 30 A
        // costs the malus, and the range between changes nothing. The bonus is tested first, so 15
        // A against a load of 5 A still counts as good.
        if (i0 > 2.0 * load) {
            add({0.1F, "GOOD: Fault current is well above load level. Bonus 10%.\n"});
        } else if (i0 < kWellBelowLoad * load || i0 < kSmallEarthCurrent) {
            add({-0.1F, "BAD: Fault current is small or well below load level. Malus 10%.\n"});
        }
    }

    bool rate_phase_current() {
        // The weakest faulted phase decides, so each of them has to reach the limit. An unknown
        // type has no faulted phases to look at and is given a level of 0.
        double const level = shape_ ? least_current(true) : 0.0;
        if (level > 2.0 * feeder_.nominal_current) {
            add({0.3F, "VERY GOOD: Very strong fault current. Bonus 30%.\n"});
        } else if (level >= feeder_.nominal_current) {
            add({0.2F, "GOOD: Strong fault current. Bonus 20%.\n"});
        } else if (shape_ && shape_->family == FaultFamily::kThreePhase) {
            return settle({0.05F, "VERY BAD: Small fault current for L1L2L3 fault. Set 5% and return.\n"});
        } else {
            add({0.0F, "BAD: Small fault current.\n"});
        }
        return true;
    }

    bool rate_duration() {
        SystemState const& span = context_.system_state(state_);
        // At 50 Hz a cycle lasts 20 ms: a state of 15 ms settles the score at 10%, one of 30 ms
        // loses 10%, and one of 50 ms loses nothing.
        double const duration = span.t2 - span.t1;
        double const cycle = 1.0 / feeder_.nominal_frequency;
        if (duration < cycle) return settle({0.1F, "VERY BAD: Very short state. Set 10% and return.\n"});
        if (duration < 2.0 * cycle) add({-0.1F, "BAD: Short state. Malus 10%.\n"});
        return true;
    }

    bool rate_measurements(SharedRulePoints const& points) {
        // A single computed or guessed phase current is enough for the whole set to count as not
        // measured. The origin of the voltages plays no part.
        bool const computed = std::ranges::any_of(currents_, [](Component const& current) {
            return current.origin == ComponentOrigin::kByModel || current.origin == ComponentOrigin::kGuess;
        });
        if (!computed) {
            add(points.currents_measured);
            rate_phasor_errors(points);
        } else if (fault_state_.result.prefault_valid && fault_state_.result.postfault_valid) {
            add(points.sequence_complete);
        } else {
            return settle({0.1F, "BAD: Fault sequence uncomplete. Set 10% and return.\n"});
        }
        return true;
    }

    void rate_phasor_errors(SharedRulePoints const& points) {
        constexpr double kLargeError = 0.05, kSmallError = 0.01;  // of the modulus

        // Runs over the currents and the voltages, so one poor phasor among the six decides the
        // grade.
        auto const any_phasor = [this](auto const& test) {
            return std::ranges::any_of(currents_, test) || std::ranges::any_of(voltages_, test);
        };
        auto const error_above = [](double share) {
            // The limit scales with the phasor: 3 A of uncertainty on 100 A lies between the two
            // limits and earns 10%. A phasor of modulus 0 exceeds both limits with any positive
            // uncertainty.
            return [share](Component const& phasor) { return phasor.uncertainty > share * phasor.phasor().abs(); };
        };
        auto const doubtful = [](Component const& phasor) { return phasor.detector_flags == kDoubtfulPhasor; };

        if (any_phasor(doubtful) || any_phasor(error_above(kLargeError))) {
            add(points.large_phasor_error);
        } else if (any_phasor(error_above(kSmallError))) {
            add({0.1F, "GOOD: Small error on phasor estimation. Bonus 10%.\n"});
        } else {
            add({0.2F, "VERY GOOD: Very small error on phasor estimation. Bonus 20%.\n"});
        }
    }

    bool rate_inrush() {
        StateIndex earliest = state_;
        while (earliest > 0 && is_unclassified(feeder_.states[earliest - 1].state_code)) --earliest;
        FeederStateCode const code = feeder_.states[earliest].state_code;
        if (is_unclassified(code) || code == FeederStateCode::kClearedSound || code == FeederStateCode::kClearedFault) {
            return settle({0.1F, "VERY BAD: Inrush is possible. Set 10% and return.\n"});
        }
        return true;
    }

    bool resistance_is_between(double low, double high) const {
        return location_.fault_resistance > low && location_.fault_resistance < high;
    }

    void rate_earth_fault_resistance() {
        // The first range lies within the second, so it has to be tested first. A resistance of 40
        // or of -5 meets none of the four tests and leaves the score alone.
        if (resistance_is_between(-0.5, 10.0)) {
            add({0.2F, "VERY GOOD: Metallic fault. Bonus 20%.\n"});
        } else if (resistance_is_between(-2.0, 25.0)) {
            add({0.1F, "GOOD: Low- or medium-impedance fault. Bonus 10%.\n"});
        } else if (location_.fault_resistance > 100.0F) {
            add({-0.1F, "BAD: High fault resistance. Malus 10%.\n"});
        } else if (location_.fault_resistance < -10.0F) {
            add({-0.1F, "BAD: Negative fault resistance. Malus 10%.\n"});
        }
    }

    // The locator with one load at the far end clears both names, so its results get neither of
    // the trust bonuses.
    bool used_topology() const { return !location_.node_from.empty() && !location_.node_to.empty(); }

    void rate_trust_in_positive_sequence() {
        if (!used_topology() || context_.options.mvfl.User_trust_1_sequence_parameters != 1) return;
        add({0.1F,
             "GOOD: A detailed description of direct sequence parameters of the feeder has been used, and the user "
             "trusts it. Bonus 10%.\n"});
    }

    void rate_trust_in_zero_sequence() {
        if (!used_topology() || context_.options.mvfl.User_trust_0_sequence_parameters != 1) return;
        add({0.1F,
             "GOOD: A detailed description of zero sequence parameters of the feeder has been used, and the user "
             "trusts it. Bonus 10%.\n"});
    }

    void rate_position() {
        constexpr float kNearKm = 7.0F;
        constexpr float kFarthestPercent = 103.0F;

        if (location_.distance < kNearKm) {
            add({0.1F, "GOOD: Fault not so far away. Bonus 10%.\n"});
        } else if (location_.percent <= kFarthestPercent) {
            // At 53% of the feeder's length the bonus is 50 * 0.001 = 0.05, and it fades to 0 at
            // 103%. A location beyond that gets no bonus, but no malus either.
            float const bonus = (kFarthestPercent - location_.percent) * 0.1F * 0.01F;
            QX_TRACE(2, "Fault position yields bonus %3.1f%%.\n", bonus * 100.0);
            quality_add(score_, bonus);
        }
    }

    void rate_solution_weight() {
        constexpr double kPoorWeight = 0.2, kGoodWeight = 0.8;

        auto const& solutions = fault_state_.dynamic_feeder.solutions;
        // Without a solution list there is nothing to rate. Otherwise the first entry counts, as
        // the list has the best one in front; a weight from 0.2 to just below 0.8 changes nothing.
        if (solutions.empty()) return;
        if (solutions.front().weight < kPoorWeight) {
            add({-0.1F, "BAD: Not a normal MVFL solution. Malus 10%.\n"});
        } else if (solutions.front().weight >= kGoodWeight) {
            add({0.1F, "GOOD: Normal MVFL solution. Bonus 10%.\n"});
        }
    }

    AnalysisContext const& context_;
    EvaFeeder const& feeder_;
    StateIndex state_;
    // Has to stay declared before `location_` and `shape_`: members are initialised in the order
    // of declaration, and those two are taken from this one.
    FeederState const& fault_state_;
    FlResult const& location_;
    FaultShape const* shape_;  // null for an unknown fault type
    std::array<Component, 3> currents_;
    std::array<Component, 3> voltages_;
    float score_ = 0.0F;
};

}  // namespace

void mvfl_estimate_quality(AnalysisContext const& context, EvaFeeder& feeder, StateIndex state) {
    FeederState& fault_state = feeder.states[state];
    // A state with any further flag is not rated, and its location keeps the quality it had.
    if (fault_state.state_flags != StateFlags::kFaulted) return;
    pass_fault_point(FaultPoint::kLocationQuality);
    fault_state.result.fl.quality = Rating{context, feeder, state}.quality();
}

}  // namespace qxeva
