/*
 * Estimates how uncertain the fitted position and angle are, given the uncertainty of what went
 * into the fit. It lists the disturbing parameters with variance, step and a function that applies
 * the change, then repeats the residual calculation once per entry to get slopes by finite
 * differences. Slopes by disturbance and by unknown, together with the covariance of the
 * disturbances, go to `error_calculations`, whose diagonal yields the variances. The order of both
 * lists matters: covariances link neighbours, and results are read back by index.
 */
#include "fault_location/error_budget.hpp"

#include <cmath>

#include "fault_location/error_calculations.hpp"
#include "fault_location/status_codes.hpp"
#include "fault_location/zep_matrices.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

constexpr double kRelativeStep = 0.0001;
// In radians, about 0.018 degrees.
constexpr double kAngleStep = kPi * kRelativeStep;

using Disturbances = std::vector<Disturbance>;

/// Where the voltages or the currents keep their values and variances.
struct Quantity {
    // Pointers to members let the same code handle voltages and currents; the end and the phase
    // are chosen when they are used.
    CVec3 LineState::*phasors;
    std::array<PhasorVariance, 3> EndMeasurement::*variances;
    PerEnd<std::array<ChannelErrorVariance, 3>> LineModel::*channel_errors;
};

constexpr Quantity kVoltages{&LineState::v, &EndMeasurement::voltage_variances,
                             &LineModel::voltage_channel_error_variances};
constexpr Quantity kCurrents{&LineState::i, &EndMeasurement::current_variances,
                             &LineModel::current_channel_error_variances};

// Appends the real and then the imaginary part of each phasor. The pair must stay adjacent,
// because the imaginary entry carries the covariance with the entry before it.
void add_phasor_parts(FitInputs const& inputs, Quantity const& quantity, double step, Disturbances& list) {
    for (LineEnd const end : kLineEnds) {
        for (std::size_t k = 0; k < 3; ++k) {
            // The captures are copies, `quantity` included, so the stored function outlives this
            // call. It returns a reference into the inputs it is handed, not into those the list
            // was built from.
            auto const phasor = [=](FitInputs& in) -> Complex& { return (in.ends[end].phasors.*quantity.phasors)[k]; };
            PhasorVariance const& variance = (inputs.ends[end].*quantity.variances)[k];
            list.push_back({variance.re, 0.0, step, [=](FitInputs& in, double h) { phasor(in).re += h; }});
            list.push_back(
                {variance.im, variance.covariance, step, [=](FitInputs& in, double h) { phasor(in).im += h; }});
        }
    }
}

void add_channel_errors(FitInputs const& inputs, Quantity const& quantity, Disturbances& list) {
    for (LineEnd const end : kLineEnds) {
        for (std::size_t k = 0; k < 3; ++k) {
            auto const phasor = [=](FitInputs& in) -> Complex& { return (in.ends[end].phasors.*quantity.phasors)[k]; };
            ChannelErrorVariance const& variance = (inputs.line.*quantity.channel_errors)[end][k];
            // The amplitude error is relative: a step of 0.0001 turns 1000 V into 1000.1 V.
            list.push_back(
                {variance.amplitude, 0.0, kRelativeStep, [=](FitInputs& in, double h) { phasor(in) *= 1.0 + h; }});
            // The angle error, in radians, turns the phasor and leaves its modulus alone.
            list.push_back({variance.angle, 0.0, kAngleStep,
                            [=](FitInputs& in, double h) { phasor(in) *= Complex::polar(1.0, h); }});
        }
    }
}

/// Resistance, reactance or susceptance.
struct LineParameter {
    // The deviation is a fraction of the entry's value, whereas the step is added to the entry as
    // it stands.
    CMat3 FlengSection::*matrix;
    double Complex::*part;
    double relative_deviation;
    double step;
};

constexpr LineParameter kLineParameters[] = {{&FlengSection::z_modal, &Complex::re, 0.15, 4e-6},
                                             {&FlengSection::z_modal, &Complex::im, 0.05, 3e-5},
                                             {&FlengSection::y_modal, &Complex::im, 0.1, 3e-10}};

struct Entry {
    std::size_t row, col;
};
// One of each mirrored pair, as the matrices are kept symmetric: six entries instead of nine.
constexpr Entry kSymmetricEntries[] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {1, 2}, {2, 0}};

