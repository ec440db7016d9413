#pragma once

#include <span>
#include <string>
#include <vector>

#include "preproc/channel_selection.hpp"
#include "preproc/estimation/lsq_filter.hpp"
#include "preproc/estimation/state_synchronisation.hpp"

namespace qxeva {

/// The frequency at both ends of a record state, Hz.
struct StateFrequency {
    float f_ini = 0.0F;
    float f_fin = 0.0F;

    [[nodiscard]] float f_avg() const { return (f_ini + f_fin) / 2.0F; }
};

struct FrequencyInputs {
    std::span<SelectedAnalog const> channels;
    std::span<SampleState const> states;
    double dt;
    float nominal_frequency;
    std::string record_name;  ///< For the progress text.
};

/// Estimates the frequency of each state from the voltages that are near their nominal level. A state that is too
/// short or has no such voltage takes it from its neighbours, and the profile is continuous from state to state.
std::vector<StateFrequency> EstimateFrequencyProfile(FrequencyInputs const& inputs, LsqFilterCache& filters);

/// The value at `x` of the straight line through (xa, ya) and (xb, yb); ya when the two abscissae are the same.
float InterpolateLinear(double xa, float ya, double xb, float yb, double x);

}  // namespace qxeva
