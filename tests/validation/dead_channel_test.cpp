/*
 * Zeroes chosen columns of the demo samples and runs the diagnosis on the records of both ends.
 * Each case must still succeed, raise its warning and give the distance as seen from B, or a
 * negative one where both ends lack their voltages. The cases share one host, and each overwrites
 * the record files of the case before.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "eva/status_codes.hpp"
#include "eva_algorithms/status_codes.hpp"
#include "frame/strings.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

/// Columns of the demo's data files.
using Columns = std::vector<int>;

/// A copy of one end's demo record with those columns set to zero.
std::string record_without(test::Host const& host, std::string const& end, Columns const& dead) {
    std::string const source = test::source_path("examples/demo/e01_" + end);
    std::string const samples = test::contents(source + ".dat");
    std::string changed;
    for (std::string_view const line : tokens(samples, "\r\n")) {
        int column = 0;
        for (std::string_view const field : tokens(line, ",")) {
            if (column > 0) changed += ',';
            // Columns count from 0, with the sample number and time first, so 2 to 4 are the
            // voltages and 5 to 8 the currents. The increment must run once for each field, zeroed
            // or not.
            changed += std::ranges::count(dead, column++) > 0 ? "0" : field;
        }
        changed += '\n';
    }
    host.home.write(end + ".dat", changed);
    return host.home.write(end + ".cfg", test::contents(source + ".cfg"));
}

TEST(DeadChannels, AreReportedAndLeaveTheLocationToTheSoundEnd) {
    // The demo fault lies 18.084 km from A on 100 km of line, so B alone sees it at 81.916 km.
    constexpr float kFromB = 100 - 18.084F;
    constexpr float kSingleEndedToleranceKm = 1;
    constexpr float kNowhere = -1;
    Columns const voltages{2, 3, 4};
    struct Case {
        char const* name;
        Columns at_a, at_b;
        Status warning;
        float distance;
    };
    Case const cases[] = {
        {"all voltages", voltages, voltages, kFuseFailureFound, kNowhere},
        {"voltages of A", voltages, {}, kFuseFailureFound, kFromB},
        {"faulted voltage of A", {2}, {}, kFuseFailureFound, kFromB},
        {"currents of A", {5, 6, 7, 8}, {}, kCurrentChannelDead, kFromB},
        {"faulted current of A", {5}, {}, kCurrentChannelDead, kFromB},
    };
    test::Host host;
    host.describe(test::demo_description());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const diagnosis = host.diagnose({record_without(host, "A", c.at_a), record_without(host, "B", c.at_b)});
        ASSERT_EQ(diagnosis.status, kOk);
        EXPECT_GT(host.messages.count(c.warning), 0);
        EXPECT_NEAR(diagnosis.distance, c.distance, kSingleEndedToleranceKm);
    }
}

}  // namespace
}  // namespace qxeva
