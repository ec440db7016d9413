#include "frame/fault_points.hpp"

#include <utility>

namespace qxeva {
namespace {

std::exception_ptr armed_error;

}  // namespace

namespace detail {

FaultPoint armed_fault_point = FaultPoint::kNone;

void throw_armed_fault() {
    armed_fault_point = FaultPoint::kNone;
    std::rethrow_exception(std::exchange(armed_error, nullptr));
}

}  // namespace detail

void arm_fault_point(FaultPoint point, std::exception_ptr error) {
    armed_error = std::move(error);
    detail::armed_fault_point = armed_error ? point : FaultPoint::kNone;
}

}  // namespace qxeva
