#include "elements/binary_searches.hpp"

#include <gtest/gtest.h>

#include "support/element_bench.hpp"

namespace qxeva::test {
namespace {

using enum EdgeKind;
using enum MarginMode;
using enum SearchDirection;

/// Four states of 0.25 s.
class BinarySearches : public testing::Test, public ElementBench {
protected:
    BinarySearches() {
        for (int i = 0; i < 4; ++i) add_state({}, 0.25);
    }

    BinaryChannel& contact(bool initial, std::initializer_list<double> edges = {}) {
        return add_contact({}, {}, initial, edges);
    }
};

TEST_F(BinarySearches, ReportsTheNearestRisingAndTheFarthestFallingEdge) {
    auto const& pulses = contact(false, {0.25, 0.28125, 0.5, 0.75});  // a short one and a long one
    struct Case {
        float t0, window;
        SearchDirection direction;
        EdgeKind kind;
        float time;
        bool is_short;
    };
    for (Case const& test :
         {Case{0, 1, kForward, kRising, 0.25F, true}, Case{1, 1, kBackward, kRising, 0.5F, false},
          Case{0, 1, kForward, kFalling, 0.75F, true}, Case{1, 1, kBackward, kFalling, 0.28125F, true},
          Case{0.5F, 0.25F, kForward, kFalling, 0.75F, false}, Case{0.75F, 0.25F, kBackward, kRising, 0.5F, false}}) {
        BinaryEdge const edge = binary_edge_in_window(context, pulses, test.t0, test.window, test.direction, test.kind)
                                    .value_or(BinaryEdge{});
        EXPECT_EQ(edge.time, test.time);
        EXPECT_EQ(edge.distance, std::abs(test.time - test.t0));
        EXPECT_EQ(edge.is_short, test.is_short) << test.time;
    }
    EXPECT_FALSE(binary_edge_in_window(context, pulses, 0.3F, 0.1F, kForward, kRising));
    EXPECT_FALSE(binary_edge_in_window(context, contact(true), 0, 1, kForward, kRising));
}

TEST_F(BinarySearches, OneStretchMustCoverTheStateWithItsMargin) {
    auto const& late = contact(false, {0.27, 0.6});
    EXPECT_TRUE(binary_active_in_state(context, 1, late, true, kShrink, 0.03F, 0));
    EXPECT_FALSE(binary_active_in_state(context, 1, late, true, kShrink, 0.01F, 0));
    EXPECT_FALSE(binary_active_in_state(context, 1, late, true, kShrink, 0.2F, 0)) << "too short to be shrunk";
    EXPECT_FALSE(binary_active_in_state(context, 1, late, true, kShrink, 0.03F, 0.4F));
    EXPECT_TRUE(binary_active_in_state(context, 0, late, false, kWiden, 0.01F, 0));
    EXPECT_FALSE(binary_active_in_state(context, 0, late, false, kWiden, 0.03F, 0));
    EXPECT_EQ(binary_value_around(context, late, 0.95F, 0.2F, false), true);
    EXPECT_EQ(binary_value_around(context, late, 0.6F, 0.01F, false), std::nullopt);
}

TEST_F(BinarySearches, ARecordThatOnlyOverlapsTheStateSpeaksForAllOfIt) {
    BinaryChannel brief;
    brief.changes = std::vector<BinaryChange>{{0.3, 0.1, 1}};
    EXPECT_TRUE(binary_active_in_state(context, 1, brief, true, kShrink, 0, 0));
    EXPECT_FALSE(binary_active_in_state(context, 0, brief, true, kShrink, 0, 0));
    EXPECT_FALSE(binary_active_in_state(context, 2, brief, true, kShrink, 0, 0));
}

}  // namespace
}  // namespace qxeva::test
