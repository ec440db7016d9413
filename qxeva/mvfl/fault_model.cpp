#include "mvfl/fault_model.hpp"

#include <algorithm>
#include <cmath>

#include "numerics/minimisers.hpp"

namespace qxeva {
namespace {

double reactance_of(LoopValues const& loop) {
    return loop.carries_current() ? std::abs(loop.impedance().im) : kUnusableResidual;
}

/// Each faulted phase reaches a common point through R, and that point reaches earth through a second resistance:
/// V_r = R I_r + Zg (I_r + I_o). Both must be real.
double mvfl_fault_model_two_phases_to_earth(FaultShape const& shape, LinePoint const& fault) {
    LoopValues const lead = earth_loop_values(fault, shape.second());
    LoopValues const other = earth_loop_values(fault, shape.first());
    LoopValues const between{lead.voltage - other.voltage, lead.current - other.current};
    if (!between.carries_current()) return kUnusableResidual;

    // R keeps its sign. It comes out negative for a solid fault on a line whose resistance is overstated, and then
    // cancels that error in the earth path; its modulus would double it and move the minimum by kilometres.
    double const phase_resistance = between.impedance().re;
    LoopValues const to_earth{lead.voltage - phase_resistance * lead.current, lead.current + other.current};
    return reactance_of(between) + reactance_of(to_earth);
}

double mvfl_fault_model_three_phase(LinePoint const& fault) {
    double sum = 0.0;
    for (std::size_t phase = 0; phase < kPhases.size(); ++phase) sum += reactance_of(earth_loop_values(fault, phase));
    return sum;
}

bool lacks_shunt(PiSection const& section) { return section.shunt.abs() < kNegligibleModulus; }

/// What a pi-section with `load` at its far end draws per volt.
Complex input_admittance(PiSection const& section, Complex load) {
    Complex const at_far_end = 0.5 * section.shunt + load;
    return 0.5 * section.shunt + at_far_end / (kComplexOne + section.series * at_far_end);
}

}  // namespace

double mvfl_fault_model(FaultShape const& shape, LinePoint const& fault) {
    switch (shape.family) {
        case FaultFamily::kPhaseToEarth:
        case FaultFamily::kPhaseToPhase: return reactance_of(shape.loop_values(fault));
        case FaultFamily::kTwoPhasesToEarth: return mvfl_fault_model_two_phases_to_earth(shape, fault);
        case FaultFamily::kThreePhase: return mvfl_fault_model_three_phase(fault);
    }
    return kUnusableResidual;
}

std::optional<CVec3> FaultedLine::admittance_beyond(FaultShape const& shape, double x) const {
    double const rest = line_.length() - x;
    if (scope_ == LineScope::kFeeder && rest == 0.0) {
        // On a line without shunt data this would be the only usable position, and win whatever its residual.
        if (std::ranges::any_of(line_.pi_sections(x), lacks_shunt)) return std::nullopt;
        return load_;
    }

    auto const sections = line_.pi_sections(rest);
    bool const tolerant = scope_ == LineScope::kSection && shape.family == FaultFamily::kPhaseToEarth;
    CVec3 admittance{};
    for (std::size_t k = 0; k < sections.size(); ++k) {
        if (!lacks_shunt(sections[k])) {
            admittance[k] = input_admittance(sections[k], k == kZeroSequence ? Complex{} : load_[k]);
        } else if (!tolerant) {
            return std::nullopt;
        }
    }
    return admittance;
}

double FaultedLine::residual(FaultShape const& shape, double x) const {
    auto const beyond = admittance_beyond(shape, x);
    if (!beyond) return kUnusableResidual;

    LinePoint fault = line_.carry(start_, x);
    fault.currents -= CVec3MulElements(*beyond, fault.voltages);
    // fmin also replaces a NaN, with which every comparison of the minimiser would fail.
    return std::fmin(mvfl_fault_model(shape, to_phases(fault)), kUnusableResidual);
}

std::optional<FittedPosition> FaultedLine::locate(FaultShape const& shape, double first_step) const {
    constexpr double kRelativeTolerance = 1e-8;

    auto const model = [&](double x) { return residual(shape, x); };
    Bracket const bracket = min_bracket(0.0, first_step, model);
    ScalarMinimum const minimum = min_brent(bracket.a, bracket.b, bracket.c, model, kRelativeTolerance);
    if (minimum.value >= kUnusableResidual || !std::isfinite(minimum.x)) return std::nullopt;
    return FittedPosition{minimum.x, minimum.value};
}

std::optional<CVec3> FaultedLine::remote_voltage(double x) const {
    CVec3 voltages = line_.carry(start_, x).voltages;
    double const rest = line_.length() - x;
    if (rest == 0.0) return to_phases(voltages);

    // In each sequence the series impedance and all that stands at the far end divide the voltage at the fault.
    auto const sections = line_.pi_sections(rest);
    for (std::size_t k = 0; k < sections.size(); ++k) {
        Complex const end_admittance = load_[k] + 0.5 * sections[k].shunt;
        if (!(end_admittance.abs() > kNegligibleModulus)) return std::nullopt;
        Complex const end_impedance = cplx_inv(end_admittance);
        Complex const input_impedance = end_impedance + sections[k].series;
        if (!(input_impedance.abs() > kNegligibleModulus)) return std::nullopt;
        voltages[k] *= end_impedance / input_impedance;
    }
    return to_phases(voltages);
}

LinePoint FaultedLine::fault_point_values(double x, CVec3 const& remote_voltages) const {
    CVec3 const remote = to_sequence(remote_voltages);
    LinePoint const arriving = line_.carry(start_, x);
    LinePoint const leaving = line_.carry({remote, CVec3MulElements(load_, remote)}, x - line_.length());
    return to_phases(LinePoint{leaving.voltages, arriving.currents - leaving.currents});
}

}  // namespace qxeva
