// The teed line: 110 km from A to B, teed 45 km from A to a spur of 20 km. The spur leads to neither end, so every
// report gives the distance as a share of the 110 km between them. These cases look at the reports, so they have a
// test of their own.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/strings.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr double kRouteKm = 110;

TEST(TeedLine, EveryReportGivesTheShareOfTheLineBetweenTheEnds) {
    std::string const folder = test::source_path("tests/validation/fault_beyond_the_tee/");
    test::Host host;
    host.describe(test::source_path("tests/validation/descriptions/tee220/load.txt"));
    for (std::vector<std::string> const& records :
         {std::vector{folder + "A.dat", folder + "B.dat"}, std::vector{folder + "A.dat"}}) {
        SCOPED_TRACE(records.size());
        test::Diagnosis const diagnosis = host.diagnose(records);
        ASSERT_EQ(diagnosis.status, kOk);
        ASSERT_GT(diagnosis.distance, 0);
        double const percent = diagnosis.distance * 100 / kRouteKm;

        std::string const text = test::contents(host.output("Qx000001.txt"));
        EXPECT_THAT(text, HasSubstr(platform::str_printf("(%3.1f %% of 110.00 km)", percent)));
        EXPECT_THAT(text, HasSubstr(platform::str_printf("(%2.1f%%  of  110.00 km)", percent)));
        std::string const viewer = test::contents(host.output("Qx000001.ini"));
        EXPECT_THAT(viewer, HasSubstr(platform::str_printf("RelativeDistance_pc=%3.2f\r\n", percent)));
        EXPECT_THAT(viewer, HasSubstr("LineLength_km=110.00\r\n"));
        EXPECT_THAT(test::contents(host.output("Qx000001.xml")), HasSubstr("of 110.00 km)"));
        EXPECT_THAT(test::contents(host.output("Qx000001_summary.html")), HasSubstr("of  110.00 km"));
        for (char const* report : {"Qx000001.txt", "Qx000001.ini", "Qx000001.xml", "Qx000001_summary.html"})
            EXPECT_THAT(test::contents(host.output(report)), Not(HasSubstr("130.00"))) << report;
    }
}

}  // namespace
}  // namespace qxeva
