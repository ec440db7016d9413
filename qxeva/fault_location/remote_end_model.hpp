// What the single-ended locator assumes of the network behind the remote end.
#pragma once

#include <cstdint>

#include "fault_location/line_model.hpp"

namespace qxeva {

enum class RemoteSpecification : std::int32_t { kFuzzy, kSpecified };
enum class SourceStrength : std::int32_t { kUnknown, kVeryWeak, kWeak, kMedium, kStrong, kVeryStrong };
enum class ZeroSequenceSource : std::int32_t { kUnknown, kLines, kWeakTransformer, kStrongTransformer };
enum class CouplingKind : std::int32_t { kUnknown, kNone, kAnotherLine };

struct RemoteEndModel {
    /// The impedances and admittances of a fuzzy model are derived from its three classes.
    RemoteSpecification specification = RemoteSpecification::kFuzzy;
    Complex zr1, zr0;    ///< The remote source, Ohm.
    Complex ysr1, ysr0;  ///< Other paths between the two ends, S.
    SourceStrength source_strength = SourceStrength::kUnknown;
    ZeroSequenceSource zero_sequence_source = ZeroSequenceSource::kUnknown;
    CouplingKind coupling_kind = CouplingKind::kUnknown;
    bool may_open_one_pole = false;
};

struct LineImpedance {
    Complex zl1, zl0;
};

/// The sequence impedances of the whole line, with its sections in their present state.
LineImpedance sefl_line_impedance(LineModel const& line);

/// Derives `zr1` and `zr0` of a fuzzy model, from typical sources at that voltage.
void sefl_remote_source_model(double nominal_voltage, LineImpedance const& line, RemoteEndModel& model);

/// Derives `ysr1` and `ysr0` of a fuzzy model, and gives their phase matrix YSR.
CMat3 sefl_coupling_admittance(LineImpedance const& line, RemoteEndModel& model);

/// The phase admittance matrix of a balanced source.
CMat3 source_admittance_matrix(Complex const& z1, Complex const& z0);

/// The matrix YR of the remote source.
inline CMat3 sefl_remote_source_admittance(RemoteEndModel const& model) {
    return source_admittance_matrix(model.zr1, model.zr0);
}

}  // namespace qxeva
