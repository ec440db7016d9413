/*
 * Finds the angle between the time frames of the two line ends from phasors taken without a fault.
 * For each state of the switchable sections, both ends are walked once to a common point near the
 * middle; the remaining mismatch there is a function of the angle alone, which is either fitted by
 * a simplex search or just evaluated. The state with the lowest usable cost wins, is written back
 * into the line and fills the result, after which the variance of the angle may be estimated. The
 * line itself is the shared state: its section states change during the search.
 */
#include "fault_location/synchronisation.hpp"

#include <cmath>
#include <optional>

#include "fault_location/costs.hpp"
#include "fault_location/error_budget.hpp"
#include "fault_location/hypotheses.hpp"
#include "fault_location/line_walk.hpp"
#include "fault_location/phasor_trace.hpp"
#include "frame/strings.hpp"
#include "numerics/minimisers.hpp"

namespace qxeva {
namespace {

/// The parts of three modal voltage mismatches, then of three modal current mismatches times the weight impedance.
using Residuals = std::array<double, 12>;

ModalTransform const& residual_modes() { return zep_transform_matrix(TransformMode::kClarkeB); }

/// The line section whose centre is nearest to the middle of the line.
std::size_t midpoint_section(LineModel const& line) {
    // For sections of 10, 30 and 20 km the centres lie at 5, 25 and 50 km, which is 25, 5 and 20
    // km from the middle at 30 km, so the second one is taken. The first of equal offsets wins,
    // and 0 is returned when no section is a line.
    double const total = line.total_length();
    std::size_t nearest = 0;
    double smallest_offset = total;
    for (std::size_t s = 0; s < line.sections.size(); ++s) {
        double const offset = std::abs(line.distance_to(s, 0.5) - total / 2.0);
        if (line.sections[s].is_line() && offset < smallest_offset) {
            smallest_offset = offset;
            nearest = s;
        }
    }
    return nearest;
}

/// The phasors of both ends, carried to the meeting point.
class Meeting {
public:
    // The walks do not depend on the angle, so they are made once here and each trial angle only
    // turns the stored remote state. They hold for the section states the line has now; after a
    // change of state a new object is needed.
    Meeting(LineModel const& line, PerEnd<EndMeasurement> const& ends, double z_weight) : z_weight_{z_weight} {
        std::size_t const section = midpoint_section(line);
        // If even the chosen section is no line, there is no middle to meet in, and its end is
        // used instead.
        double const x = line.sections[section].is_line() ? 0.5 : 1.0;
        for (LineEnd const end : kLineEnds) from_[end] = WalkIntoSection{line, end, ends[end].phasors, section}.at(x);
    }

    /// The currents flow towards each other, so they agree when they add up to zero.
    LineState mismatch(double delta) const {
        LineState const remote = Complex::polar(1.0, delta) * from_[kReceivingEnd];
        return {from_[kSendingEnd].v - remote.v, from_[kSendingEnd].i + remote.i};
    }

    // Taking off half the mismatch averages both ends, with currents counted in the direction of
    // the sending end's. For 100 A from the sending end and -98 A from the other, the mismatch is
    // 2 A and the mean 99 A.
    LineState mean_state(double delta) const { return from_[kSendingEnd] - Complex{0.5, 0.0} * mismatch(delta); }

    // The weight impedance turns amperes into volts so that both halves can share one mean square:
    // at 50 Ohm, a mismatch of 20 A counts as much as 1000 V.
    Residuals nofl_residuals(double delta) const {
        LineState const d = mismatch(delta);
        Residuals e{};
        store_parts(residual_modes().to_modes * d.v, std::span{e}.first<6>());
        store_parts(z_weight_ * (residual_modes().to_modes * d.i), std::span{e}.last<6>());
        return e;
    }

