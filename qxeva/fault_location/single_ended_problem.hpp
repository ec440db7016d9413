// One hypothesis of the single-ended locator, and the unknowns that are fitted for it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fault_location/fleng_result.hpp"
#include "fault_location/hypotheses.hpp"

namespace qxeva {

/// The unknowns beside the position, and the equations at the fault. Methods that fit the fault currents also match the
/// remote end with its model; the two others take the remote infeed to be in phase with the local one.
enum class SeflMethod : std::int32_t {
    kResistanceAndCurrents = 0,
    kResistanceAndMagnitudes = 1,  ///< Each current is in phase with the voltage that drives it.
    kReactivePowerAndCurrents = 2,
    kResistanceInPhase = 3,
    kReactivePowerInPhase = 4,
};

constexpr bool fits_currents(SeflMethod method) { return method < SeflMethod::kResistanceInPhase; }
/// The other methods only demand that the fault takes no reactive power.
constexpr bool fits_resistances(SeflMethod method) {
    return method != SeflMethod::kReactivePowerAndCurrents && method != SeflMethod::kReactivePowerInPhase;
}

enum class SeflFaultKind : std::int32_t { kPhaseEarth = 1, kPhasePhase = 2, kPhasePhaseEarth = 3, kThreePhase = 4 };

constexpr bool has_one_open_pole(RemoteCbState state) { return state >= RemoteCbState::kOCC; }
/// The open pole, 0 to 2, of a state that has one.
constexpr std::size_t open_pole(RemoteCbState state) {
    return static_cast<std::size_t>(state) - static_cast<std::size_t>(RemoteCbState::kOCC);
}

struct SeflProblem {
    SeflMethod method = SeflMethod::kReactivePowerAndCurrents;
    ZepFaultType fault_type = ZepFaultType::kAG;
    FaultPosition position;
    bool position_unknown = true;  ///< The section is a line.
    bool superimposed = false;
    RemoteCbState remote_cb = RemoteCbState::kCCC;

    // The fault types come in groups of three, one for each first phase.
    SeflFaultKind fault_kind() const { return static_cast<SeflFaultKind>((static_cast<int>(fault_type) + 2) / 3); }
    /// The other faulted phases follow it cyclically.
    std::size_t first_phase() const { return (static_cast<std::size_t>(fault_type) - 1) % 3; }
    /// The faulted phase, or the sound one, that comes `offset` after the first.
    std::size_t phase(std::size_t offset) const { return (first_phase() + offset) % 3; }
    /// The number of independent fault currents.
    std::size_t current_count() const {
        return fault_kind() == SeflFaultKind::kPhaseEarth ? 1 : static_cast<std::size_t>(fault_kind()) - 1;
    }

    bool fits_rp() const { return fits_resistances(method) && fault_kind() != SeflFaultKind::kPhaseEarth; }
    bool fits_rg() const { return fits_resistances(method) && fault_kind() != SeflFaultKind::kPhasePhase; }
    /// The remote source's voltage drops out of the superimposed components.
    bool fits_er() const { return fits_currents(method) && remote_cb != RemoteCbState::kOOO && !superimposed; }

    std::size_t unknown_count() const;
    std::size_t residual_count() const;
};

/// Peak values in V and A; Ohm.
struct SeflParameters {
    double x = 0;
    double rp = 0;     ///< Between the phases, or from each to their common point.
    double rg = 0;     ///< To earth.
    CVec3 currents{};  ///< From the first faulted phase on. Where only magnitudes are fitted, they are the real parts.
    Complex er;        ///< The remote source's voltage in L1.
};

inline constexpr double kLowestFaultResistance = 0.001;
/// Trees and dry ground put tens of Ohm between phases as well as to earth, so both resistances share one range.
inline constexpr double kHighestFaultResistance = 2000.0;

/// The peak phase voltage at the nominal voltage.
constexpr double peak_phase_voltage(double nominal_voltage) { return nominal_voltage * kSqrt2 / kSqrt3; }

/// Where the minimiser starts.
SeflParameters sefl_initial_parameters(SeflProblem const& problem, LineModel const& line);

std::vector<double> sefl_pack_unknowns(SeflProblem const& problem, SeflParameters parameters);

/// Parameters that are no unknowns get their defaults. `kUnknownCountMismatch` for a list of the wrong length.
Status sefl_unpack_unknowns(SeflProblem const& problem, double nominal_voltage, std::span<double const> unknowns,
                            SeflParameters& parameters);

}  // namespace qxeva
