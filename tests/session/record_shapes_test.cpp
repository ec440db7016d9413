// The demo's record A in shapes that other recorders give their records. Each is the same event, so each gives the
// diagnosis of the record as it is.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>

#include "frame/strings.hpp"
#include "preproc/status_codes.hpp"
#include "records/status_codes.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

using test::Host;

constexpr std::size_t kFirstChannelLine = 2;
constexpr std::size_t kAnalogCount = 7;
constexpr std::size_t kRateCountLine = kFirstChannelLine + kAnalogCount + 2 + 1;  // after the contacts and 50 Hz
constexpr int kSampleCount = 816;

std::vector<std::string> lines_of(std::string_view file) {
    std::string const text = test::contents(test::source_path(file));
    std::vector<std::string> lines;
    for (std::string_view const line : tokens(text, "\r\n")) lines.emplace_back(line);
    return lines;
}

std::string joined(std::vector<std::string> const& lines) {
    std::string text;
    for (auto const& line : lines) text += line + "\n";
    return text;
}

/// The first `count` fields of a line.
std::string first_fields(std::string_view line, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < count && end != std::string_view::npos; ++i) end = line.find(',', end + (i > 0));
    return std::string{line.substr(0, end)};
}

struct Shape {
    char const* name;
    std::vector<std::string> cfg;
    std::vector<std::string> dat;
    bool of_1991 = false;
    /// The rate from jittered stamps is off by some millionths, which moves the distance by less than its last digit.
    double distance_within = 0.0;
};

/// A relay of 1991, with no recorder id to key it by, and three unused channels, declared up to 999900, that hold the
/// missing-value mark 999999 on every line.
Shape relay_of_1991(std::vector<std::string> const& cfg, std::vector<std::string> const& dat) {
    std::vector<std::string> lines{"REC_A,R", "12,10A,2D"};
    for (std::size_t k = 0; k < kAnalogCount; ++k) lines.push_back(first_fields(cfg[kFirstChannelLine + k], 10));
    for (int k = 8; k <= 10; ++k) lines.push_back(str_printf("%d,SPARE%d,,,V,1,0,0,-999900,999900", k, k));
    lines.insert(lines.end(), {"1,L1 TRIP,0", "2,L1 CB OPEN,0", "50", "1", str_printf("2000,%d", kSampleCount),
                               "06/09/26,20:05:15.007303", "06/09/26,20:05:15.166410", "ASCII"});
    std::vector<std::string> samples;
    for (auto const& line : dat) {
        std::string const analog = first_fields(line, 2 + kAnalogCount);
        samples.push_back(analog + ",999999,999999,999999" + line.substr(analog.size()));
    }
    return {"1991 relay", lines, samples, true};
}

/// The one rate line replaced by lines of the same rate.
Shape with_rate_lines(char const* name, std::vector<std::string> cfg, std::vector<std::string> const& dat,
                      std::vector<int> const& last_samples) {
    std::vector<std::string> lines{std::to_string(last_samples.size())};
    for (int const last : last_samples) lines.push_back(str_printf("2000,%d", last));
    cfg.erase(cfg.begin() + kRateCountLine, cfg.begin() + kRateCountLine + 2);
    cfg.insert(cfg.begin() + kRateCountLine, lines.begin(), lines.end());
    return {name, cfg, dat};
}

/// A record that states no rate, so that each sample's time stamp gives its time, with the stamps in steps of
/// `clock_us` as a clock of that resolution gives them, each off by up to `jitter` ticks either way.
Shape without_rate(char const* name, std::vector<std::string> cfg, std::vector<std::string> dat, int clock_us,
                   int sample_us = 500, int jitter = 0) {
    cfg[kRateCountLine] = "0";
    cfg[kRateCountLine + 1] = str_printf("0,%d", kSampleCount);
    cfg.back() = std::to_string(clock_us);  // the time multiplier
    for (std::size_t i = 0; i < dat.size(); ++i) {
        std::string const number = first_fields(dat[i], 1);
        std::string const stamp = first_fields(dat[i], 2);
        long long const off = jitter + static_cast<long long>(i * 7919 % 101) % (2 * jitter + 1) - jitter;
        dat[i] = number + ',' + std::to_string(static_cast<long long>(i) * sample_us / clock_us + jitter + off) +
                 dat[i].substr(stamp.size());
    }
    return {name, cfg, dat};
}