/// A disturbance of every section in the chain that ends at `last`.
template <class Change>
Disturbance of_chain(std::size_t last, double deviation, double step, Change change) {
    // Sections of a chain share one entry and so move together, as fully correlated errors. If
    // sections 0 to 2 are similar and 3 stands alone, `last` = 2 changes the first three and
    // `last` = 3 the fourth.
    return {squared(deviation), 0.0, step, [=](FitInputs& in, double h) {
                for (std::size_t s = 0; s <= last; ++s) {
                    if (last_similar_section(in.line.sections, s) == last) change(in.line.sections[s], h);
                }
            }};
}

void add_line_data(FlengSection const& section, std::size_t last, Disturbances& list) {
    for (LineParameter const& parameter : kLineParameters) {
        for (Entry const entry : kSymmetricEntries) {
            double const value = (section.*parameter.matrix)[entry.row][entry.col].*parameter.part;
            // Both captures are copies, since the function is called long after the loops have
            // ended.
            auto const change = [parameter, entry](FlengSection& changed, double h) {
                CMat3& matrix = changed.*parameter.matrix;
                matrix[entry.row][entry.col].*parameter.part += h;
                // Restores the symmetry; on the diagonal it assigns the entry to itself.
                matrix[entry.col][entry.row] = matrix[entry.row][entry.col];
                // Has to follow the change of the matrix, or the section would keep propagation
                // data that belong to the old values.
                derive_propagation(changed);
            };
            // A reactance entry of 0.4 has the deviation 0.05 * 0.4 = 0.02 and thus the variance
            // 0.0004. The sign of the entry drops out in the square, and a zero entry stays in the
            // list with variance 0.
            list.push_back(of_chain(last, parameter.relative_deviation * value, parameter.step, change));
        }
    }
}

void add_section_data(FlengSection const& section, std::size_t last, double lumped_deviation, Disturbances& list) {
    constexpr double kAdmittanceStep = 0.003;
    constexpr double kImpedanceStep = 5e-6;
    auto const add_lumped = [&](Complex FlengSection::*value, double step) {
        // Deviation and step concern the imaginary part alone; the real part is left as it is.
        list.push_back(of_chain(last, lumped_deviation * (section.*value).im, step,
                                [value](FlengSection& changed, double h) { (changed.*value).im += h; }));
    };
    switch (section.type) {
        case SectionType::kOverheadLine:
        case SectionType::kThreePhaseCable: add_line_data(section, last, list); break;
        case SectionType::kShuntElement: add_lumped(&FlengSection::shunt_admittance, kAdmittanceStep); break;
        case SectionType::kSeriesCapacitor: add_lumped(&FlengSection::capacitor_impedance, kImpedanceStep); break;
        // Adds no disturbance, so this section type contributes nothing from its line data.
        case SectionType::kSinglePhaseCable: break;
    }
}

// Writes the diagonal and its direct neighbours; other elements stay as `create_big_matrix` leaves
// them.
Status assemble_covariance(Disturbances const& disturbances, FloatMatrix& covariance) {
    Status const status = create_big_matrix(disturbances.size(), disturbances.size(), covariance);
    if (status != kOk) return status;
    for (std::size_t p = 0; p < disturbances.size(); ++p) {
        covariance[p][p] = static_cast<float>(disturbances[p].variance);
        // The first entry has no predecessor to be correlated with.
        if (p == 0) continue;
        covariance[p][p - 1] = covariance[p - 1][p] = static_cast<float>(disturbances[p].covariance_with_previous);
    }
    return kOk;
}

/// Row p of `slopes` becomes the derivative of the residuals by entry p of the list.
Status differentiate(FitInputs const& solution, Disturbances const& list, FitResiduals residuals,
                     std::span<double const> at_solution, FloatMatrix& slopes) {
    FitInputs inputs;
    for (std::size_t p = 0; p < list.size(); ++p) {
        // Starts from the solution again for each entry, otherwise the steps would add up and the
        // slopes mix.
        inputs = solution;
        if (Status const status = perturb_parameter(list, p, inputs); status != kOk) return status;
        std::vector<double> const moved = residuals(inputs);
        for (std::size_t i = 0; i < moved.size(); ++i) {
            // Forward difference, taken in double before the cast because the two values are
            // nearly equal: 2.003 - 2.000 over a step of 0.0001 gives a slope of 30.
            slopes[p][i] = static_cast<float>((moved[i] - at_solution[i]) / list[p].step);
        }
    }
    return kOk;
}

void trace_slopes(FloatMatrix const& slopes) {
    for (std::size_t p = 0; p < slopes.rows(); ++p) {
        // The trace counts from 1, the list from 0.
        trace_printf(true, "dE/dp%zu: ", p + 1);
        for (float const slope : slopes[p]) trace_printf(true, "%.5lg ", slope);
        trace_text(true, "\n");
    }
}

