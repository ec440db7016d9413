#pragma once

#include <cstdint>

#include "numerics/three_phase.hpp"

namespace qxeva {

/// The letter of a Clarke transformation is the reference phase of its first aerial mode.
enum class TransformMode : std::int32_t { kIdentity = 0, kClarkeA = 1, kClarkeB = 2, kClarkeC = 3, kFortescue = 4 };

/// Phase values = T * modal values, for voltages and currents alike. Mode 0 is the earth mode.
struct ModalTransform {
    CMat3 to_phases;
    CMat3 to_modes;
};

ModalTransform const& zep_transform_matrix(TransformMode mode);

}  // namespace qxeva