/// A record that states no rate, of a recorder that follows the network's frequency with its sampling: 40 samples a
/// cycle of a frequency that drifts from 49.5 to 50.5 Hz along the record, stamped by a clock of 1 us with up to
/// `jitter` ticks either way. Its samples are those taken at a fixed rate, so the two differ only in their stamps.
Shape following_the_frequency(char const* name, std::vector<std::string> cfg, std::vector<std::string> dat,
                              int jitter = 0) {
    constexpr double kSamplesPerCycle = 40.0;
    cfg[kRateCountLine] = "0";
    cfg[kRateCountLine + 1] = str_printf("0,%d", kSampleCount);
    cfg.back() = "1";  // the time multiplier
    double time_us = 0.0;
    for (std::size_t i = 0; i < dat.size(); ++i) {
        std::string const number = first_fields(dat[i], 1);
        std::string const stamp = first_fields(dat[i], 2);
        long long const off = static_cast<long long>(i * 7919 % 101) % (2 * jitter + 1) - jitter;
        dat[i] = number + ',' + std::to_string(std::llround(time_us) + jitter + off) + dat[i].substr(stamp.size());
        double const frequency = 49.5 + static_cast<double>(i) / (kSampleCount - 1);
        time_us += 1e6 / (kSamplesPerCycle * frequency);
    }
    return {name, cfg, dat};
}

Shape jittered(Shape shape) {
    constexpr double kHalfOfLastDigit = 0.0005;  // km
    shape.distance_within = kHalfOfLastDigit;
    return shape;
}

/// The samples were taken at a fixed rate, which the mean of stamps that drift from 49.5 to 50.5 Hz misses by 67 parts
/// in a million, as 1/f averages to ln(50.5 / 49.5) / 50; that moves the distance by a metre or two.
Shape drifting(Shape shape) {
    constexpr double kTwoMetres = 0.002;  // km
    shape.distance_within = kTwoMetres;
    return shape;
}

/// The demo's description with the recorder of station A keyed by its station's name, as the 1991 layout has no
/// recorder id, and its contacts numbered after the three unused channels.
std::string description_of_1991(test::TempDirectory const& directory) {
    return test::changed_demo_description(
        directory, {{"devices.txt", "COMTRADE_REC_DEV_ID\tREC_A", "COMTRADE_STATION_NAME\tREC_A"},
                    {"transients_binary_channels.txt", "REC_A\tCOMTRADE_B_CH_NBR\t8", "REC_A\tCOMTRADE_B_CH_NBR\t11"},
                    {"transients_binary_channels.txt", "REC_A\tCOMTRADE_B_CH_NBR\t9", "REC_A\tCOMTRADE_B_CH_NBR\t12"}});
}

TEST(RecordShapes, OfOtherRecordersGiveTheDiagnosisOfTheRecordAsItIs) {
    auto const cfg = lines_of("examples/demo/e01_A.cfg");
    auto const dat = lines_of("examples/demo/e01_A.dat");
    ASSERT_EQ(cfg[kRateCountLine], "1");
    ASSERT_EQ(dat.size(), kSampleCount);

    Host host;
    host.install_report_styles();
    host.describe(test::demo_description());
    test::Diagnosis const expected = host.diagnose({test::source_path("examples/demo/e01_A.cfg")});
    ASSERT_TRUE(expected.valid);
    ASSERT_NE(expected.distance, -1);

    Shape const shapes[] = {
        relay_of_1991(cfg, dat),
        with_rate_lines("eight segments of one rate", cfg, dat, {102, 204, 306, 408, 510, 612, 714, 816}),
        with_rate_lines("lines that repeat their end", cfg, dat, {204, 408, 612, 816, 816, 816, 816, 816, 816, 816}),
        without_rate("no rate, stamps of a clock of 1 us", cfg, dat, 1),
        without_rate("no rate, stamps of a clock of 4 us", cfg, dat, 4),
        jittered(without_rate("no rate, stamps of a clock of 1 us with 3 ticks of jitter", cfg, dat, 1, 500, 3)),
        jittered(without_rate("no rate, stamps of a clock of 3 us with 2 ticks of jitter", cfg, dat, 3, 500, 2)),
        drifting(following_the_frequency("no rate, stamps that follow 49.5 to 50.5 Hz", cfg, dat)),
        drifting(
            following_the_frequency("no rate, stamps that follow the frequency with 3 ticks of jitter", cfg, dat, 3)),
    };
    for (Shape const& shape : shapes) {
        SCOPED_TRACE(shape.name);
        test::TempDirectory const directory;
        directory.write("A.dat", joined(shape.dat));
        host.describe(shape.of_1991 ? description_of_1991(directory) : test::demo_description());
        test::Diagnosis const diagnosis = host.diagnose({directory.write("A.cfg", joined(shape.cfg))});
        EXPECT_EQ(host.messages.lines(QX_SEVERITY_WARNING), "");
        EXPECT_EQ(diagnosis.conclusion, expected.conclusion);
        EXPECT_EQ(diagnosis.phases, expected.phases);
        EXPECT_NEAR(diagnosis.distance, expected.distance, shape.distance_within);
    }
}