// Serves in both lists: with the given variance as a disturbance, or with 0 as an unknown.
Disturbance angle_disturbance(double variance) {
    return {variance, 0.0, kAngleStep, [](FitInputs& in, double h) { in.delta += h; }};
}

// Position first, then angle; `compute_error_budget` relies on this order. The variances are 0
// because just step and function are used for an unknown.
Disturbances list_unknowns(BudgetSettings const& settings) {
    Disturbances unknowns;
    if (settings.position_is_fitted) {
        unknowns.push_back({0.0, 0.0, kRelativeStep, [](FitInputs& in, double h) { in.x += h; }});
    }
    if (!settings.given_delta_variance) unknowns.push_back(angle_disturbance(0.0));
    return unknowns;
}

Status linearise(FitInputs const& solution, BudgetSettings const& settings, FitResiduals residuals,
                 LinearisedFit& fit) {
    QX_TRACE(4, "Assembling parameter covariances\n");
    Disturbances const disturbances = list_disturbances(solution, settings);
    Status status = assemble_covariance(disturbances, fit.disturbance_covariance);
    if (status != kOk) return status;
    QX_TRACE(4, "There are N=%zu disturbing parameters.\n", disturbances.size());

    // The common base of all differences, so it must be there before either call of
    // `differentiate`.
    fit.residuals = residuals(solution);
    status = create_big_matrix(disturbances.size(), fit.residuals.size(), fit.by_disturbance);
    if (status == kOk) status = differentiate(solution, disturbances, residuals, fit.residuals, fit.by_disturbance);
    if (status != kOk) return status;
    if (tracing(4)) trace_slopes(fit.by_disturbance);

    Disturbances const unknowns = list_unknowns(settings);
    // With nothing to fit, `by_unknown` is left untouched and this still counts as success.
    if (unknowns.empty()) return kOk;
    status = create_matrix(unknowns.size(), fit.residuals.size(), fit.by_unknown);
    return status == kOk ? differentiate(solution, unknowns, residuals, fit.residuals, fit.by_unknown) : status;
}

}  // namespace

std::vector<Disturbance> list_disturbances(FitInputs const& inputs, BudgetSettings const& settings) {
    Disturbances list;
    // At 110000 V the voltage step is 11 V. Dividing by a `z_weight` of 100 gives a current step
    // of 0.11 A.
    double const voltage_step = inputs.line.nominal_voltage * kRelativeStep;
    add_phasor_parts(inputs, kVoltages, voltage_step, list);
    add_phasor_parts(inputs, kCurrents, voltage_step / settings.z_weight, list);
    add_channel_errors(inputs, kVoltages, list);
    add_channel_errors(inputs, kCurrents, list);
    for (std::size_t s = 0; s < inputs.line.sections.size(); ++s) {
        FlengSection const& section = inputs.line.sections[s];
        // The last section of a chain enters the data for the whole chain; entering the others too
        // would count the same error repeatedly.
        if (!section.similar_next) add_section_data(section, s, settings.lumped_deviation, list);
    }
    // A given angle is not fitted, so its variance counts among the causes instead of the results.
    if (settings.given_delta_variance) list.push_back(angle_disturbance(*settings.given_delta_variance));
    return list;
}

Status perturb_parameter(std::vector<Disturbance> const& disturbances, std::size_t index, FitInputs& inputs) {
    // Refuses an index past the end before anything in `inputs` is changed.
    if (index >= disturbances.size()) return kNoSuchDisturbance;
    disturbances[index].apply(inputs, disturbances[index].step);
    return kOk;
}

Status compute_error_budget(FitInputs const& solution, BudgetSettings const& settings, FitResiduals residuals,
                            UnknownVariances& variances) {
    LinearisedFit fit;
    ErrorEstimate estimate;
    Status status = linearise(solution, settings, residuals, fit);
    if (status == kOk) status = error_calculations(fit, estimate);
    // On failure `variances` is left as the caller passed it.
    if (status != kOk) return status;

    auto const variance_of = [&estimate](std::size_t unknown) -> std::optional<double> {
        float const variance = estimate.unknown_covariance[unknown][unknown];
        // Rounding or a poorly determined fit can make a variance negative or not finite; such a
        // value is reported as absent.
        return std::isfinite(variance) && variance >= 0.0F ? std::optional<double>{variance} : std::nullopt;
    };
    if (settings.position_is_fitted) variances.x = variance_of(0);
    // The angle has index 1 behind a fitted position and index 0 when it is the sole unknown.
    if (!settings.given_delta_variance) variances.delta = variance_of(settings.position_is_fitted ? 1 : 0);
    return kOk;
}

}  // namespace qxeva
