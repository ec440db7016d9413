#include <filesystem>

#include <gmock/gmock.h>

#include "frame/strings.hpp"
#include "monitoring/status_codes.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

/// The XML report of a session on the records.
std::string diagnosed_xml(test::Host& host, std::vector<std::string> const& records) {
    EXPECT_EQ(host.diagnose(records).status, kOk) << host.messages.lines();
    return test::contents(host.output("Qx000001.xml"));
}

/// The numbers that follow `label` in the XML.
std::vector<double> numbers_after(std::string_view xml, std::string_view label) {
    std::vector<double> numbers;
    for (auto at = xml.find(label); at != std::string::npos; at = xml.find(label, at + 1)) {
        numbers.push_back(scan_double(xml.substr(at + label.size())).value_or(0));
    }
    return numbers;
}

/// The numbers that follow `label` in the XML report of a session on the records, by default the demo's event.
std::vector<double> reported(test::Host& host, std::string_view label,
                             std::vector<std::string> const& records = test::demo_records()) {
    return numbers_after(diagnosed_xml(host, records), label);
}

TEST(MonitoredSession, ReportsTheBreakTimesAndAlarmsOnlyOnASlowBreaker) {
    using ::testing::DoubleNear;
    using ::testing::ElementsAre;
    constexpr std::string_view kAlarm = "Break time is too long\" Details=\"";
    test::Host host;
    host.describe(test::demo_description());
    // Read from the waveforms: from the trip command to the last current zero, at stations A and B.
    std::string const xml = diagnosed_xml(host, test::demo_records());
    EXPECT_THAT(numbers_after(xml, "Break time: "), ElementsAre(DoubleNear(44.5, 3), DoubleNear(46, 3)));
    EXPECT_THAT(numbers_after(xml, kAlarm), ElementsAre());

    std::filesystem::copy(test::source_path("examples/demo/description"), host.home.path("strict"));
    std::string switches = test::contents(host.home.path("strict/switches.txt"));
    host.home.write("strict/switches.txt", switches.replace(switches.find("0.06"), 4, "0.04"));
    host.describe(host.home.path("strict/load.txt"));
    EXPECT_THAT(reported(host, kAlarm), ElementsAre(DoubleNear(44.5, 3)));
}

TEST(MonitoredSession, EachClosingOfAReclosingIsReportedAtItsInstant) {
    using ::testing::DoubleNear;
    using ::testing::ElementsAre;
    // Both ends trip and reclose. The breakers report their position by an auxiliary contact alone, which opens 4 ms
    // after the contacts part and closes again 0.56 s (A) and 0.64 s (B) into the record.
    auto const event = [](char const* end) {
        return test::source_path(str_printf("tests/accuracy/events/line220/e14_%s.cfg", end));
    };
    test::Host host;
    host.describe(test::source_path("tests/accuracy/events/line220/description/load.txt"));
    constexpr std::string_view kClosing = "Code=\"2\" Text=\"Circuit breaker closing\"";
    std::string const xml = diagnosed_xml(host, {event("A"), event("B")});
    std::vector<double> closings;
    for (auto at = xml.find(kClosing); at != std::string::npos; at = xml.find(kClosing, at + 1)) {
        // The instant of this message, not one of a message before it.
        auto const message = xml.rfind("<MESSAGE ", at);
        auto const start = xml.find("RelativeTime=\"", message);
        ASSERT_LT(start, at);
        closings.push_back(scan_double(std::string_view{xml}.substr(start + 14)).value_or(0));
    }
    EXPECT_THAT(closings, ElementsAre(DoubleNear(0.562, 0.002), DoubleNear(0.642, 0.002)));
    // From the trip command to the last current zero, read from the waveforms.
    EXPECT_THAT(numbers_after(xml, "Break time: "), ElementsAre(DoubleNear(38.8, 1), DoubleNear(43.6, 1)));
}

TEST(MonitoredSession, ABreakTimeEndsWithTheLastCurrentOfTheRecord) {
    using ::testing::DoubleNear;
    using ::testing::ElementsAre;
    struct Case {
        char const* record;
        char const* shape;
        double break_time_ms;  ///< From the trip command to the last current of a pole, read from the waveform.
    };
    Case const cases[] = {
        {"line400/e02_A", "121 A in L1, then 13 ms of noise above 9 % of it", 41},
        {"line220/e04_B", "5.8 kA at 1 kHz, then three samples of the filter's ringing", 38.5},
    };
    for (auto const& [record, shape, break_time_ms] : cases) {
        std::string const network{std::string_view{record}.substr(0, std::string_view{record}.find('/'))};
        test::Host host;
        host.describe(test::source_path("tests/accuracy/events/" + network + "/description/load.txt"));
        EXPECT_THAT(
            reported(host, "Break time: ", {test::source_path(str_printf("tests/accuracy/events/%s.cfg", record))}),
            ElementsAre(DoubleNear(break_time_ms, 1.5)))
            << shape;
    }
}

TEST(MonitoredSession, AMalformedProgrammableMessageEndsTheRun) {
    test::Host host;
    host.describe(test::demo_description());
    host.home.write("DiaPrMsg.txt", "\"REC_A\",B,2,\"8\",UP,0,S,2,\"Trip\"\r\n");
    EXPECT_EQ(host.diagnose(test::demo_records()).status, kProgMessUnknownCondition);
}

}  // namespace
}  // namespace qxeva