TEST(RecordShapes, WithoutARateAndWithoutEvenStampsAreRefusedInWords) {
    auto const cfg = lines_of("examples/demo/e01_A.cfg");
    auto const dat = lines_of("examples/demo/e01_A.dat");
    Shape uneven = without_rate("", cfg, dat, 1);
    uneven.dat[400].replace(uneven.dat[400].find(",200000,"), 8, ",200400,");
    // A sample lost and the others numbered again: only the stamps show it. One whose number is skipped is placed by
    // it.
    Shape missing = following_the_frequency("", cfg, dat, 3);
    missing.dat.erase(missing.dat.begin() + 400);
    for (std::size_t i = 400; i < missing.dat.size(); ++i) {
        std::string const number = first_fields(missing.dat[i], 1);
        missing.dat[i] = std::to_string(i + 1) + missing.dat[i].substr(number.size());
    }
    missing.cfg[kRateCountLine + 1] = str_printf("0,%d", kSampleCount - 1);
    Shape doubled = following_the_frequency("", cfg, dat, 3);
    for (std::size_t i = 400; i < doubled.dat.size(); ++i) {
        std::string const number = first_fields(doubled.dat[i], 1);
        std::string const stamp = first_fields(doubled.dat[i], 2);
        doubled.dat[i] = number + ',' + std::to_string(std::stoll(stamp.substr(number.size() + 1)) + 500) +
                         doubled.dat[i].substr(stamp.size());
    }
    struct {
        Shape shape;
        char const* said;
    } const cases[] = {
        {uneven, "states no sampling rate, and its time stamps do not lie evenly apart"},
        {missing, "the time stamps of samples 400 and 401 lie"},
        {doubled, "the time stamps of samples 400 and 401 lie"},
        {without_rate("", cfg, dat, 1, 40000), "25 Hz from the time stamps of a record that states no rate, dt=0.04"},
    };
    Host host;
    host.describe(test::demo_description());
    for (auto const& [shape, said] : cases) {
        SCOPED_TRACE(said);
        test::TempDirectory const directory;
        directory.write("A.dat", joined(shape.dat));
        test::Diagnosis const diagnosis = host.diagnose({directory.write("A.cfg", joined(shape.cfg))});
        EXPECT_FALSE(diagnosis.valid);
        EXPECT_THAT(host.messages.lines(QX_SEVERITY_WARNING), ::testing::HasSubstr(said));
        EXPECT_THAT(host.messages.lines(QX_SEVERITY_WARNING), ::testing::Not(::testing::HasSubstr("dt=inf")));
    }
}

