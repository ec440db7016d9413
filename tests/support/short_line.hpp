// The steady state of a line without capacitance between two sources, with and without a fault.
#pragma once

#include "support/element_bench.hpp"

namespace qxeva::test {

struct LineFault {
    FaultType type = FaultType::kL1G;
    double distance = 40;     ///< km from the local end
    double resistance = 0.1;  ///< Ohm: from each phase to earth in an earth fault, else between the phases
    bool behind = false;      ///< on the local busbar instead
};

/// The defaults are those of `ElementBench`. Each source has the same impedance in all sequences.
struct ShortLine {
    double nominal_voltage = 220e3;
    double length = 100;
    Complex z1{0.03, 0.3};
    Complex z0{0.3, 1.0};
    Complex local_source = phasor(15, 85);
    Complex remote_source = phasor(20, 85);
    double load_angle = 0;  ///< degrees by which the local source leads

    static constexpr Complex kOpenEnd{1e9, 0};  ///< as `remote_source`

    /// What the local end measures.
    Terminal load() const;
    Terminal faulted(LineFault const& fault) const;
};

}  // namespace qxeva::test
