// Recorder A's record of the demo's event as the writers of other makers would have written it.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "frame/strings.hpp"
#include "preproc/status_codes.hpp"
#include "records/status_codes.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

using testing::HasSubstr;

// Seen from the other end the same fault lies at 100 - 18.084 = 81.916 km.
constexpr float kFromA = 18.084F;
constexpr float kToleranceKm = 1;
// Channels 1 to 3 are voltages and 4 to 7 currents. Two binary channels follow them.
constexpr int kAnalogChannels = 7;
/// Of the demo's record: the volts and amperes of one step.
constexpr double kVoltStep = 13.4281442;
constexpr double kAmpereStep = 2.19733268;

/// The record's lines, and the fields of each data line.
struct Record {
    std::vector<std::string> cfg;
    std::vector<std::vector<std::string>> dat;

    // Loads the demo record afresh, so each test changes a copy of its own and the source files
    // stay as they are.
    Record() {
        std::string const source = test::source_path("examples/demo/e01_A");
        std::string const lines = test::contents(source + ".cfg");
        std::string const samples = test::contents(source + ".dat");
        for (std::string_view const line : tokens(lines, "\r\n")) cfg.emplace_back(line);
        for (std::string_view const line : tokens(samples, "\r\n")) {
            auto& fields = dat.emplace_back();
            for (std::string_view const field : split(line, ',')) fields.emplace_back(field);
        }
    }

    /// Analog channel k, from 1, with this unit, scale factor and what follows the declared range.
    void scale(int k, std::string_view unit, double a, std::string_view ratio) {
        auto const fields = split(cfg.at(1 + k), ',');
        // Only the two fields after the channel number are kept from the old line. The offset is
        // 0, so a stored sample times the scale factor is the whole value, before any ratio.
        cfg.at(1 + k) =
            str_printf("%d,%s,%s,,%s,%.10g,0,0,-32767,32767,%s", k, std::string{fields[1]}.c_str(),
                       std::string{fields[2]}.c_str(), std::string{unit}.c_str(), a, std::string{ratio}.c_str());
    }

    /// Appends analog channels whose samples are all 0.
    void add_analog(std::vector<std::string> const& lines) {
        // The count starts from the seven channels of the demo, not from the present lines, so
        // call this once for a record. Sixteen new lines give "25,23A,2D".
        int const analog = kAnalogChannels + static_cast<int>(lines.size());
        cfg.at(1) = str_printf("%d,%dA,2D", analog + 2, analog);
        // Index 9 lies behind the last demo channel and before the binary ones. Channels 1 to 7
        // thus keep their lines, and scale() still finds them afterwards.
        cfg.insert(cfg.begin() + 2 + kAnalogChannels, lines.begin(), lines.end());
        // The zeros go in at the same index, behind the number, the time and seven samples, which
        // keeps the data columns in step with the configuration.
        for (auto& fields : dat) fields.insert(fields.begin() + 2 + kAnalogChannels, lines.size(), "0");
    }

    // Overwrites the files of an earlier call on the same host and returns the path of the
    // configuration.
    [[nodiscard]] std::string write(test::Host const& host) const {
        std::string samples;
        for (auto const& fields : dat) {
            for (std::size_t i = 0; i < fields.size(); ++i) samples += (i > 0 ? "," : "") + fields[i];
            samples += "\r\n";
        }
        host.home.write("A.dat", samples);
        std::string lines;
        for (auto const& line : cfg) lines += line + "\r\n";
        return host.home.write("A.cfg", lines);
    }
};

// The description stays with the host, so a later host.diagnose() call still works with it.
test::Diagnosis diagnose(test::Host& host, Record const& a, std::string const& description) {
    host.describe(description);
    return host.diagnose({a.write(host), test::demo_records()[1]});
}