TEST(RecordShapes, SayEachFaultOfTheirConfigurationOnceAndForAllTheirChannels) {
    auto cfg = lines_of("examples/demo/e01_A.cfg");
    cfg[0] = "Station A,,1999";
    cfg[kFirstChannelLine + kAnalogCount] = "1,L1 TRIP,,,2";
    cfg[kFirstChannelLine + kAnalogCount + 1] = "2,L1 CB OPEN,,,x";
    test::TempDirectory const directory;
    directory.write("A.dat", joined(lines_of("examples/demo/e01_A.dat")));

    Host host;
    host.describe(test::demo_description());
    host.diagnose({directory.write("A.cfg", joined(cfg))});
    EXPECT_EQ(host.messages.count(kCfgNoRecorderId), 1) << "read at the prescan and again for the samples";
    EXPECT_EQ(host.messages.count(kCfgBadNormalState), 1);
    EXPECT_THAT(host.messages.detail_of(kCfgBadNormalState),
                ::testing::EndsWith("A.cfg: #1 (2, line 10), #2 (x, line 11)"));
}

/// The record with analog channels left out, as a recorder set to record fewer gives it: those behind move up.
Shape without_analog(std::vector<std::string> cfg, std::vector<std::string> dat, std::vector<std::size_t> left_out) {
    auto const kept = [&](std::size_t k) { return std::ranges::find(left_out, k) == left_out.end(); };
    std::vector<std::string> lines{
        cfg[0], str_printf("%zu,%zuA,2D", kAnalogCount + 2 - left_out.size(), kAnalogCount - left_out.size())};
    for (std::size_t k = 0; k < kAnalogCount; ++k) {
        std::string const& line = cfg[kFirstChannelLine + k];
        if (kept(k)) lines.push_back(std::to_string(lines.size() - 1) + line.substr(line.find(',')));
    }
    lines.insert(lines.end(), cfg.begin() + kFirstChannelLine + kAnalogCount, cfg.end());
    for (auto& line : dat) {
        auto const fields = tokens(line, ",");
        std::string shortened;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i >= 2 && i < 2 + kAnalogCount && !kept(i - 2)) continue;
            shortened += shortened.empty() ? "" : ",";
            shortened += fields[i];
        }
        line = shortened;
    }
    return {"", lines, dat};
}

TEST(RecordShapes, WithChannelsLeftOutAreSaidToHaveMovedOnce) {
    auto const cfg = lines_of("examples/demo/e01_A.cfg");
    auto const dat = lines_of("examples/demo/e01_A.dat");
    ASSERT_EQ(cfg[kFirstChannelLine + 3].substr(0, 8), "4,L1 I1,");
    struct {
        std::vector<std::size_t> left_out;
        char const* said;
    } const cases[] = {
        {{3},
         "channel 4 is \"L1 I2\", which the description gives channel 5, and is taken as \"L1 I1\"; 4 channels "
         "in all have moved"},
        {{0, 1},
         "channel 1 is \"L1 U3\", which the description gives channel 3, and is taken as \"L1 U1\"; 5 "
         "channels in all have moved"},
    };
    Host host;
    host.describe(test::demo_description());
    for (auto const& [left_out, said] : cases) {
        SCOPED_TRACE(said);
        test::TempDirectory const directory;
        Shape const shape = without_analog(cfg, dat, left_out);
        std::string const record = directory.write("A.dat", joined(shape.dat));
        directory.write("A.cfg", joined(shape.cfg));
        host.diagnose({record});
        EXPECT_EQ(host.messages.count(kRecordChannelsMoved), 1);
        EXPECT_EQ(host.messages.detail_of(kRecordChannelsMoved), record + ": " + said);
    }
}

TEST(RecordShapes, AreToldFromTheDescriptionWhereItGivesTheirRecorderChannelsThatTheyLack) {
    Host host;
    host.describe(test::changed_demo_description(
        host.home, {{"transients_binary_channels.txt", "REC_A\tCOMTRADE_B_CH_NBR\t9\tL1 CB OPEN",
                     "REC_A\tCOMTRADE_B_CH_NBR\t19\tL1 CB OPEN"}}));
    std::string const record = test::demo_records()[0];
    host.diagnose({record});
    EXPECT_EQ(host.messages.count(kDescribedChannelNotRecorded), 1);
    EXPECT_EQ(
        host.messages.detail_of(kDescribedChannelNotRecorded),
        record + ": 1 binary channels that the description gives recorder REC_A are not in it: \"L1 CB OPEN\" (19)");
}

}  // namespace
}  // namespace qxeva
