// The radial 20 kV feeder with its loads and node positions: a trunk of 16 km, and a lateral of 3 km that leaves it at
// km 7. These cases look at more than the diagnosis, so they have a test of their own.
#include <gtest/gtest.h>

#include "support/host.hpp"
#include "support/xml_query.hpp"

namespace qxeva {
namespace {

struct Event {
    char const* record;
    float km;
    char const* candidates;  ///< The sections that this distance fits.
};

constexpr Event kEvents[] = {
    {"trunk_phase_fault.dat", 1.711F, "1"},
    {"lateral_earth_fault.dat", 8.557F, "2"},
    {"trunk_two_phase_earth_fault.dat", 11.762F, "1"},
};

class LoadedFeeder : public ::testing::Test {
protected:
    LoadedFeeder() { host.install_report_styles(); }

    float locate(std::string const& description, Event const& event) {
        std::string const folder = test::source_path("tests/validation/loaded_feeder/");
        host.describe(folder + description);
        float const distance = host.diagnose({folder + event.record}).distance;
        EXPECT_EQ(host.messages.lines(QX_SEVERITY_WARNING), "");
        return distance;
    }

    std::string query(std::string const& xpath) const { return test::xml_query(host.output("Qx000001.xml"), xpath); }

    test::Host host;
};

TEST_F(LoadedFeeder, TheSearchBySectionsDrawsEverySectionThatFits) {
    for (Event const& event : kEvents) {
        SCOPED_TRACE(event.record);
        EXPECT_NEAR(locate("radial.txt", event), event.km, 0.06);
        EXPECT_EQ(query(R"(count(//SYMBOL[@Type="Fault"]))"), event.candidates);
        EXPECT_EQ(query("count(//SYMBOL[@NodeID])"), "6") << "two nodes had no position";
    }
}

TEST_F(LoadedFeeder, WithASecondSourceTheGlobalLoadModelTakesOver) {
    for (Event const& event : kEvents) {
        SCOPED_TRACE(event.record);
        EXPECT_NEAR(locate("fed_twice.txt", event), event.km, 0.35) << "one uniform line stands for three kinds";
        EXPECT_EQ(query("//@DistanceAlgorithmShortText"), "Simple MV FL");
    }
}

}  // namespace
}  // namespace qxeva
