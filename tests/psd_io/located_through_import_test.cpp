// What an import has built is good enough to locate a fault on.
#include <gmock/gmock.h>

#include "support/host.hpp"
#include "support/xml_query.hpp"

namespace qxeva {
namespace {

// The description comes from the INI file that the Psd setting names, and the records are then
// diagnosed on it. The empty message list matters as much as the distance: it shows that the
// import replaced nothing, so the 18.084 rests on the values of the file itself.
TEST(LocatedThroughImport, ALineFromTheViewersIniFile) {
    test::Host host;
    host.set("Psd", "IniFileName", test::source_path("tests/psd_io/demo_line.ini"));
    EXPECT_NEAR(host.diagnose(test::demo_records()).distance, 18.084, 0.5);
    EXPECT_EQ(host.messages.lines(), "");
}

// An unusable length is caught at one of two places. 1500, an empty value and nan are replaced by
// the import itself with 100 km, while -50 passes the import and is refused later, where 300 km
// stands in. Hence the two status codes and the two assumed figures.
TEST(LocatedThroughImport, ALineFromTheViewersIniFileWhoseLengthWasNotTakenSaysWhatStandsIn) {
    constexpr Status kLengthNotPositive = 3140;
    constexpr Status kValueReplaced = 3108;
    struct Case {
        char const* length;
        Status posted;
        char const* assumed;
    };
    for (auto const& [length, posted, assumed] : {Case{"Length=1500", kValueReplaced, "100.0 km was assumed"},
                                                  Case{"Length=", kValueReplaced, "100.0 km was assumed"},
                                                  Case{"Length=nan", kValueReplaced, "100.0 km was assumed"},
                                                  Case{"Length=-50", kLengthNotPositive, "300.0 km was assumed"}}) {
        SCOPED_TRACE(length);
        test::TempDirectory const directory;
        std::string ini = test::contents(test::source_path("tests/psd_io/demo_line.ini"));
        // The 10 is the length of "Length=100", so the key goes with its value. Were that passage
        // gone from the sample, find would return npos and replace would throw std::out_of_range.
        ini.replace(ini.find("Length=100"), 10, length);
        test::Host host;
        host.set("Psd", "IniFileName", directory.write("line.ini", ini));
        test::Diagnosis const diagnosis = host.diagnose(test::demo_records());
        EXPECT_THAT(host.messages.detail_of(posted), testing::HasSubstr("line.ini, [LineSection1]"));
        EXPECT_THAT(diagnosis.notes, testing::HasSubstr(assumed));
        // A case may end without a distance, which is then negative; the note checked above is
        // required either way.
        if (diagnosis.distance < 0) continue;
        EXPECT_NEAR(diagnosis.distance, 18.084, 5);
        EXPECT_LT(diagnosis.uncertainty, 0);
    }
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
    // One kilometre is 1000 units of the drawing, so 10.555 km puts the symbol near x = 11555, and
    // the tolerance of 10 is 10 m. If the query finds no symbol, atof gives 0 and the check fails.
    EXPECT_NEAR(std::atof(x.c_str()), 1000 + 1000 * distance, 10) << x;
}

TEST(LocatedThroughImport, NotAlongASectionWhoseLengthIsNoPositiveNumber) {
    constexpr Status kLengthNotPositive = 3140;
    constexpr float kAssumedKm = 50;  // for a distribution feeder whose length is not known
    // 1e308 is finite as a double but exceeds the range of a float, and "Lon" is not the key LON,
    // so that case leaves the section without any length.
    for (char const* const length : {"LON=-3000", "LON=nan", "LON=1e308", "Lon=3000", "LON=0"}) {
        SCOPED_TRACE(length);
        test::TempDirectory const directory;
        test::Host host;
        host.describe(
            test::changed_description(directory, "tests/psd_io/radial", {{"topology.txt", "LON=3000", length}}));
        test::Diagnosis const diagnosis = host.diagnose({test::source_path("tests/psd_io/radial/fault.cfg")});
        ASSERT_EQ(diagnosis.status, kOk);
        EXPECT_EQ(host.messages.count(kLengthNotPositive), 1);
        EXPECT_THAT(host.messages.detail_of(kLengthNotPositive), testing::EndsWith(" km, segment S1, section 1"));
        EXPECT_THAT(diagnosis.notes, testing::HasSubstr("50.0 km was assumed for its fault distances."));
        if (diagnosis.distance < 0) continue;
        // The distance is measured along the assumed 50 km, so it cannot lie beyond them, and the
        // negative uncertainty goes with a length that was assumed.
        EXPECT_LE(diagnosis.distance, kAssumedKm);
        EXPECT_LT(diagnosis.uncertainty, 0);
    }
}

}  // namespace
}  // namespace qxeva