TEST(ForeignRecords, DerivedChannelsWithoutRatioAreLeftOutUnlessTheDescriptionUsesThem) {
    test::Host host;
    Record relay;
    for (int k = 1; k <= kAnalogChannels; ++k) {
        bool const voltage = k <= 3;
        // The steps are turned into secondary values, which the ratio has to undo: 190740 / 57.8 =
        // 3300 for the voltages and 1000 / 1 for the currents.
        relay.scale(k, voltage ? "V" : "A", voltage ? kVoltStep * 57.8 / 190740 : kAmpereStep / 1000,
                    voltage ? "190740,57.8,S" : "1000,1,S");
    }
    std::vector<std::string> derived;
    for (int k = kAnalogChannels + 1; k <= kAnalogChannels + 16; ++k) {
        // These are declared as secondary values with a ratio of 1 to 1, which is how a missing
        // ratio looks. They become channels 8 to 23.
        derived.push_back(str_printf("%d,D%d,,,%s,0.01,0,0,-32767,32767,1.0,1.0,S", k, k, k % 2 == 0 ? "kV" : "deg"));
    }
    relay.add_analog(derived);
    // Sixteen more analog channels shift the two contacts from 8 and 9 to 24 and 25, and the
    // description has to follow.
    std::string const contacts_moved = test::changed_demo_description(
        host.home, {{"transients_binary_channels.txt", "REC_A\tCOMTRADE_B_CH_NBR\t8", "REC_A\tCOMTRADE_B_CH_NBR\t24"},
                    {"transients_binary_channels.txt", "REC_A\tCOMTRADE_B_CH_NBR\t9", "REC_A\tCOMTRADE_B_CH_NBR\t25"}});

    auto const analysed = diagnose(host, relay, contacts_moved);
    ASSERT_EQ(analysed.status, kOk) << host.messages.lines();
    EXPECT_NEAR(analysed.distance, kFromA, kToleranceKm);
    EXPECT_EQ(host.messages.count(kUnusedChannelsWithoutRatio), 1);
    EXPECT_THAT(host.messages.detail_of(kUnusedChannelsWithoutRatio), HasSubstr("8 to 23"));
    // The message counted above must not appear here, as it is no cause for concern when nothing
    // uses the channels.
    EXPECT_EQ(host.messages.lines(), "");

    // Channel 1 is used by the description, so losing its ratio matters. The location is now
    // expected from B, at 81.916 km, with twice the tolerance.
    relay.scale(1, "V", kVoltStep, "1,1,S");
    auto const without_a = host.diagnose({test::demo_records()[1], relay.write(host)});
    ASSERT_EQ(without_a.status, kOk);
    EXPECT_NEAR(without_a.distance, 100 - kFromA, 2 * kToleranceKm);
    EXPECT_EQ(host.messages.count(kCfgNoRatio), 1);
    EXPECT_THAT(host.messages.detail_of(kCfgNoRatio), HasSubstr("channel 1 (L1 U1)"));
}

TEST(ForeignRecords, PaddedRecorderIdsMatch) {
    test::Host host;
    Record padded;
    // The id is " 0" with a leading blank, while the description below says "0".
    padded.cfg.at(0) = "Station A, 0,1999";
    auto const diagnosis =
        diagnose(host, padded,
                 test::changed_demo_description(
                     host.home, {{"devices.txt", "COMTRADE_REC_DEV_ID\tREC_A", "COMTRADE_REC_DEV_ID\t0"}}));
    ASSERT_EQ(diagnosis.status, kOk);
    EXPECT_EQ(host.messages.count(kRecorderNotDescribed), 0);
    EXPECT_NEAR(diagnosis.distance, kFromA, kToleranceKm);
}

TEST(ForeignRecords, VoltsOfBothSidesAreReadAsThePrimaryKilovoltsAndAnUnknownUnitIsSaid) {
    test::Host host;
    host.install_report_styles();
    std::string const demo = test::changed_demo_description(host.home, {});
    Record relay;
    // Windows-1251: В is \302, к is \352.
    for (int k = 1; k <= 3; ++k) relay.scale(k, "\302/\352\302", kVoltStep / 1000 * 100 / 220, "220.0,100.000,S");
    // The step is brought to kilovolts and divided by the ratio of 220 / 100, which gives about
    // 0.0061. Applying the ratio again restores 0.0134 kV.
    auto const read = diagnose(host, relay, demo);
    ASSERT_EQ(read.status, kOk);
    EXPECT_NEAR(read.distance, kFromA, kToleranceKm);
    EXPECT_EQ(host.messages.lines(QX_SEVERITY_WARNING), "");

    // Marked as primary, these channels need no ratio, so the unit is the only thing in doubt.
    for (int k = 1; k <= 3; ++k) relay.scale(k, "Volt/kV?", kVoltStep, "1,1,P");
    relay.scale(4, "", kAmpereStep, "1,1,P");
    diagnose(host, relay, demo);
    // Three voltages with the odd unit and one current with an empty unit make four.
    EXPECT_EQ(host.messages.count(kUnknownUnit), 4);
    EXPECT_THAT(host.messages.detail_of(kUnknownUnit), HasSubstr("\"Volt/kV?\" of analog channel 1 (L1 U1)"));
}

}  // namespace
}  // namespace qxeva
