/*
 * Keeps a pair of matrices for each transform mode, computed at compile time, and hands them out
 * by the mode's number. The three Clarke pairs come from one table, whose rows are shifted to the
 * reference phase.
 */
#include "fault_location/modal_transform.hpp"

namespace qxeva {
namespace {

/// Clarke's orthonormal transformation, whose inverse is its transpose.
constexpr ModalTransform clarke(std::size_t reference_phase) {
    constexpr double kSqrt6 = kSqrt2 * kSqrt3;
    constexpr double kRows[3][3] = {
        {1 / kSqrt3, 2 / kSqrt6, 0}, {1 / kSqrt3, -1 / kSqrt6, 1 / kSqrt2}, {1 / kSqrt3, -1 / kSqrt6, -1 / kSqrt2}};
    ModalTransform transform;
    for (std::size_t phase = 0; phase < 3; ++phase) {
        for (std::size_t mode = 0; mode < 3; ++mode) {
            // With reference phase 1, phases 0, 1 and 2 take rows 2, 0 and 1. Adding 3 first keeps
            // the unsigned difference from wrapping below zero.
            Complex const element{kRows[(phase + 3 - reference_phase) % 3][mode], 0.0};
            transform.to_phases[phase][mode] = element;
            transform.to_modes[mode][phase] = element;
        }
    }
    return transform;
}

constexpr CMat3 kIdentity = CMat3Balanced(kComplexOne, {});
// The order must follow the values of TransformMode, which are the indices; at() throws for a
// value beyond them.
constexpr std::array kTransforms{ModalTransform{kIdentity, kIdentity}, clarke(0), clarke(1), clarke(2),
                                 ModalTransform{kSequenceToPhase, kPhaseToSequence}};

}  // namespace

ModalTransform const& zep_transform_matrix(TransformMode mode) {
    return kTransforms.at(static_cast<std::size_t>(mode));
}

}  // namespace qxeva
