#pragma once

#include <gtest/gtest.h>

#include "numerics/three_phase.hpp"

namespace qxeva::test {

/// For `EXPECT_TRUE(is_near(...))`: the two values lie within `tolerance` of each other.
inline testing::AssertionResult is_near(Complex const& actual, Complex const& expected, double tolerance = 1e-12) {
    if ((actual - expected).abs() <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << actual.re << ", " << actual.im << ") is not near (" << expected.re
                                       << ", " << expected.im << ")";
}

/// The same for each element of a vector or matrix.
template <class Element, std::size_t Size>
testing::AssertionResult is_near(std::array<Element, Size> const& actual, std::array<Element, Size> const& expected,
                                 double tolerance = 1e-12) {
    for (std::size_t i = 0; i < Size; ++i) {
        if (auto result = is_near(actual[i], expected[i], tolerance); !result) return result << " at index " << i;
    }
    return testing::AssertionSuccess();
}

}  // namespace qxeva::test
