/*
 * Maps the unknowns of one hypothesis to the flat list of numbers that a minimiser works on, and
 * back, and supplies the start values and the counts. Packing, unpacking and counting all run
 * through one visitor, so the order of the list is fixed in a single place. Nothing is kept
 * between calls.
 */
#include "fault_location/single_ended_problem.hpp"

#include "fault_location/status_codes.hpp"

namespace qxeva {
namespace {

/// Visits the unknowns in the order in which the minimiser holds them.
template <class Visit>
void for_each_unknown(SeflProblem const& problem, SeflParameters& parameters, Visit visit) {
    if (problem.position_unknown) visit(parameters.x);
    if (problem.fits_rp()) visit(parameters.rp);
    if (problem.fits_rg()) visit(parameters.rg);
    for (std::size_t k = 0; fits_currents(problem.method) && k < problem.current_count(); ++k) {
        visit(parameters.currents[k].re);
        // A fitted magnitude lives in the real part alone; the imaginary part is no unknown and
        // keeps the value it had.
        if (problem.method != SeflMethod::kResistanceAndMagnitudes) visit(parameters.currents[k].im);
    }
    if (problem.fits_er()) {
        visit(parameters.er.re);
        visit(parameters.er.im);
    }
}

}  // namespace

std::size_t SeflProblem::unknown_count() const { return sefl_pack_unknowns(*this, {}).size(); }

// A complex equation counts twice. For a phase-to-earth fault with resistance and complex current
// fitted and the remote breaker closed, this gives 2 + 6 = 8 residuals.
std::size_t SeflProblem::residual_count() const {
    std::size_t const at_fault = fits_resistances(method) ? 2 * current_count() : 1;
    std::size_t const at_remote_end = has_one_open_pole(remote_cb) ? 4 : 6;
    return at_fault + (fits_currents(method) ? at_remote_end : 0);
}

SeflParameters sefl_initial_parameters(SeflProblem const& problem, LineModel const& line) {
    constexpr double kPosition = 0.75;
    constexpr double kResistance = 0.5;
    double const voltage = peak_phase_voltage(line.nominal_voltage);
    SeflParameters start{kPosition, kResistance, kResistance, {}, {voltage, voltage}};

    // A remote end that feeds the fault is taken to give as much as the local one.
    CVec3 const& local = line.phasors(kSendingEnd, kFaultPeriod).i;
    // With 300 A measured locally, a fitted complex current starts at 600 A, or at 300 A when all
    // remote poles are open.
    double const infeeds = problem.remote_cb == RemoteCbState::kOOO ? 1.0 : 2.0;
    for (std::size_t k = 0; k < problem.current_count(); ++k) {
        start.currents[k] = problem.method == SeflMethod::kResistanceAndMagnitudes
                                ? Complex{2.0 * local[problem.phase(k)].abs(), 0.0}
                                : infeeds * local[problem.first_phase()];
    }
    return start;
}

std::vector<double> sefl_pack_unknowns(SeflProblem const& problem, SeflParameters parameters) {
    std::vector<double> unknowns;
    for_each_unknown(problem, parameters, [&unknowns](double value) { unknowns.push_back(value); });
    return unknowns;
}

Status sefl_unpack_unknowns(SeflProblem const& problem, double nominal_voltage, std::span<double const> unknowns,
                            SeflParameters& parameters) {
    double const voltage = nominal_voltage / kSqrt3;
    parameters = {problem.position.x, kLowestFaultResistance, kLowestFaultResistance, {}, {voltage, voltage}};
    std::size_t count = 0;
    // Counting goes on past the end of the list without reading there, so a list that is too short
    // and one that is too long both end as a mismatch. By then `parameters` has already been
    // overwritten.
    for_each_unknown(problem, parameters, [&](double& value) {
        if (count < unknowns.size()) value = unknowns[count];
        ++count;
    });
    return count == unknowns.size() ? kOk : kUnknownCountMismatch;
}

}  // namespace qxeva
