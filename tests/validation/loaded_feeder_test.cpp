// The radial 20 kV feeder with its loads and node positions: a trunk of 16 km, and a lateral of 3 km that leaves it at
// km 7. These cases look at more than the diagnosis, so they have a test of their own.
#include <gmock/gmock.h>

#include "support/host.hpp"
#include "support/xml_query.hpp"

namespace qxeva {
namespace {

using ::testing::HasSubstr;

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
    float locate(std::string const& description, Event const& event) {
        std::string const folder = test::source_path("tests/validation/loaded_feeder/");
        host.describe(folder + description);
        float const distance = host.diagnose({folder + event.record}).distance;
        EXPECT_EQ(host.messages.lines(), "");
        return distance;
    }

    std::string text_report() const { return test::contents(host.output("Qx000001.txt")); }

    test::Host host;
};

TEST_F(LoadedFeeder, TheSearchBySectionsDrawsEverySectionThatFits) {
    for (Event const& event : kEvents) {
        SCOPED_TRACE(event.record);
        EXPECT_NEAR(locate("radial.txt", event), event.km, 0.06);
        auto const count = [&](std::string const& symbols) {
            return test::xml_query(host.output("Qx000001.xml"), "count(//SYMBOL[" + symbols + "])");
        };
        EXPECT_EQ(count("@Type=\"Fault\""), event.candidates);
        EXPECT_EQ(count("@NodeID"), "6") << "two nodes had no position";
    }
}

TEST_F(LoadedFeeder, WithASecondSourceTheGlobalLoadModelTakesOver) {
    for (Event const& event : kEvents) {
        SCOPED_TRACE(event.record);
        EXPECT_NEAR(locate("fed_twice.txt", event), event.km, 0.5) << "one uniform line stands for four kinds";
        EXPECT_THAT(text_report(), HasSubstr("global load model"));
    }
}

}  // namespace
}  // namespace qxeva
