// What an import has built is good enough to locate a fault on.
#include <gtest/gtest.h>

#include "support/host.hpp"
#include "support/xml_query.hpp"

namespace qxeva {
namespace {

TEST(LocatedThroughImport, ALineFromTheViewersIniFile) {
    test::Host host;
    host.set("Psd", "IniFileName", test::source_path("tests/psd_io/demo_line.ini"));
    EXPECT_NEAR(host.diagnose(test::demo_records()).distance, 18.084, 0.5);
    EXPECT_EQ(host.messages.lines(), "");
}

TEST(LocatedThroughImport, AFeederFromTheTopologyDatabase) {
    test::Host host;
    host.describe(test::source_path("tests/psd_io/radial/load.txt"));
    // A fault between phases, since the database has no zero-sequence impedances and the import can only assume them.
    float const distance = host.diagnose({test::source_path("tests/psd_io/radial/fault.cfg")}).distance;
    EXPECT_NEAR(distance, 10.555, 0.3);
    EXPECT_EQ(host.messages.lines(), "");

    // The trunk is drawn to scale, in metres from x = 1000.
    std::string const x = test::xml_query(host.output("Qx000001.xml"), R"(//SYMBOL[@Type="Fault"][@Y="1000"]/@X)");
    EXPECT_NEAR(std::atof(x.c_str()), 1000 + 1000 * distance, 10) << x;
}

}  // namespace
}  // namespace qxeva
