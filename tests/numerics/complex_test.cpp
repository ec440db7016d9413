/*
 * Compares the complex functions with std::complex and pins down where the member functions and
 * the cplx_ functions part ways. The three-phase tests then check the split into symmetrical
 * components, the inversion of 3 x 3 matrices and the largest modulus against values worked out by
 * hand.
 */
#include "numerics/complex.hpp"

#include <complex>

#include "numerics/three_phase.hpp"
#include "support/complex_near.hpp"

namespace qxeva {
namespace {

using test::is_near;

Complex from_std(std::complex<double> z) { return {z.real(), z.imag()}; }

TEST(Complex, AgreesWithTheStandardLibraryInEveryQuadrant) {
    Complex const divisor{0.3, -1.7};
    for (Complex const z : {Complex{1.5, 0.4}, {-0.2, 2.0}, {-3.0, -0.5}, {0.7, -1.1}}) {
        std::complex<double> const s{z.re, z.im};
        Complex const quotient = from_std(s / std::complex{divisor.re, divisor.im});
        std::pair<Complex, Complex> const cases[] = {
            {z / divisor, quotient},
            {cplx_div(z, divisor), quotient},
            {cplx_inv(z), from_std(1.0 / s)},
            {complex_div_real_by(2.0, z), from_std(2.0 / s)},
            {z.sqrt(), from_std(std::sqrt(s))},
            {cplx_sqrt(z), from_std(std::sqrt(s))},
            {cplx_pow(2.5, z), from_std(std::pow(s, 2.5))},
            {cplx_log(z), from_std(std::log(s))},
            {cplx_tanh(z), from_std(std::tanh(s))},
            {cplx_rotate(z, kPi / 2), kJ * z},
            {cplx_acosh(z).cosh(), z},
            {cplx_asinh(z).sinh(), z},
        };
        for (auto const& [actual, expected] : cases) EXPECT_TRUE(is_near(actual, expected));
    }
}

TEST(Complex, TheFamiliesDifferNearZeroAndOnTheNegativeAxis) {
    // cplx_arg takes a tiny value for zero and gives angle 0, with the limit between 1e-31 and
    // 1e-29; the member function has no such limit here.
    EXPECT_EQ(cplx_arg({-1e-31, 0.0}), 0.0);
    EXPECT_EQ(cplx_arg({-1e-29, 0.0}), kPi);
    EXPECT_EQ(Complex(-1e-31, 0.0).arg(), kPi);
    // For a negative zero imaginary part the member root lies above the real axis, the cplx_ root
    // below it.
    EXPECT_EQ(Complex(-4.0, -0.0).sqrt(), Complex(0.0, 2.0));
    EXPECT_TRUE(is_near(cplx_sqrt({-4.0, -0.0}), {0.0, -2.0}));
    EXPECT_EQ(Complex{}.sqrt(), Complex{});
}

TEST(ThreePhase, SplitsPhasesIntoSymmetricalComponents) {
    // The order is zero, positive, negative sequence.
    EXPECT_TRUE(is_near(to_sequence({kComplexOne, kOperatorA2, kOperatorA}), {Complex{}, kComplexOne, {}}));
    // The factor 1/3 is in this direction: 3 in one phase gives 1 in each component.
    EXPECT_TRUE(is_near(to_sequence({Complex{3, 0}, {}, {}}), {kComplexOne, kComplexOne, kComplexOne}));
    // Zero sequence is self plus twice mutual, 2+10j + 2(1+4j) = 4+18j; the others are self minus
    // mutual, 1+6j.
    EXPECT_TRUE(is_near(kPhaseToSequence * CMat3Balanced({2, 10}, {1, 4}) * kSequenceToPhase,
                        CMat3Diagonal({Complex{4, 18}, {1, 6}, {1, 6}})));
}

TEST(ThreePhase, InvertsUnlessTheDeterminantIsSmall) {
    CMat3 const m{CVec3{Complex{1, 2}, {0, 1}, {3, 0}}, CVec3{Complex{-1, 0}, {4, 1}, {0, 2}},
                  CVec3{Complex{2, 2}, {5, 0}, {1, -1}}};
    CMat3 inverse;
    ASSERT_EQ(CMat3Invert(m, inverse), 0);
    EXPECT_TRUE(is_near(m * inverse, CMat3Balanced(kComplexOne, {})));

    CMat3 untouched = m;
    // The determinant is 0.2 cubed, 0.008, which already counts as too small. The output must then
    // keep its former contents.
    EXPECT_EQ(CMat3Invert(CMat3Balanced({0.2, 0}, {}), untouched), 1);
    EXPECT_EQ(untouched, m);
}

TEST(ThreePhase, LargestModulusPassesOverNaN) {
    // The NaN stands between the largest and a smaller value, so it must neither become the
    // maximum nor reset it.
    EXPECT_EQ(CVec3MaxModulus({Complex{3, 4}, {std::nan(""), 0}, {-1, 0}}), 5.0);
}

}  // namespace
}  // namespace qxeva
