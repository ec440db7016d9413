/*
 * Keeps one armed point and its error for the whole program, so arming a second replaces the
 * first.
 */
#include "frame/fault_points.hpp"

#include <utility>

namespace qxeva {
namespace {

std::exception_ptr armed_error;

}  // namespace

namespace detail {

FaultPoint armed_fault_point = FaultPoint::kNone;

void throw_armed_fault() {
    // Emptied before the throw, so that a second pass does not throw again.
    std::exception_ptr const error = std::exchange(armed_error, nullptr);
    armed_fault_point = FaultPoint::kNone;
    if (error) std::rethrow_exception(error);
}

}  // namespace detail

ArmedFaultPoint::ArmedFaultPoint(FaultPoint point, std::exception_ptr error) {
    armed_error = std::move(error);
    // A null error arms nothing.
    detail::armed_fault_point = armed_error ? point : FaultPoint::kNone;
}

ArmedFaultPoint::~ArmedFaultPoint() {
    detail::armed_fault_point = FaultPoint::kNone;
    armed_error = nullptr;
}

}  // namespace qxeva
