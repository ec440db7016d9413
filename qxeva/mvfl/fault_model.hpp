// The idea behind both locators. The values measured at the start of a line are carried to a supposed fault position.
// The current into the fault is what arrives there, less what flows on into the rest of the line and its load. A fault
// is a resistance, so at the true position the fault loop has no reactance.
#pragma once

#include <optional>

#include "mvfl/fault_shape.hpp"
#include "mvfl/load_model.hpp"
#include "mvfl/uniform_line.hpp"

namespace qxeva {

/// The residual of a position at which a model cannot be evaluated.
inline constexpr double kUnusableResidual = 1e6;

/// The reactance, in Ohm and never negative, that is left in the fault, given the voltages across it and the currents
/// into it.
double mvfl_fault_model(FaultShape const& shape, LinePoint const& fault);

/// The two locators differ where the rest of the line has next to no shunt admittance.
enum class LineScope {
    kSection,  ///< A fault of one phase to earth is evaluated there, without the sequences concerned.
    kFeeder,   ///< The far end itself is evaluated, with the load alone.
};

struct FittedPosition {
    double distance = 0.0;  ///< km from the start; it may lie outside the line.
    double residual = 0.0;
};

/// A line with known values at its start, a fault somewhere, and a load at its far end.
class FaultedLine {
public:
    FaultedLine(UniformLine const& line, LineScope scope, LinePoint const& start, LoadMatrix const& load)
        : line_{line}, scope_{scope}, start_{to_sequence(start)}, load_{load.sequence} {}

    /// What speaks against a fault at `x` km; at most `kUnusableResidual`.
    [[nodiscard]] double residual(FaultShape const& shape, double x) const;

    /// The position of the smallest residual, searched downhill from 0 and `first_step` km.
    /// Nothing when the model cannot be evaluated there.
    [[nodiscard]] std::optional<FittedPosition> locate(FaultShape const& shape, double first_step) const;

    /// The phase voltages at the far end for a fault at `x`; nothing when the rest of the line divides by zero.
    [[nodiscard]] std::optional<CVec3> remote_voltage(double x) const;

    /// The phase voltages at a fault at `x`, as seen from the far end, and the currents into it.
    [[nodiscard]] LinePoint fault_point_values(double x, CVec3 const& remote_voltages) const;

private:
    [[nodiscard]] std::optional<CVec3> admittance_beyond(FaultShape const& shape, double x) const;

    UniformLine line_;
    LineScope scope_;
    LinePoint start_;  // sequence values
    CVec3 load_;       // sequence admittances
};

}  // namespace qxeva
