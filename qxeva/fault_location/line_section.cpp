/*
 * Computes how voltages and currents change along one section of a line. For lines,
 * `derive_propagation` prepares the modal constants and the matrix of the whole length once;
 * `SectionPart` then uses that matrix or, for a partial length, evaluates the hyperbolic functions
 * anew. Capacitors and shunt elements get their matrix on demand, because it depends on their
 * switching state and, with a varistor, on the current. All matrices map the state entering a
 * section to the state leaving it.
 */
#include "fault_location/line_section.hpp"

#include <cmath>

namespace qxeva {
namespace {

bool agree(Complex const& a, Complex const& b) {
    constexpr double kRelativeDifference = 1e-6;
    // The limit scales with the sum, about twice the value: 100 and 100.0001 agree (0.0001 against
    // 0.0002), 100 and 100.0003 do not. Two zeros agree, as 0 <= 0.
    return (a - b).abs() <= kRelativeDifference * (a + b).abs();
}

template <class Element>
bool agree(std::array<Element, 3> const& a, std::array<Element, 3> const& b) {
    return agree(a[0], b[0]) && agree(a[1], b[1]) && agree(a[2], b[2]);
}

CMat3 off_diagonal(CMat3 m) {
    for (std::size_t k = 0; k < 3; ++k) m[k][k] = {};
    return m;
}

/// Terms between the modes are small, so they are taken to the first order in the length.
ChainMatrix modal_chain(FlengSection const& line, ModalStretch const& stretch) {
    CMat3 const cosh = CMat3Diagonal(stretch.cosh);
    // The minus signs make this the forward direction: the voltage falls by the series drop and
    // the current by what the shunt branch takes.
    return {cosh, CMat3Diagonal(-stretch.series) - stretch.length * off_diagonal(line.z_modal),
            CMat3Diagonal(-stretch.shunt) - stretch.length * off_diagonal(line.y_modal), cosh};
}

ChainMatrix phase_chain(FlengSection const& line, ModalStretch const& stretch) {
    ModalTransform const& t = zep_transform_matrix(line.transform_mode);
    ChainMatrix const modal = modal_chain(line, stretch);
    auto const in_phases = [&t](CMat3 const& block) { return t.to_phases * block * t.to_modes; };
    return {in_phases(modal.a), in_phases(modal.b), in_phases(modal.c), in_phases(modal.d)};
}

ModalStretch modal_stretch(FlengSection const& line, double length) {
    ModalStretch stretch{.length = length};
    Complex cosh;
    Complex sinh_by_gamma;
    for (std::size_t k = 0; k < 3; ++k) {
        Complex const gamma = line.gamma[k];
        // The limit of sinh(gamma l) / gamma for gamma = 0 is l; the general form would divide
        // zero by zero. Without capacitance the series term becomes plain z times length.
        if (gamma == Complex{}) {
            cosh = kComplexOne;
            sinh_by_gamma = {length, 0.0};
        } else if (k == 0 || gamma != line.gamma[k - 1]) {  // the two aerial modes are mostly alike
            Complex const growing = (gamma * length).exp();
            Complex const decaying = complex_div_real_by(1.0, growing);
            cosh = 0.5 * (growing + decaying);
            sinh_by_gamma = 0.5 * (growing - decaying) / gamma;
        }
        // Zc = z / gamma = gamma / y; this form holds without capacitance too.
        stretch.cosh[k] = cosh;
        stretch.series[k] = line.z_modal[k][k] * sinh_by_gamma;
        stretch.shunt[k] = line.y_modal[k][k] * sinh_by_gamma;
    }
    return stretch;
}

LineState carry_along(FlengSection const& line, ModalStretch const& stretch, LineState const& start) {
    // Coupled modes need full matrices; otherwise each mode is carried by itself with elementwise
    // products.
    if (line.modes_coupled) return phase_chain(line, stretch) * start;

    ModalTransform const& t = zep_transform_matrix(line.transform_mode);
    CVec3 const v = t.to_modes * start.v;
    CVec3 const i = t.to_modes * start.i;
    return {t.to_phases * (CVec3MulElements(stretch.cosh, v) - CVec3MulElements(stretch.series, i)),
            t.to_phases * (CVec3MulElements(stretch.cosh, i) - CVec3MulElements(stretch.shunt, v))};
}

Complex capacitor_impedance_at(FlengSection const& capacitor, Complex const& current) {
    if (capacitor.capacitor_model != CapacitorModel::kVaristor) return capacitor.capacitor_impedance;
    // The varistor curve takes the current as a multiple of the protection current.
    return varistor_capacitor_impedance(capacitor.capacitor_impedance.im,
                                        (current / capacitor.capacitor_protection_current).abs());
}

}  // namespace

bool is_known_section(FlengSection const& section) {
    if (section.type != SectionType::kSeriesCapacitor) {
        return section.is_line() || section.type == SectionType::kShuntElement;
    }
    // Relies on the enumerators from `kFixed` to `kVaristor` being contiguous.
    return section.capacitor_model >= CapacitorModel::kFixed && section.capacitor_model <= CapacitorModel::kVaristor;
}

void derive_propagation(FlengSection& section) {
    for (std::size_t k = 0; k < 3; ++k) {
        Complex const z = section.z_modal[k][k];
        Complex const y = section.y_modal[k][k];
        section.gamma[k] = (z * y).sqrt();
        // Without shunt admittance Zc would be infinite; 0 stands in for it, and the chain
        // matrices do not use it.
        section.zc[k] = y == Complex{} ? Complex{} : (z / y).sqrt();
    }
    section.modes_coupled = off_diagonal(section.z_modal) != CMat3{} || off_diagonal(section.y_modal) != CMat3{};
    // Needs gamma from the loop above. After any change to the matrices, the length or the
    // transformation this function must run again, or `whole` goes stale.
    section.whole = phase_chain(section, modal_stretch(section, section.length));
}

bool fleng_sections_similar(FlengSection const& a, FlengSection const& b) {
    if (a.type != b.type) return false;
    if (a.type == SectionType::kShuntElement) return agree(a.shunt_admittance, b.shunt_admittance);
    // Length is not compared, so sections of different length can be similar. Capacitors never
    // are.
    return a.is_line() && a.transform_mode == b.transform_mode && agree(a.z_modal, b.z_modal) &&
           agree(a.y_modal, b.y_modal) && agree(a.gamma, b.gamma);
}

ChainMatrix section_transfer_matrix(FlengSection const& section, LineState const& entering) {
    if (section.is_line()) return section.whole;

    ChainMatrix m = identity6();
    for (std::size_t k = 0; k < 3; ++k) {
        if (section.type == SectionType::kShuntElement) {
            if (section.section_state == 0) m.c[k][k] = -section.shunt_admittance;
        } else if ((section.section_state & (1U << k)) == 0) {
            // A set bit bypasses the phase and leaves it at identity: state 5 keeps only the
            // impedance of the second phase. With a varistor the matrix holds only for the
            // `entering` current it was made with.
            m.b[k][k] = -capacitor_impedance_at(section, entering.i[k]);
        }
    }
    return m;
}

Complex varistor_capacitor_impedance(double xc, double current) {
    constexpr double kVaristorStartsToConduct = 0.98;
    if (current < kVaristorStartsToConduct) return {0.0, xc};
    auto const decay = [current](double rate) { return std::exp(-rate * current); };
    // The resistance takes the magnitude of `xc` and so does not depend on its sign, while the
    // reactance follows it. For xc = -50 and a current of 2 the result is about 16.9 - j23.3.
    return {std::abs(xc) * (0.0745 + 0.49 * decay(0.243) - 35.0 * decay(5.01) - 0.6 * decay(1.4)),
            xc * (0.101 - 0.005749 * current + 2.088 * decay(0.8566))};
}

SectionPart::SectionPart(FlengSection const& section, double share) : section_{&section}, share_{share} {
    // Shares of exactly 0 and 1 need no stretch, and `carry` tests for the same two values before
    // using it. Only a pointer to the section is kept, so the section must outlive this object.
    if (share != 0.0 && share != 1.0) stretch_ = modal_stretch(section, length());
}

LineState SectionPart::carry(LineState const& start) const {
    if (share_ == 0.0) return start;
    if (share_ != 1.0) return carry_along(*section_, stretch_, start);
    // An element's matrix is made anew for each `start`, as its impedance may depend on that
    // current.
    return section_->is_line() ? section_->whole * start : section_transfer_matrix(*section_, start) * start;
}

}  // namespace qxeva
