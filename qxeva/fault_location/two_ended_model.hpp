#pragma once

#include <array>
#include <vector>

#include "fault_location/hypotheses.hpp"
#include "fault_location/line_walk.hpp"

namespace qxeva {

/// The parts of the voltage mismatch in the earth mode and the two aerial modes.
using TeflResiduals = std::array<double, 6>;

/// The voltages that the two ends predict for a fault in one section.
class TeflModel {
public:
    /// `ends` are the phasors of the fault period, or their `superimposed` components.
    TeflModel(LineModel const& line, PerEnd<EndMeasurement> const& ends, bool superimposed, bool use_earth_mode,
              std::size_t section);

    /// The earth mode's residuals are zero unless it is used.
    TeflResiduals tefl_equations(double x, double delta) const;

    /// A position outside the section counts as its border, with a penalty.
    double tefl_cost(double x, double delta) const;

    /// The positions at which the positive-sequence voltages from both ends are equally large.
    std::vector<double> equal_magnitude_positions() const;

    /// The angle that brings those two voltages into phase.
    double aligning_angle(double x) const;

private:
    Complex positive_voltage(LineEnd end, double x) const {
        return to_sequence(walks_[end].at(x).v)[kPositiveSequence];
    }

    PerEnd<WalkIntoSection> walks_;
    bool use_earth_mode_;
    double nominal_voltage_;
};

/// The voltages at the fault, as the mean of both ends, and the currents into it.
LineState tefl_fault_point(LineModel const& line, Period period, FaultPosition position, double delta);

/// One fitted hypothesis.
struct TeflSolution {
    int number = 0;  ///< From 1.
    SectionStates section_states;
    FaultPosition position;
    double delta = 0;
    LineState fault;
    TeflResiduals residuals{};
    double cost = 0;
    double cost_db = 0;
    std::vector<float> curve_costs;  ///< dB at evenly spaced positions; empty unless it was asked for.
};

}  // namespace qxeva
