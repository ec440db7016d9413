/*
 * Derives the sequence impedances of the whole line, the source behind the remote end and the
 * admittance of a connection between the ends. The line comes first, as the other two are
 * estimated from it. A fuzzy specification has its values worked out and stored in the model,
 * while any other keeps those the model already holds. Admittances are handed on as balanced phase
 * matrices.
 */
#include "fault_location/remote_end_model.hpp"

#include <cmath>

#include "fault_location/phasor_trace.hpp"
#include "frame/messages.hpp"

namespace qxeva {
namespace {

CMat3 phase_matrix(Complex const& positive, Complex const& zero) {
    // The diagonal less an off-diagonal term gives back the positive-sequence value, and the
    // diagonal plus two of them the zero-sequence value. Positive 3 and zero 6 give 4 on the
    // diagonal and 1 beside it.
    return CMat3Balanced((2.0 * positive + zero) / 3.0, (zero - positive) / 3.0);
}

Complex typical_source_impedance(double nominal_voltage, SourceStrength strength) {
    constexpr double kVeryWeakOhmPerVolt = 201.587 / 400e3;
    constexpr double kFactorPerClass = 0.39685;
    constexpr double kAngle = to_radians(85.0);
    // The class whose value is 1 keeps the full impedance, and each class above it multiplies by
    // 0.39685: at 400 kV, 201.6 Ohm, then 80 Ohm. An unknown strength counts as medium.
    int const classes_up =
        static_cast<int>(strength == SourceStrength::kUnknown ? SourceStrength::kMedium : strength) - 1;
    return Complex::polar(nominal_voltage * kVeryWeakOhmPerVolt * std::pow(kFactorPerClass, classes_up), kAngle);
}

/// An empirical fit of the zero-sequence impedance of transformers with the given base impedance, Ohm.
Complex typical_transformer_impedance(double nominal_voltage, double base_impedance) {
    // The rating in GVA is U² / Z: 400 kV and 200 Ohm give 0.8. Both arguments must be above 0 for
    // the logarithm.
    double const log_gva = std::log(1e-9 * squared(nominal_voltage) / base_impedance);
    return {2.5 * (0.011899 - 0.0026996 * log_gva + 0.00016565 * squared(log_gva)),
            (4.492e-7 * nominal_voltage + 0.1017) * 0.65 * base_impedance};
}

Complex typical_zero_sequence(double nominal_voltage, ZeroSequenceSource source, Complex const& through_lines) {
    constexpr double kWeakBase = 1000.0;
    constexpr double kStrongBase = 200.0;
    if (source == ZeroSequenceSource::kLines) return through_lines;
    if (source != ZeroSequenceSource::kWeakTransformer)
        return typical_transformer_impedance(nominal_voltage, kStrongBase);
    Complex const z = typical_transformer_impedance(nominal_voltage, kWeakBase);
    // The weak transformer's impedance is limited to the modulus of the path through the lines.
    // The real factor keeps its angle: 200 Ohm against 120 Ohm becomes 120 Ohm.
    return z.abs() > through_lines.abs() ? z * (through_lines.abs() / z.abs()) : z;
}

}  // namespace

LineImpedance sefl_line_impedance(LineModel const& line) {
    ChainMatrix chain = identity6();
    // Each further section multiplies from the left, because it acts on the state that the
    // sections before it deliver. The entering state of zero matters only to a varistor-protected
    // capacitor.
    for (FlengSection const& section : line.sections) chain = section_transfer_matrix(section, {}) * chain;

    Complex self;
    Complex mutual;
    for (std::size_t k = 0; k < 3; ++k) {
        // B takes currents to a voltage change and holds the series impedance with a minus sign,
        // hence the subtraction. The means over three phases and three phase pairs stand for a
        // balanced line.
        self -= chain.b[k][k] / 3.0;
        mutual -= chain.b[k][(k + 1) % 3] / 3.0;
    }
    LineImpedance const z{self - mutual, self + 2.0 * mutual};
    QX_TRACE(2, "Total line impedance: Zl1=%lg | %4.2lf\260, Zl0=%lg | %4.2lf\260\n", z.zl1.abs(), degrees_of(z.zl1),
             z.zl0.abs(), degrees_of(z.zl0));
    return z;
}

void sefl_remote_source_model(double nominal_voltage, LineImpedance const& line, RemoteEndModel& model) {
    if (model.specification == RemoteSpecification::kFuzzy) {
        model.zr1 = typical_source_impedance(nominal_voltage, model.source_strength);
        // Takes the source's angle and only the ratio of the line's moduli: with Zl0 three times
        // Zl1, it is three times ZR1.
        Complex const through_lines = model.zr1 * (line.zl0 / line.zl1).abs();
        model.zr0 = typical_zero_sequence(nominal_voltage, model.zero_sequence_source, through_lines);
    }
    QX_TRACE(2, "Remote-end source:  ZR1=%lg | %4.2lf\260, ZR0=%lg | %4.2lf\260\n", model.zr1.abs(),
             degrees_of(model.zr1), model.zr0.abs(), degrees_of(model.zr0));
}

CMat3 sefl_coupling_admittance(LineImpedance const& line, RemoteEndModel& model) {
    if (model.specification == RemoteSpecification::kFuzzy) {
        bool const coupled = model.coupling_kind == CouplingKind::kAnotherLine;
        // Another line between the ends is assumed to have the impedance of this one. Any other
        // kind gives 0, which is no connection.
        model.ysr1 = coupled ? complex_div_real_by(1.0, line.zl1) : Complex{};
        model.ysr0 = coupled ? complex_div_real_by(1.0, line.zl0) : Complex{};
    }
    QX_TRACE(2, "Coupling admittances:  YSR1=%lg | %4.2lf\260, YSR0=%lg | %4.2lf\260\n", model.ysr1.abs(),
             degrees_of(model.ysr1), model.ysr0.abs(), degrees_of(model.ysr0));
    return phase_matrix(model.ysr1, model.ysr0);
}

CMat3 source_admittance_matrix(Complex const& z1, Complex const& z0) {
    // Inverting the two sequence values inverts the whole balanced matrix, so no 3x3 inversion is
    // needed. Neither impedance may be 0.
    return phase_matrix(complex_div_real_by(1.0, z1), complex_div_real_by(1.0, z0));
}

}  // namespace qxeva
