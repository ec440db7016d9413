/*
 * Predicts the voltage at a point in one section by walking in from each end, and measures how far
 * the two predictions differ. The mismatch is split into modes whose real and imaginary parts form
 * the residuals, and their mean square is the cost to be minimised over position and angle. For
 * balanced faults it also finds the points where only the voltage magnitudes agree, together with
 * the angle that aligns them there.
 */
#include "fault_location/two_ended_model.hpp"

#include "fault_location/costs.hpp"

namespace qxeva {
namespace {

WalkIntoSection coupled_walk(LineModel const& line, LineEnd end, PerEnd<EndMeasurement> const& ends, bool superimposed,
                             std::size_t section) {
    CouplingDrops drops = coupling_drops(line, end, kFaultPeriod);
    // The drops must be differences too when the phasors are, or the prefault share of the
    // coupling would remain in the walk.
    if (superimposed) {
        CouplingDrops const before = coupling_drops(line, end, kPrefaultPeriod);
        for (std::size_t s = 0; s < drops.size(); ++s) drops[s] -= before[s];
    }
    if (end == kReceivingEnd) {  // this walk stays in the remote time frame
        for (Complex& drop : drops) drop = cplx_rotate(drop, -line.remote_angle);
    }
    return {line, end, ends[end].phasors, section, drops};
}

}  // namespace

TeflModel::TeflModel(LineModel const& line, PerEnd<EndMeasurement> const& ends, bool superimposed, bool use_earth_mode,
                     std::size_t section)
    : walks_{coupled_walk(line, kSendingEnd, ends, superimposed, section),
             coupled_walk(line, kReceivingEnd, ends, superimposed, section)},
      use_earth_mode_{use_earth_mode},
      nominal_voltage_{line.nominal_voltage} {}

TeflResiduals TeflModel::tefl_equations(double x, double delta) const {
    CVec3 const mismatch = walks_[kSendingEnd].at(x).v - Complex::polar(1.0, delta) * walks_[kReceivingEnd].at(x).v;
    CVec3 modal = zep_transform_matrix(TransformMode::kClarkeB).to_modes * mismatch;
    // Cleared, not removed, so the number of residuals is the same with and without the earth
    // mode.
    if (!use_earth_mode_) modal[0] = {};
    TeflResiduals residuals{};
    store_parts(modal, residuals);
    return residuals;
}

double TeflModel::tefl_cost(double x, double delta) const {
    double penalty = 0.0;
    // Moves the position to the nearest border before the equations use it; the penalty makes the
    // cost rise further out, which leads the minimiser back.
    clamp_with_penalty(x, 0.0, 1.0, position_weight(nominal_voltage_), penalty);
    return mean_square(tefl_equations(x, delta)) + penalty;
}

std::vector<double> TeflModel::equal_magnitude_positions() const {
    constexpr int kSteps = 200;
    auto const local_is_higher = [this](double x) {
        return positive_voltage(kSendingEnd, x).norm() > positive_voltage(kReceivingEnd, x).norm();
    };
    std::vector<double> positions;
    for (int step = 0; step < kSteps; ++step) {
        double low = static_cast<double>(step) / kSteps;
        double high = static_cast<double>(step + 1) / kSteps;
        bool const at_low = local_is_higher(low);
        // A change of sign between the ends of a step brackets a crossing: one at 0.372 lies in
        // step 74, from 0.370 to 0.375. The bisection keeps `low` on its original side, so the
        // crossing stays enclosed.
        if (local_is_higher(high) == at_low) continue;
        while (high - low > kFitTolerance) {
            double const middle = 0.5 * (low + high);
            (local_is_higher(middle) == at_low ? low : high) = middle;
        }
        positions.push_back(0.5 * (low + high));
    }
    return positions;
}

double TeflModel::aligning_angle(double x) const {
    return wrap_radians(positive_voltage(kSendingEnd, x).arg() - positive_voltage(kReceivingEnd, x).arg());
}

LineState tefl_fault_point(LineModel const& line, Period period, FaultPosition position, double delta) {
    auto const from = [&](LineEnd end) {
        return WalkIntoSection{line, end, line.phasors(end, period), position.section}.at(position.x);
    };
    LineState const local = from(kSendingEnd);
    LineState const remote = Complex::polar(1.0, delta) * from(kReceivingEnd);
    // The currents of both ends point into the line, so a load of 400 A passing through enters as
    // +400 A and -400 A and cancels, leaving the fault current.
    return {0.5 * (local.v + remote.v), local.i + remote.i};
}

}  // namespace qxeva
