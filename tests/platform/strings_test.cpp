/*
 * Pins how a number is scanned from the front of a text: blanks and a sign may come first, and
 * what follows the number is ignored.
 */
#include "platform/strings.hpp"

#include <cstdint>

#include <gmock/gmock.h>

namespace platform {
namespace {

TEST(Numbers, AreScannedFromTheFrontAndAlwaysFinite) {
    EXPECT_EQ(scan_int(" +12abc"), 12);
    EXPECT_EQ(scan_int("-99999999999"), INT32_MIN);
    EXPECT_EQ(scan_unsigned(" +3000000000 "), 3000000000U);
    // A minus sign wraps modulo 2^32, whereas 2^32 itself is held at the maximum.
    EXPECT_EQ(scan_unsigned("-2"), UINT32_MAX - 1);
    EXPECT_EQ(scan_unsigned("4294967296"), UINT32_MAX);
    EXPECT_FALSE(scan_unsigned("--1"));
    EXPECT_EQ(scan_float("\t.5e1,7"), 5.0F);
    for (char const* text : {"", "+-1", "x1", "nan", "inf", "1e39"}) EXPECT_FALSE(scan_float(text)) << text;
}

}  // namespace
}  // namespace platform
