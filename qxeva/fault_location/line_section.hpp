// One element of a line as a three-phase two-port. Phasors are peak values; lengths are in km.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fault_location/modal_transform.hpp"
#include "numerics/three_phase.hpp"

namespace qxeva {

struct PsdFeeder;

/// The phase voltages at one point of the line, and the phase currents that pass it in the direction of a walk.
struct LineState {
    CVec3 v{};
    CVec3 i{};

    friend constexpr LineState operator-(LineState const& a, LineState const& b) { return {a.v - b.v, a.i - b.i}; }
    friend constexpr LineState operator*(Complex const& z, LineState const& s) { return {z * s.v, z * s.i}; }
};

/// The 6x6 chain matrix [A B; C D] that takes [V; I] from the start of a stretch to its end.
struct ChainMatrix {
    CMat3 a{}, b{}, c{}, d{};

    friend constexpr LineState operator*(ChainMatrix const& m, LineState const& s) {
        return {m.a * s.v + m.b * s.i, m.c * s.v + m.d * s.i};
    }
    friend constexpr ChainMatrix operator*(ChainMatrix const& m, ChainMatrix const& n) {
        return {m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d, m.c * n.a + m.d * n.c, m.c * n.b + m.d * n.d};
    }
};

constexpr ChainMatrix identity6() { return {.a = CMat3Balanced(kComplexOne, {}), .d = CMat3Balanced(kComplexOne, {})}; }

/// The description has no shunt elements or series capacitors so far; the locators are ready for them.
enum class SectionType : std::int32_t {
    kOverheadLine = 0,
    kSinglePhaseCable = 1,
    kThreePhaseCable = 2,
    kShuntElement = 3,
    kSeriesCapacitor = 4,
};

constexpr bool is_line_section(SectionType type) {
    return type >= SectionType::kOverheadLine && type <= SectionType::kThreePhaseCable;
}

enum class CapacitorModel : std::int32_t { kFixed = 0, kSparkGap = 1, kVaristor = 2 };

/// The zero-sequence coupling of an overhead section with a section of a parallel line.
struct FlengCoupling {
    bool reversed = false;  ///< `feeders[0]` feeds the parallel line against our direction.
    std::uint32_t other_section_id = 0;
    int feeder_count = 0;
    std::array<PsdFeeder const*, 2> feeders{};  ///< The ends of the parallel line; null when there is none.
    Complex zm;                                 ///< Mutual impedance, Ohm/km.
    bool unusable = false;                      ///< The parallel line's current is not known.
};

/// The solution of the telegrapher's equations over a stretch of length l, by mode:
/// V' = cosh V - series I and I' = cosh I - shunt V.
struct ModalStretch {
    double length = 0;
    CVec3 cosh{};    ///< cosh(gamma l)
    CVec3 series{};  ///< Zc sinh(gamma l); z l without capacitance.
    CVec3 shunt{};   ///< sinh(gamma l) / Zc
};

struct FlengSection {
    SectionType type = SectionType::kOverheadLine;
    std::optional<std::size_t> similar_next;  ///< A later section with the same data per km.

    // A line. Call `derive_propagation` after changing these.
    TransformMode transform_mode = TransformMode::kFortescue;
    CMat3 z_modal{};  ///< Series impedance, Ohm/km. Only the error budget sets terms off the diagonal.
    CMat3 y_modal{};  ///< Shunt admittance, S/km.
    double length = 0;

    // Derived from them.
    CVec3 gamma{};  ///< Propagation constants, 1/km.
    CVec3 zc{};     ///< Characteristic impedances, Ohm; 0 for a mode without shunt admittance, which has none.
    bool modes_coupled = false;
    ChainMatrix whole;

    std::vector<FlengCoupling> couplings;

    Complex shunt_admittance;  ///< Of a shunt element: each phase to earth, S.
    CapacitorModel capacitor_model = CapacitorModel::kFixed;
    Complex capacitor_impedance;              ///< Of each phase, Ohm.
    double capacitor_protection_current = 0;  ///< The varistor's protective level, A.

    /// The hypothesis under test. A shunt element is on at 0; a capacitor is bypassed in the phases whose bit is set.
    std::uint32_t section_state = 0;

    bool is_line() const { return is_line_section(type); }
};

/// Whether the type and the capacitor model are ones that the functions below can compute.
bool is_known_section(FlengSection const& section);

void derive_propagation(FlengSection& section);

/// Whether two sections are of one kind with the same data per km, so that they share their errors.
bool fleng_sections_similar(FlengSection const& a, FlengSection const& b);

/// The chain matrix of a whole section. That of a varistor-protected capacitor depends on the entering currents.
ChainMatrix section_transfer_matrix(FlengSection const& section, LineState const& entering);

/// Goldsworthy's linear equivalent of a series capacitor of (negative) reactance `xc` with its metal-oxide varistor,
/// for a current in per unit of the protective level.
Complex varistor_capacitor_impedance(double xc, double current);

/// A share of a section, prepared once and then crossed by any number of states. Sections are symmetric, so it serves
/// both directions.
class SectionPart {
public:
    /// Any `share` other than 0 and 1 needs a line.
    SectionPart(FlengSection const& section, double share);

    FlengSection const& section() const { return *section_; }
    double length() const { return share_ * section_->length; }
    /// The state at the far side. Parallel lines are not considered.
    LineState carry(LineState const& start) const;

private:
    FlengSection const* section_;
    double share_;
    ModalStretch stretch_;
};

}  // namespace qxeva
