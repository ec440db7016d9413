// The equations of one single-ended hypothesis: from the local phasors to the fault, and on to the remote end.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "fault_location/line_walk.hpp"
#include "fault_location/single_ended_problem.hpp"

namespace qxeva {

/// What all hypotheses of one run share.
struct SeflSetup {
    double z_weight = 0;  ///< Ohm; makes the mismatch of a current comparable with that of a voltage.
    CMat3 yr{};           ///< The remote source.
    CMat3 ysr{};          ///< Other paths between the two ends.
};

struct SeflEvaluation {
    PerPeriod<LineState> at_fault{};       ///< The currents arrive from the local end.
    PerPeriod<LineState> at_remote_end{};  ///< The currents leave the line.
    CVec3 fault_currents{};
    double penalty = 0;  ///< For parameters out of range and a fault that delivers power, V².

    std::span<double const> residuals() const { return std::span{residuals_}.first(count_); }
    void add_residual(double value) { residuals_[count_++] = value; }
    void add_residual(Complex const& value) {
        add_residual(value.re);
        add_residual(value.im);
    }
    void clear() {
        count_ = 0;
        penalty = 0;
    }

    /// The mean square of the residuals plus the penalty.
    double cost() const;

private:
    std::array<double, 16> residuals_{};
    std::size_t count_ = 0;
};

/// Moves the parameters into their ranges and returns the penalty for the distance.
double sefl_bounds_penalty(SeflProblem const& problem, double nominal_voltage, double z_weight,
                           SeflParameters& parameters);

class SeflModel {
public:
    SeflModel(LineModel const& line, SeflSetup const& setup, SeflProblem const& problem);

    /// Evaluates the equations and leaves `parameters` within their ranges. `sf_weight` scales the reactive power of
    /// the fault, per ampere of its current. The walks that depend on the position alone are kept while it stays.
    Status sefl_equations(SeflParameters& parameters, double sf_weight);

    /// Of the last call of `sefl_equations`.
    SeflEvaluation const& evaluation() const { return state_; }

    /// For the methods without remote-end equations: how badly the sound phases contradict the hypothesis, V².
    double topology_cost() const;

private:
    void move_fault_to(double x);
    LineState cross_section(std::size_t section, SectionPart const& part, LineState const& start, Period period,
                            LineEnd measured_at) const;
    LineState walk_to_remote_end(LineState state, Period period) const;
    CVec3 fault_currents(SeflParameters const& parameters) const;
    void add_voltage_residuals(double rp, double rg);
    void add_power_residual(double sf_weight);
    void add_remote_end_residuals(Complex const& er);

    LineModel const& line_;
    SeflSetup const& setup_;
    SeflProblem problem_;
    std::span<Period const> periods_;
    PerEnd<PerPeriod<CouplingDrops>> drops_;
    PerPeriod<LineState> at_section_;  ///< Where the faulted section begins.

    std::optional<double> x_;  ///< The position that the walks were made for.
    SectionPart behind_fault_;
    /// The whole sections beyond the faulted one, which every evaluation walks through.
    std::vector<SectionPart> beyond_fault_;
    SeflEvaluation state_;
};

}  // namespace qxeva
