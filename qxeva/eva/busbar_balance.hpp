// The currents at a set of connected busbars. Phasors are peak values; currents count from the busbar into a feeder.
#pragma once

#include <array>
#include <optional>

#include "elements/element_model.hpp"

namespace qxeva {

/// The phasors of L1, L2 and L3 with their error bounds.
struct Triple {
    CVec3 phasors{};
    std::array<float, 3> tolerances{};
    std::array<bool, 3> flagged{};  ///< a detector objected to a measurement that went into the phasor
    float omega = 0;                ///< rad/s

    void widen(float tolerance) {
        for (float& own : tolerances) own += tolerance;
    }

    /// Adds `factor` times the other's phasors; errors and flags add up whatever the sign.
    void add(Triple const& other, double factor);
};

/// Nothing unless all three phases are there.
std::optional<Triple> triple_of(ComponentList const& list, ComponentKind kind);

/// The most that a feeder carries in normal operation, in A.
inline float rating_of(EvaFeeder const& feeder) {
    return feeder.max_load_current != 0 ? feeder.max_load_current : feeder.nominal_current;
}

struct UnmeasuredCurrent {
    Triple current;    ///< into all feeders without measurements together
    float rating = 0;  ///< the sum of their ratings
};

/// Balances the currents in `state` at a busbar and those coupled to it. A feeder counts as measured only when it also
/// is in the two states that the result will be compared with. Nothing without a supply, or with an unmeasured one.
std::optional<UnmeasuredCurrent> compute_feeding_current(EvaSubstation const& substation, int busbar, StateIndex state,
                                                         StateIndex compared, StateIndex also_compared);

/// What a load that drew `current` at the voltages `reference` draws at `voltages`. Its active part is a constant
/// current, all else a constant admittance, and it has no path to earth. Nothing when either voltage has collapsed.
std::optional<Triple> load_current_by_voltage(Triple const& reference, Triple const& current, Triple const& voltages);

/// Shifts the three currents alike until their sum agrees with the feeder's measured residual current, if it has one.
void adjust_to_residual_current(Triple& currents, ComponentList const& measured);

/// The sound state before the fault, or the one after the feeder has tripped, in which the busbar's other feeders were
/// connected as during the fault; of several, the one with the fewest doubts, and then the nearest.
std::optional<StateIndex> find_prefault_state(EvaSubstation const& substation, int feeder, int busbar,
                                              StateIndex fault);
std::optional<StateIndex> find_postfault_state(EvaSubstation const& substation, int feeder, int busbar,
                                               StateIndex fault);

}  // namespace qxeva