    double nofl_cost(double delta) const { return mean_square(nofl_residuals(delta)); }

private:
    double z_weight_;
    PerEnd<LineState> from_;
};

struct NoflSolution {
    int number = 0;
    SectionStates section_states;
    double delta = 0;
    double cost = 0;
};

void trace_phase_rows(LineState const& left, LineState const& right) {
    for (auto const& [letter, quantity] : {std::pair{'U', &LineState::v}, std::pair{'I', &LineState::i}}) {
        for (std::size_t k = 0; k < 3; ++k) {
            trace_printf(true, "*%cL%zu%s%s*\n", letter, k + 1, phasor_cells((left.*quantity)[k]).c_str(),
                         phasor_cells((right.*quantity)[k]).c_str());
        }
    }
    trace_stars(0, 55);
    trace_text(true, "Units: kV and kA effective, \260\n");
}

void nofl_print_phasors(char const* title, PerEnd<EndMeasurement> const& ends, double delta) {
    trace_text(true, title);
    trace_table_head("    * Sending end            * Receiving end          *\n");
    trace_phase_rows(ends[kSendingEnd].phasors, Complex::polar(1.0, delta) * ends[kReceivingEnd].phasors);
}

void nofl_print_modal_errors(Meeting const& meeting, double delta) {
    // The labels follow the order of the rows that the transform yields, which is also the order
    // of the residuals.
    constexpr char const* kModes[] = {"*Zero ", "*Alpha", "*Beta "};
    Residuals const e = meeting.nofl_residuals(delta);
    trace_table_head("      * Modal voltage equ. err.* Modal current equ. err.*\n");
    // The second triple starts at complex index 3, behind the voltages. It carries the weight
    // impedance, hence the kV for currents too.
    for (std::size_t k = 0; k < 3; ++k) {
        trace_printf(true, "%s%s%s*\n", kModes[k], phasor_cells(complex_triple(e)[k]).c_str(),
                     phasor_cells(complex_triple(e, 3)[k]).c_str());
    }
    trace_stars(0, 57);
    trace_text(true, "Units: kV effective, \260\n\n");
    trace_table_head("    * At the midpoint        * Residual equ. errors   *\n");
    trace_phase_rows(meeting.mean_state(delta), meeting.mismatch(delta));
    trace_text(true, "\n");
}

std::string hypothesis_text(LineModel const& line) {
    return str_printf("CT=%s,%s  Sections=%s", ct_orientation_name(line.ct_orientation[kSendingEnd]),
                      ct_orientation_name(line.ct_orientation[kReceivingEnd]),
                      section_states_text(line.sections).c_str());
}

void trace_cost(int level, NoflSolution const& solution, LineModel const& line) {
    QX_TRACE(level, "  delta=%lg  K=%lg V\375 (%3.1lf dB)\n", solution.delta, solution.cost,
             cost_in_db(solution.cost, line.nominal_voltage));
}

Status fit_angle(Meeting const& meeting, double& delta) {
    constexpr double kStartAngle = 1.0;
    constexpr int kMaxEvaluations = 1000;
    // The search starts from a fixed angle, so whatever `delta` held before is lost. The minimiser
    // works directly on `delta` through the one-element span.
    delta = kStartAngle;
    auto const cost = [&meeting](std::span<double const> u) { return meeting.nofl_cost(u[0]); };
    Minimum const minimum = min_simplex(cost, {&delta, 1}, kFitTolerance, kMaxEvaluations);
    Status const status = tolerate_evaluation_limit(minimum.status);
    QX_TRACE(4, "Simplex method: %d iterations -> final cost=%lg, return code=%d\n", minimum.effort, minimum.value,
             status);
    return status;
}

/// Tries every state of the switchable sections; `best` stays empty when no cost is finite.
Status nofl_best_solution(LineModel& line, PerEnd<EndMeasurement> const& ends, double z_weight, bool asynchronous,
                          double given_delta, std::optional<NoflSolution>& best) {
    // The enumeration has to begin at the reset state. The loop tests at its end, so a line
    // without switchable sections is still tried once.
    reset_hypothesis(line);
    int number = 0;
    do {
        NoflSolution solution{++number, section_states_of(line.sections), given_delta};
        MessageContext const context{str_printf("Solution%d", number)};
        QX_TRACE(2, "#%d CASE: %s\n", number, hypothesis_text(line).c_str());

        Meeting const meeting{line, ends, z_weight};
        // A failed fit ends the whole search and not just this case. With synchronous phasors the
        // given angle stays as it is.
        if (Status const status = asynchronous ? fit_angle(meeting, solution.delta) : kOk; status != kOk) return status;
        solution.cost = meeting.nofl_cost(solution.delta);
        trace_cost(2, solution, line);
        if (tracing(2)) trace_residual_moduli("  EE = ", meeting.nofl_residuals(solution.delta));
        trace_flush();

        // A NaN cost must not become the best one, because no later cost would compare as smaller.
        // On equal costs the earlier case stays.
        bool const usable = std::isfinite(cost_in_db(solution.cost, line.nominal_voltage));
        if (usable && (!best || solution.cost < best->cost)) best = std::move(solution);
    } while (next_section_states(line.sections, PhaseMask::kNone));
    return kOk;
}

Status estimate_variance(FitInputs const& solution, double z_weight, bool asynchronous, Synchronisation& sync) {
    BudgetSettings settings{z_weight, 1.0, false, std::nullopt};
    // A given angle brings its own variance into the budget. A fitted one has its variance
    // estimated there and stored below, with `kNotEstimated` standing in when no value comes out.
    if (!asynchronous) settings.given_delta_variance = sync.delta_variance;
    auto const residuals = [z_weight](FitInputs const& in) {
        // The walks are rebuilt from the inputs of each call, so a change in the line data or the
        // measurements reaches the residuals, not only a change of the angle.
        Residuals const e = Meeting{in.line, in.ends, z_weight}.nofl_residuals(in.delta);
        return std::vector<double>(e.begin(), e.end());
    };
    UnknownVariances variances;
    Status const status = compute_error_budget(solution, settings, residuals, variances);
    if (status == kOk && asynchronous) sync.delta_variance = variances.delta.value_or(kNotEstimated);
    return status;
}

}  // namespace

Status zep_nofl_synchronization(ZepOptions const& options, LineModel& line, Period period, bool asynchronous,
                                Synchronisation& sync) {
    MessageContext const context{"NOFL"};
    if (Status const status = check_sections(line.sections); status != kOk) return status;
    PerEnd<EndMeasurement> const ends = line.both_ends(period);
    // An angle of zero shows the remote phasors as measured.
    if (tracing(2)) nofl_print_phasors(asynchronous ? "\nAsynchronous phasors:\n" : "\nPhasors:\n", ends, 0.0);

    std::optional<NoflSolution> best;
    Status status = nofl_best_solution(line, ends, options.ZWeight, asynchronous, sync.delta, best);
    // When no case had a finite cost, this returns `kOk` with `sync.found` untouched, so a caller
    // has to look at both.
    if (status != kOk || !best) return status;

    MessageContext const best_context{"BestSolution"};
    // The search leaves the line in the state where the enumeration stopped. The best state must
    // be back before the texts, the new walks and the variance below read the line, and the caller
    // receives it that way.
    restore_section_states(line.sections, best->section_states);
    sync.found = true;
    sync.delta = best->delta;
    sync.cost_db = static_cast<float>(cost_in_db(best->cost, line.nominal_voltage));
    QX_TRACE(1, "BEST SOLUTION: #%d  %s\n", best->number, hypothesis_text(line).c_str());
    trace_cost(1, *best, line);
    if (tracing(2)) {
        nofl_print_modal_errors({line, ends, options.ZWeight}, sync.delta);
        if (asynchronous) nofl_print_phasors("\nSynchronized phasors:\n", ends, sync.delta);
    }

    // The result is already filled in here, so a failure of the estimate is returned although
    // `sync` holds a found angle.
    if (options.ErrorComputation != 0) {
        status = estimate_variance({line, ends, 0.0, sync.delta}, options.ZWeight, asynchronous, sync);
    }
    trace_flush();
    return status;
}

}  // namespace qxeva
