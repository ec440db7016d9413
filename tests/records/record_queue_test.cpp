#include "records/record_queue.hpp"

#include <cmath>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/bytes.hpp"
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "records/delimited_text.hpp"
#include "records/status_codes.hpp"
#include "records/viewer_model.hpp"
#include "support/comtrade_record.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using enum QueuedFileKind;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class Queue : public ::testing::Test {
protected:
    QueuedFile const& queue_comtrade(int revision_year, std::string_view uid = {}) {
        directory.write(
            "x.cfg",
            test::ComtradeRecord{.revision_year = revision_year, .analog = {{1, 2}, {3, 4}}, .digital = {{0, 0}}}
                .cfg());
        queue.clear();
        EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat"), uid), kOk);
        return queue.back();
    }

    /// A model file with one state, one analog and one binary signal.
    std::string model_file() {
        PeltaModelHeader header;
        header.device_key_type = PsdDeviceKeyType::kDeviceName;
        header.device_key_id = "R1";
        header.device_name = std::string(80, 'n');
        header.group_number = 7;
        header.state_count = header.analog_count = header.binary_count = 1;
        header.times.start_valid = true;
        header.times.start.tm_year = 108;
        header.times.start_us = 123456;
        header.times.trigger_time = 0.25;

        platform::File file;
        EXPECT_EQ(PeltaModelCreate(file, directory.path("made.pvl"), header), kOk);
        EXPECT_EQ(PeltaModelWriteAnalogSignal(file, header, {{PsdChannelKeyType::kChannelName, "U1", "U1,N"}}), kOk);
        EXPECT_EQ(PeltaModelWriteState(file, header, {.t1 = 1, .t2 = 1}), kPvlEmptyState);
        EXPECT_EQ(PeltaModelWriteState(file, header, {.t2 = 0.5}), kOk);
        EXPECT_EQ(PeltaModelWriteState(file, header, {.t2 = 0.7}), kPvlNotWritten) << "the table is full";
        EXPECT_EQ(PeltaModelWriteBinarySignal(file, header, {{PsdChannelKeyType::kOther, "T", "Trip"}}), kOk);
        EXPECT_EQ(PeltaModelClose(file), kOk);
        return test::contents(directory.path("made.pvl"));
    }

    Status queue_model(std::string const& bytes) {
        queue.clear();
        return dfq_queue_dat(queue, DFQ_PVL, directory.write("x.pvl", bytes));
    }

    test::MessageLog log;
    test::TempDirectory directory;
    RecordQueue queue;
};

TEST_F(Queue, ARecordWithoutARateTakesItFromTimeStampsThatLieEvenlyApart) {
    struct {
        char const* multiplier;  ///< none for the 1991 layout, which counts microseconds
        char const* stamps;
        double rate;  ///< Hz; 0 where the record is refused
    } const cases[] = {
        {"1", "0 1250 2500 3750", 800},
        {nullptr, "0 1250 2500 3750", 800},
        {"2.5", "0 500 1000 1500", 800},
        {"1", "0 333 666 1000 1333 1666 2000", 3000},  // a clock of 1 us, as the stamps are truncated
        {"1", "7 9 11 13", 500000},
        {"1", "7 12 11 13 15 17", 0},  // a stamp that goes back by less than a stamp may lie off the line
        {"1", "0 1250 2500 5000", 0},
        {"1", "0 1250 2502 3750", 800},  // two ticks of jitter
        {"1", "0 1250 1250 2500", 0},
        {"1", "7 9 9 11 13", 0},  // a step of zero, though within the ticks that a step may differ by
        {"1", "7 9 8 11 13", 0},
        {"1", "0 1250 2524 3750", 800},  // a step within 8 ticks and 3 % of those around it
        {"1", "0 1250 2529 3750", 800},
        {"1", "0 1250 2541 3750", 0},            // steps 61 ticks off those around them, where 45 are allowed
        {"1", "0 1238 2512 3750 5000", 800},     // two neighbours lean 24 ticks apart
        {"1", "0 1251 2500 2499 5000", 0},       // a stamp that goes back
        {"1", "0 1250 2500 3125 4375 5625", 0},  // a halved step
        {"1", "0 1250 2500 3750 5000 6271 7542 8813 10084", 1e6 * 8 / 10084},  // a rate that moves by 1.7 %
        {"1", "0 1250 x 3750", 800},                                           // the others give the rate
        {"1", "0 1250 _ 3750", 800},                                           // an empty stamp
        {"1", "0 1250 x 5000", 0},                                             // a sample missing between the stamps
        {"1", "2147482398 2147483648 2147484898 4294967295", 0},
        {"1", "2147482398 2147483648 2147484898 2147486148", 800},
        {"1", "4294966045 4294967295 4294968545 4294969795", 800},
        {"0.001", "2100000000 2100500000 2101000000 2101500000", 2000},
        {"1", "x 1250 2500 y", 800},
        {"1", "x 1250 y", 0},
        {"1", "-1e30 0 1e30 1250", 0},  // stamps beyond 64 bits
        {"1", "3750 2500 1250 0", 0},
        {"1", "5 5 5 5", 0},
        {"0", "0 1250 2500 3750", 0},
        {"1", "0", 0},
        {"1", "", 0},
    };
    for (auto const& [multiplier, stamps, rate] : cases) {
        SCOPED_TRACE(std::string{multiplier != nullptr ? multiplier : "1991"} + ": " + stamps);
        std::vector<std::string_view> const times = tokens(stamps, " ");
        directory.write("x.cfg",
                        str_printf("%s\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n0\n0,%zu\n"
                                   "01/02/2003,04:05:06\n01/02/2003,04:05:06\nASCII\n%s",
                                   multiplier != nullptr ? "S,R1,1999" : "S,R1", std::max<std::size_t>(times.size(), 1),
                                   multiplier != nullptr ? multiplier : ""));
        std::string data;
        for (std::size_t i = 0; i < times.size(); ++i)
            data += str_printf("%zu,%s,7\n", i + 1, times[i] == "_" ? "" : std::string{times[i]}.c_str());
        directory.write("x.dat", data);
        queue.clear();
        Status const status = dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat"));
        if (rate == 0) {
            EXPECT_EQ(status, kNoRateFromTimeStamps);
            EXPECT_TRUE(queue.empty());
            continue;
        }
        ASSERT_EQ(status, kOk);
        RecordTimes const& times_of_record = queue.back().times;
        EXPECT_NEAR(times_of_record.rate_from_time_stamps, rate, rate * 1e-7);  // a multiplier has 24 bits
        EXPECT_EQ(times_of_record.sample_interval, 1 / times_of_record.rate_from_time_stamps);
        EXPECT_EQ(times_of_record.last_sample_time, times.size() / times_of_record.rate_from_time_stamps);
    }
    EXPECT_EQ(log.count(kDataFieldNotWhole), 0) << "the conversion names odd fields";

    // A rate count of 1 with the rate 0: the stamps carry the time all the same.
    directory.write("x.cfg",
                    "S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n1\n0,4\n"
                    "01/02/2003,04:05:06\n01/02/2003,04:05:06\nASCII\n1\n");
    directory.write("x.dat", "1,0,7\n2,1250,7\n3,2500,7\n4,3750,7\n");
    queue.clear();
    ASSERT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.cfg")), kOk);
    EXPECT_DOUBLE_EQ(queue.back().times.rate_from_time_stamps, 800);

    queue.clear();
    platform::remove_file(directory.path("x.dat"));
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.cfg")), kDatNotOpened);
}

constexpr int kJitteredSamples = 400;

/// Stamps of a recorder whose clock has `tick` units of the stamps, `step` ticks apart but for a jitter that spans
/// `jitter` ticks, from `first` on.
std::vector<std::int64_t> jittering_stamps(std::int64_t first, std::int64_t step, std::int64_t tick, int jitter) {
    std::vector<std::int64_t> stamps{first};
    for (int i = 1; i < kJitteredSamples; ++i)
        stamps.push_back(stamps.back() + tick * (step + (i * 7919 % 101) % (jitter + 1)));
    return stamps;
}

/// Stamps of samples taken every `period` units of the stamps, each truncated to a clock of `tick` units and then
/// off by up to `jitter` ticks either way, the most of it on some, from `first` on.
std::vector<std::int64_t> stamps_with_jitter(std::int64_t first, double period, std::int64_t tick, int jitter) {
    std::vector<std::int64_t> stamps;
    for (int i = 0; i < kJitteredSamples; ++i) {
        auto const ticks = static_cast<std::int64_t>(std::floor(i * period / static_cast<double>(tick)));
        stamps.push_back(first + tick * (ticks + jitter + (i * 7919 % 101) % (2 * jitter + 1) - jitter));
    }
    return stamps;
}

/// A record that states no rate and these stamps in its data file, with the sample numbers `numbers`, or 1, 2, 3 ...
/// where they are not given; as many samples are announced as the last number says.
Status queue_stamped(test::TempDirectory const& directory, RecordQueue& queue, char const* multiplier,
                     std::vector<std::int64_t> const& stamps, bool binary, std::string& refusal,
                     std::vector<std::uint32_t> const& numbers = {}) {
    auto const number = [&](std::size_t i) { return numbers.empty() ? static_cast<std::uint32_t>(i + 1) : numbers[i]; };
    directory.write(
        "x.cfg", str_printf("S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n0\n0,%u\n"
                            "01/02/2003,04:05:06\n01/02/2003,04:05:06\n%s\n%s\n",
                            stamps.empty() ? 0U : number(stamps.size() - 1), binary ? "BINARY" : "ASCII", multiplier));
    std::string data;
    platform::ByteWriter bytes;
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        data += str_printf("%u,%lld,7\n", number(i), static_cast<long long>(stamps[i]));
        bytes.write(number(i));
        bytes.write(static_cast<std::uint32_t>(stamps[i]));
        bytes.write(std::int16_t{7});
    }
    directory.write("x.dat", binary ? bytes.bytes() : data);
    queue.clear();
    refusal.clear();
    return dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat"), {}, &refusal);
}

TEST_F(Queue, ARateComesFromStampsAsJitteringClocksOfRecordersGiveThem) {
    struct {
        char const* multiplier;
        std::int64_t first, step, tick;
        int jitter;
        bool read;
    } const cases[] = {
        {"1", 0, 1248, 1, 3, true},  // a relay's clock of 1 us at 800 Hz: steps of 1248 to 1251 us
        {"1", 0, 1248, 1, 1, true},
        {"1", 77, 416, 3, 1, true},  // a clock of 3 us at 800 Hz
        {"1", 77, 416, 3, 3, true},
        {"1", 0, 83, 3, 3, true},  // a clock of 3 us at 4 kHz: 9 us of jitter is 4 % of a step
        {"1", 0, 83, 3, 12, false},
        {"0.001", 2100000000, 500000, 1, 3, true},  // ns from 2.1 s on
        {"0.001", 2100000000, 1250000, 1, 2, true},
        {"1", 0, 1248, 1, 40, false},
    };
    for (bool const binary : {false, true}) {
        for (auto const& [multiplier, first, step, tick, jitter, read] : cases) {
            SCOPED_TRACE(str_printf("%s %lld %lld %lld %d %d", multiplier, static_cast<long long>(first),
                                    static_cast<long long>(step), static_cast<long long>(tick), jitter, binary));
            auto const stamps = jittering_stamps(first, step, tick, jitter);
            std::string refusal;
            Status const status = queue_stamped(directory, queue, multiplier, stamps, binary, refusal);
            if (!read) {
                EXPECT_EQ(status, kNoRateFromTimeStamps);
                EXPECT_THAT(refusal, AnyOf(HasSubstr("where the steps around them are"),
                                           HasSubstr("off the line through the stamps of the samples around it")));
                continue;
            }
            ASSERT_EQ(status, kOk) << refusal;
            // The multiplier is kept in single precision.
            double const mean_us = static_cast<double>(stamps.back() - stamps.front()) * std::stof(multiplier) /
                                   static_cast<double>(stamps.size() - 1);
            EXPECT_NEAR(queue.back().times.rate_from_time_stamps, 1e6 / mean_us, 1e-9 * 1e6 / mean_us);
        }
    }
}

TEST_F(Queue, ARateComesFromStampsThatEachJitterAroundTheTimeOfTheirSample) {
    struct {
        char const* multiplier;
        std::int64_t first;
        double period;  ///< in units of the stamps
        std::int64_t tick;
        int jitter;  ///< ticks either way
        bool read;
    } const cases[] = {
        {"1", 0, 250, 1, 1, true},  // 4 kHz on a clock of 1 us
        {"1", 0, 250, 1, 2, true},
        {"1", 0, 250, 1, 3, true},
        {"1", 0, 250, 1, 5, true},
        {"1", 0, 250, 1, 8, false},
        {"1", 30, 250, 3, 1, true},  // on a clock of 3 us
        {"1", 30, 250, 3, 2, true},
        {"1", 30, 250, 3, 3, true},
        {"1", 30, 1250, 1, 3, true},  // 800 Hz
        {"1", 30, 1250, 1, 14, false},
        {"0.001", 2100000000, 250000, 1, 1, true},  // ns
        {"0.001", 2100000000, 250000, 1, 2, true},
        {"0.001", 2100000000, 250000, 1, 3, true},
        {"0.001", 2100000000, 250000, 1000, 3, true},  // ns of a clock of 1 us
    };
    for (bool const binary : {false, true}) {
        for (auto const& [multiplier, first, period, tick, jitter, read] : cases) {
            SCOPED_TRACE(str_printf("%s %lld %g %lld %d %d", multiplier, static_cast<long long>(first), period,
                                    static_cast<long long>(tick), jitter, binary));
            std::string refusal;
            Status const status = queue_stamped(directory, queue, multiplier,
                                                stamps_with_jitter(first, period, tick, jitter), binary, refusal);
            if (!read) {
                EXPECT_EQ(status, kNoRateFromTimeStamps);
                EXPECT_THAT(refusal, AnyOf(HasSubstr("where the steps around them are"),
                                           HasSubstr("off the line through the stamps of the samples around it")));
                continue;
            }
            ASSERT_EQ(status, kOk) << refusal;
            // The first and the last stamp may each be off by the jitter and the tick that the clock truncates to.
            double const rate = 1e6 / (period * std::stof(multiplier));  // kept in single precision
            double const off = static_cast<double>((2 * jitter + 1) * tick) / (period * (kJitteredSamples - 1));
            EXPECT_NEAR(queue.back().times.rate_from_time_stamps, rate, rate * off);
        }
    }
}

/// Stamps of a recorder that follows the network's frequency with its sampling, 16 samples a cycle of a frequency that
/// drifts from 49.5 to 50.5 Hz along the record, on a clock of 1 us, each off by up to `jitter` ticks either way.
std::vector<std::int64_t> tracking_stamps(int jitter) {
    std::vector<std::int64_t> stamps;
    double time_us = 0.0;
    for (int i = 0; i < kJitteredSamples; ++i) {
        double const frequency = 49.5 + static_cast<double>(i) / (kJitteredSamples - 1);
        stamps.push_back(100 + std::llround(time_us) + (i * 7919 % 101) % (2 * jitter + 1) - jitter);
        time_us += 1e6 / (16 * frequency);
    }
    return stamps;
}

TEST_F(Queue, ARateComesFromTheStampsOfARecorderThatFollowsTheFrequency) {
    for (bool const binary : {false, true}) {
        for (int const jitter : {0, 3}) {
            SCOPED_TRACE(str_printf("%d %d", jitter, binary));
            auto const stamps = tracking_stamps(jitter);
            std::string refusal;
            ASSERT_EQ(queue_stamped(directory, queue, "1", stamps, binary, refusal), kOk) << refusal;
            double const mean_us = static_cast<double>(stamps.back() - stamps.front()) / (kJitteredSamples - 1);
            EXPECT_NEAR(queue.back().times.rate_from_time_stamps, 1e6 / mean_us, 1e-9 * 1e6 / mean_us);

            // A sample missing, a step doubled or halved, and a stamp that does not go forward are refused where
            // they are.
            auto missing = stamps;
            missing.erase(missing.begin() + 300);
            auto doubled = stamps;
            for (std::size_t k = 300; k < doubled.size(); ++k) doubled[k] += 1250;
            auto halved = stamps;
            halved[300] = (halved[299] + halved[300]) / 2;
            auto still = stamps;
            still[300] = still[299];
            for (auto const* changed : {&missing, &doubled, &halved, &still}) {
                EXPECT_EQ(queue_stamped(directory, queue, "1", *changed, binary, refusal), kNoRateFromTimeStamps);
                EXPECT_THAT(refusal,
                            AnyOf(HasSubstr("the time stamps of samples 300 and 301 lie"),
                                  HasSubstr("the time stamps of samples 301 and 302 lie"),
                                  HasSubstr("the time stamp of sample 301 is the same as that of sample 300")));
            }
        }
    }
}

/// Stamps of a clock that counts in ticks of `tick_us`, coarser than the step of a recorder that follows the
/// frequency, 16 samples a cycle of a frequency that drifts from 49.5 to 50.5 Hz: several samples share a tick.
std::vector<std::int64_t> coarse_stamps(double tick_us, std::size_t count) {
    std::vector<std::int64_t> stamps;
    double time_us = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        double const frequency = 49.5 + static_cast<double>(i) / static_cast<double>(count - 1);
        stamps.push_back(std::llround(std::round(time_us / tick_us) * tick_us));
        time_us += 1e6 / (16 * frequency);
    }
    return stamps;
}

TEST_F(Queue, StampsThatShareTheTicksOfACoarseClockAreReadByTheLineTheyFollowAndShowAMissingSample) {
    for (bool const binary : {false, true}) {
        for (double const tick : {2000.0, 3000.0, 5000.0}) {  // steps of about 1250 us
            SCOPED_TRACE(str_printf("%g us, %d", tick, binary));
            auto const stamps = coarse_stamps(tick, 1000);
            std::string refusal;
            ASSERT_EQ(queue_stamped(directory, queue, "1", stamps, binary, refusal), kOk) << refusal;
            // The line through the stamps, not their ends, gives the rate: 800 Hz at the middle of the drift.
            EXPECT_NEAR(queue.back().times.rate_from_time_stamps, 800, 800 * 0.002);

            // A sample lost and the rest numbered again: the stamps after it lie a step later than their line.
            auto missing = stamps;
            missing.erase(missing.begin() + 600);
            EXPECT_EQ(queue_stamped(directory, queue, "1", missing, binary, refusal), kNoRateFromTimeStamps);
            EXPECT_THAT(refusal, HasSubstr("a sample is missing there"));
            EXPECT_THAT(refusal, AnyOf(HasSubstr("from about sample 600 on"), HasSubstr("from about sample 601 on"),
                                       HasSubstr("from about sample 602 on")));
            // A stamp that goes back is refused, and says where, without an allowance that covers it.
            auto back = stamps;
            back[500] = back[499] - static_cast<std::int64_t>(tick);
            EXPECT_EQ(queue_stamped(directory, queue, "1", back, binary, refusal), kNoRateFromTimeStamps);
            EXPECT_THAT(refusal, HasSubstr(str_printf("the time stamp of sample 501 lies %g us before that of sample "
                                                      "500",
                                                      tick)));
            EXPECT_THAT(refusal, Not(HasSubstr("may differ")));
        }
    }
    // A clock so coarse that a missing sample would show nowhere is no clock to time the samples by.
    std::string refusal;
    EXPECT_EQ(queue_stamped(directory, queue, "1", coarse_stamps(20000.0, 1000), false, refusal),
              kNoRateFromTimeStamps);
    EXPECT_THAT(refusal, HasSubstr("ticks of 20000 us, 16 samples to a tick, too coarse for a missing sample to show"));
    // Stamps of a fine clock that repeat are refused as before: nothing shows that they share a tick.
    auto still = coarse_stamps(1.0, 1000);
    still[300] = still[299];
    EXPECT_EQ(queue_stamped(directory, queue, "1", still, false, refusal), kNoRateFromTimeStamps);
    EXPECT_THAT(refusal, HasSubstr("the time stamp of sample 301 is the same as that of sample 300"));
}

TEST_F(Queue, StampsArePlacedByTheSampleNumbersAndOnlyEnoughOfThemAreTakenToShareACoarseClocksTicks) {
    // A sample that the file lacks, by its number, leaves a step of two samples between its neighbours' stamps.
    std::vector<std::int64_t> stamps;
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t i = 0; i < 100; ++i) {
        if (i == 50) continue;
        stamps.push_back(std::int64_t{i} * 1250);
        numbers.push_back(i + 1);
    }
    for (bool const binary : {false, true}) {
        SCOPED_TRACE(binary);
        std::string refusal;
        ASSERT_EQ(queue_stamped(directory, queue, "1", stamps, binary, refusal, numbers), kOk) << refusal;
        EXPECT_NEAR(queue.back().times.rate_from_time_stamps, 800, 1e-6);
    }

    // Stamps of a clock that ticks every 2000 us, at steps of about 1250 us. 32 of them are enough for a line on each
    // side of a place, so they are taken to share ticks, if too few to show a missing sample; 31 are not, and a step
    // of zero among them is a stamp that stands still.
    struct {
        std::size_t count;
        char const* said;
    } const cases[] = {
        {32,
         "ticks of 2000 us, 1.6 samples to a tick, too coarse for a missing sample to show among them at 31 of "
         "the 31 places"},
        {31, "is the same as that of sample"},
    };
    for (auto const& [count, said] : cases) {
        SCOPED_TRACE(count);
        std::string refusal;
        EXPECT_EQ(queue_stamped(directory, queue, "1", coarse_stamps(2000.0, count), false, refusal),
                  kNoRateFromTimeStamps);
        EXPECT_THAT(refusal, HasSubstr(said));
    }
}

TEST_F(Queue, AFileCutInsideTheTimeStampOfItsLastLineGivesTheRateOfTheLinesBefore) {
    // A transfer that stopped: of 120 samples announced, the file ends inside the line of sample 100, whose stamp is
    // 123750. The conversion leaves that line out, and so does the rate.
    for (char const* last : {"100,1237", "100,12375", "100,123750,", "100,123750"}) {
        SCOPED_TRACE(last);
        std::string data;
        for (int i = 0; i < 99; ++i) data += str_printf("%d,%d,7\n", i + 1, i * 1250);
        directory.write("x.cfg",
                        "S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n0\n0,120\n"
                        "01/02/2003,04:05:06\n01/02/2003,04:05:06\nASCII\n1\n");
        directory.write("x.dat", data + last);
        queue.clear();
        std::string refusal;
        ASSERT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat"), {}, &refusal), kOk) << refusal;
        EXPECT_NEAR(queue.back().times.rate_from_time_stamps, 800, 1e-6);
    }
}

TEST_F(Queue, RateLinesOfARecorderThatFollowsTheFrequencyAreReadByTheStampsWhereTheyAgree) {
    struct {
        char const* rates;  ///< the rate lines
        Status expected;
        char const* said;
    } const cases[] = {
        {"3\n800,300\n802.4,600\n797.6,900", kOk, ""},
        {"2\n810,450\n812,900", kCfgSeveralRates,
         "line 6: the rate of 810 Hz, where the time stamps of samples 1 to "
         "450 give 800"},
        {"2\n800,450\n1000,900", kCfgSeveralRates, "line 7"},  // a change of rate
    };
    for (auto const& [rates, expected, said] : cases) {
        SCOPED_TRACE(rates);
        std::string data;
        for (int i = 0; i < 900; ++i) data += str_printf("%d,%d,7\n", i + 1, i * 1250);
        directory.write("x.cfg", str_printf("S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n%s\n"
                                            "01/02/2003,04:05:06\n01/02/2003,04:05:06\nASCII\n1\n",
                                            rates));
        directory.write("x.dat", data);
        queue.clear();
        std::string refusal;
        ASSERT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat"), {}, &refusal), expected) << refusal;
        EXPECT_THAT(refusal, HasSubstr(said));
        if (expected == kOk) {
            EXPECT_NEAR(queue.back().times.rate_from_time_stamps, 800, 1e-6);
        }
    }
}

TEST_F(Queue, ADataFileWithoutItsConfigurationNamesTheConfigurationLookedFor) {
    directory.write("lonely.dat", "1,0,7\n");
    std::string refusal;
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("lonely.dat"), {}, &refusal), kQueueCfgNotOpened);
    EXPECT_THAT(refusal, HasSubstr("looked for " + directory.path("lonely.cfg")));
}

TEST_F(Queue, JitteredStampsOfAMissingSampleOrAChangedRateAreRefusedWhereTheyAre) {
    auto with_gap = stamps_with_jitter(0, 250, 1, 3);
    with_gap.erase(with_gap.begin() + 200);
    auto halved = stamps_with_jitter(0, 250, 1, 3);
    for (std::size_t i = 200; i < halved.size(); ++i) halved[i] -= static_cast<std::int64_t>(i - 199) * 125;
    auto doubled = stamps_with_jitter(0, 250, 1, 3);
    for (std::size_t i = 200; i < doubled.size(); ++i) doubled[i] += 250;
    auto wandering = stamps_with_jitter(0, 250, 1, 3);
    for (std::size_t i = 100; i < 110; ++i) wandering[i] += 12;
    auto back = stamps_with_jitter(0, 250, 1, 3);
    back[300] = back[299] - 1;
    struct {
        std::vector<std::int64_t> stamps;
        char const* said;
    } const cases[] = {
        {with_gap, "the time stamps of samples 200 and 201 lie"},
        {halved, "the time stamps of samples 200 and 201 lie"},
        {doubled, "the time stamps of samples 200 and 201 lie"},
        {wandering, "off the line through the stamps of the samples around it"},
        {back, "the time stamp of sample 301 lies 1 us before that of sample 300"},
    };
    for (auto const& [stamps, said] : cases) {
        SCOPED_TRACE(said);
        std::string refusal;
        EXPECT_EQ(queue_stamped(directory, queue, "1", stamps, false, refusal), kNoRateFromTimeStamps);
        EXPECT_THAT(refusal, HasSubstr(said));
        EXPECT_THAT(refusal, HasSubstr("x.dat"));
    }
}

TEST_F(Queue, AChannelLineThatCannotBeReadIsNamedWithItsLine) {
    directory.write("x.cfg",
                    "S,R1,1999\n2,2A,0D\n1,U1,,,V,1,0,0,-100,100,1,1,P\n2,\"L1, U1,,,V,1,0,0,-100,100,1,1,P\n50\n1\n"
                    "1000,4\n01/02/2003,04:05:06\n01/02/2003,04:05:06\nASCII\n1\n");
    std::string refusal;
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat"), {}, &refusal), kCfgBadFactor);
    EXPECT_THAT(refusal, HasSubstr("x.cfg, line 4, channel \"\"L1\""));
}

TEST_F(Queue, AConfigurationThatCannotBeReadIsNamedWithItsLine) {
    struct {
        char const* rate_lines;  ///< from the line frequency on
        Status expected;
        char const* line;
    } const cases[] = {
        {"70\n1\n1000,3", kCfgBadLineFrequency, "x.cfg, line 4"},
        {"50\n2\n1000,3\n2000,6", kCfgSeveralRates, "x.cfg, line 7"},
        {"50\n1\n0.0001,3", kCfgRateTooLow, "x.cfg, line 6"},
        {"50\nx\n1000,3", kCfgBadRateCount, "x.cfg, line 5"},
    };
    directory.write("x.dat", "1,0,7\n2,1,7\n3,2,7\n");
    for (auto const& [rate_lines, expected, line] : cases) {
        SCOPED_TRACE(rate_lines);
        directory.write("x.cfg", str_printf("S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n%s\n"
                                            "01/02/2003,04:05:06\n01/02/2003,04:05:06\nASCII\n1\n",
                                            rate_lines));
        std::string refusal;
        EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.cfg"), {}, &refusal), expected);
        EXPECT_THAT(refusal, HasSubstr(line));
    }
}

TEST_F(Queue, ADataLineTooLongToBeReadIsNamedWithItsLine) {
    directory.write("x.cfg",
                    "S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n0\n0,3\n"
                    "01/02/2003,04:05:06\n01/02/2003,04:05:06\nASCII\n1\n");
    directory.write("x.dat", "1,0,7\n2,1250,7" + std::string(kLongestDataLine, ' ') + "\n3,2500,7\n");
    std::string refusal;
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat"), {}, &refusal), kDataUnreadable);
    EXPECT_THAT(refusal, HasSubstr("x.dat, line 2, of 1048576 characters or more"));
}

TEST_F(Queue, ATimeMultiplierOf0IsNamedWhereTheStampsGiveNoRate) {
    directory.write("x.cfg",
                    "S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n0\n0,3\n"
                    "01/02/2003,04:05:06\n01/02/2003,04:05:06\nASCII\n0\n");
    directory.write("x.dat", "1,0,7\n2,1250,7\n3,2500,7\n");
    std::string refusal;
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat"), {}, &refusal), kNoRateFromTimeStamps);
    EXPECT_THAT(refusal, HasSubstr("the time multiplier is 0 in "));
    EXPECT_THAT(refusal, HasSubstr("x.cfg, line 10"));
}

TEST_F(Queue, AStartTimeThatDoesNotExistIsSaidWithItsLine) {
    directory.write("x.cfg",
                    "S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n1\n1000,3\n"
                    "31/06/2026,04:05:06\n01/02/2003,25:05:06\nASCII\n1\n");
    ASSERT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat")), kOk);
    EXPECT_FALSE(queue.back().times.start_valid);
    EXPECT_FALSE(queue.back().times.trigger_valid);
    auto const details = log.details_of(kCfgBadTimeStamp);
    ASSERT_EQ(details.size(), 2U);
    EXPECT_THAT(details[0], HasSubstr("x.cfg, line 7: the start time \"31/06/2026,04:05:06\""));
    EXPECT_THAT(details[1], HasSubstr("x.cfg, line 8: the trigger time \"01/02/2003,25:05:06\""));
    EXPECT_EQ(log.count(kCfgTwoDigitYear), 0);
}

TEST_F(Queue, ATwoDigitYearInALaterLayoutIsSaidOnceToBeReadMonthFirst) {
    for (char const* start : {"06/09/26,20:05:15.007", "13/06/26,20:05:15.007"}) {
        SCOPED_TRACE(start);
        log.clear();
        directory.write("x.cfg", str_printf("S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n1\n1000,3\n"
                                            "%s\n06/09/26,20:05:15.107\nASCII\n1\n",
                                            start));
        queue.clear();
        ASSERT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat")), kOk);
        EXPECT_THAT(log.details_of(kCfgTwoDigitYear), ElementsAre(HasSubstr("x.cfg, line 7: ")));
        RecordTimes const& times = queue.back().times;
        EXPECT_EQ(times.start_valid, start[1] == '6');
        if (times.start_valid) {
            EXPECT_EQ(std::tie(times.start.tm_mon, times.start.tm_mday), std::tuple(5, 9));
        }
    }
}

TEST_F(Queue, ARefusalForTheStampsNamesTheWorstStepAndTheMean) {
    directory.write("x.cfg",
                    "S,R1,1999\n1,1A,0D\n1,A1,,,V,1,0,0,-100,100,1,1,P\n50\n0\n0,6\n"
                    "01/02/2003,04:05:06\n01/02/2003,04:05:06\nASCII\n1\n");
    directory.write("x.dat", "1,0,7\n2,1250,7\n3,2500,7\n4,3750,7\n5,,7\n6,8750,7\n");
    std::string refusal;
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat"), {}, &refusal), kNoRateFromTimeStamps);
    EXPECT_THAT(refusal, HasSubstr("the time stamps of samples 4 and 6 lie 5000 us apart with 1 missing between, "
                                   "where the steps around them are 1250 us"));
    EXPECT_THAT(refusal, HasSubstr("x.dat"));
}

TEST_F(Queue, AComtradeRecordGetsDefaultKeysAndItsTimeBase) {
    QueuedFile const& record = queue_comtrade(1999);
    EXPECT_EQ(std::tie(record.device_key_type, record.device_key_id),
              std::tuple(PsdDeviceKeyType::kComtradeRecDevId, "R1"));
    EXPECT_THAT(record.analog_descriptions[1], FieldsAre(PsdChannelKeyType::kComtradeAnalogNumber, "2", 1, "A2", kOk));
    EXPECT_THAT(record.binary_descriptions[0], FieldsAre(PsdChannelKeyType::kComtradeBinaryNumber, "3", 2, "D1", kOk));
    EXPECT_DOUBLE_EQ(record.times.last_sample_time, 0.002);
    EXPECT_DOUBLE_EQ(record.times.sample_interval, 0.001);
    EXPECT_TRUE(record.times.trigger_valid);
    EXPECT_NEAR(record.times.trigger_time, 0.01, 1e-9) << "across the turn of the year";
    EXPECT_EQ(record.times.start.tm_wday, 5);

    QueuedFile const& old = queue_comtrade(1991);
    EXPECT_EQ(std::tie(old.device_key_type, old.device_key_id),
              std::tuple(PsdDeviceKeyType::kComtradeStationName, "S"));
    EXPECT_THAT(log.codes(), ElementsAre());
}

TEST_F(Queue, ALineFeedInTheNameOfARecordForgesNoLineOfTheTrace) {
    std::string const name = "x\n[9] \t{|Error|}: \tforged";
    directory.write(name + ".cfg",
                    test::ComtradeRecord{.revision_year = 1999, .analog = {{1, 2}}, .digital = {{0, 0}}}.cfg());
    msg_set_debug_level(4);
    ASSERT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path(name + ".dat")), kOk);
    EXPECT_THAT(log.trace, HasSubstr("x [9]  {|Error|}:  forged.dat contains 2 samples"));
    EXPECT_THAT(log.trace, Not(HasSubstr("\n[9]")));
}

TEST_F(Queue, AnInformationFileCountsOnlyAfterTheRecordProcessor) {
    auto const write_inf = [&](std::string const& program) {
        directory.write("x.inf", "[BXETR]\nVersion=1.0\n[BXETR_History]\nNbSteps=2\nStep2App=" + program +
                                     "\n[BXETR_Record]\nUID=file\nSynchronized=1\n"
                                     "[BXETR_Device]\nKeyType=DEVICE_NAME\nKeyId=K\n"
                                     "[bxetr_a_ch_2]\nKeyType=CHANNEL_NAME\nKeyId=I2\n[BXETR_B_Ch_1]\nKeyId=ignored\n");
    };
    write_inf("Other");
    EXPECT_EQ(queue_comtrade(1999).device_key_id, "R1");

    write_inf("recordprocessor");
    EXPECT_EQ(queue_comtrade(1999, "host").record_uid, "host");
    QueuedFile const& record = queue_comtrade(1999);
    EXPECT_EQ(std::tie(record.record_uid, record.synchronized, record.device_key_id, record.device_name),
              std::tuple("file", 1, "K", "R1"));
    EXPECT_THAT(record.analog_descriptions[1], FieldsAre(PsdChannelKeyType::kChannelName, "I2", 1, "", kOk));
    EXPECT_EQ(record.binary_descriptions[0].key_id, "3");
}

/// A record processor keeps the file locked while it writes it. The record is queued after the bound with the keys of
/// its configuration file, which is said with the file; a reader of the file locks it too, and keeps nobody out.
TEST_F(Queue, AnInformationFileThatAnotherProgramKeepsLockedIsSaidAfterTheBound) {
    std::string const inf =
        directory.write("x.inf",
                        "[BXETR]\nVersion=1.0\n[BXETR_History]\nNbSteps=1\nStep1App=RecordProcessor\n"
                        "[BXETR_Device]\nKeyType=DEVICE_NAME\nKeyId=K\n");
    for (auto const& lock : test::kForeignLocks) {
        SCOPED_TRACE(lock.name);
        log.clear();
        std::string key;
        std::int64_t const waited =
            test::ms_waited_while_locked(inf, lock, [&] { key = queue_comtrade(1999).device_key_id; });
        EXPECT_EQ(key, lock.keeps_readers_out ? "R1" : "K");
        EXPECT_EQ(waited / 1000, lock.keeps_readers_out ? platform::kLongestLockWaitS : 0);
        EXPECT_EQ(log.details_of(kInfKeptLocked),
                  lock.keeps_readers_out
                      ? std::vector<std::string>{inf + ": other processes have kept it locked for 10 s; the record "
                                                       "keeps the keys of its configuration file"}
                      : std::vector<std::string>{});
    }
}

/// The configuration file of the recorder `recorder`, which the prescan names the device.
std::string configuration_of(std::string const& recorder) {
    std::string cfg = test::ComtradeRecord{.analog = {{1, 2}}}.cfg();
    return cfg.replace(cfg.find("R1"), 2, recorder);
}

TEST_F(Queue, TheRecordNamedIsReadAndNoneInAnotherLetterCase) {
    struct {
        char const* asked;
        std::vector<char const*> decoys;
    } const cases[] = {
        {"rec.cfg", {"REC.cfg", "Rec.cfg", "rec.CFG"}},
        {"rec.dat", {"rec.CFG", "REC.cfg"}},
        {"REC.CFG", {"rec.cfg", "Rec.CFG"}},
    };
    for (auto const& [asked, decoys] : cases) {
        test::TempDirectory const folder;
        folder.copy_in(platform::sibling_path(asked, ".CFG"), configuration_of("OWN"));
        for (char const* decoy : decoys) folder.copy_in(decoy, configuration_of("DECOY"));
        queue.clear();
        ASSERT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, folder.path(asked)), kOk) << asked;
        EXPECT_EQ(queue.back().device_name, "OWN") << asked;
    }
}

/// The folder's stamps stay as they were when the test began, as those of a file server whose clock runs seconds
/// behind this one may stay within the second of a change: a listing read once seems to hold for good.
TEST_F(Queue, ARecordCopiedInIsFoundByItsNameWhileTheFolderListingIsStale) {
    constexpr std::int64_t kFolderSecond = 1'700'000'000;
    struct stat first {};
    ASSERT_EQ(::stat(directory.path().c_str(), &first), 0);
    platform::FakeStamps const stamps{[&first](char const* folder, struct stat& status) {
        if (::stat(folder, &status) != 0) return -1;
        status.st_ctim = status.st_mtim = {kFolderSecond, 0};
        status.st_size = first.st_size;
        status.st_nlink = first.st_nlink;
        return 0;
    }};
    platform::FakeClock const clock{kFolderSecond + 5};

    directory.write("r1.cfg", configuration_of("R1"));
    ASSERT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("r1.cfg")), kOk);
    ASSERT_EQ(platform::host_sibling_on_disk(directory.path("r1.cfg"), ".INF"), "") << "which reads the listing";
    directory.copy_in("r2.cfg", configuration_of("R2"));
    directory.copy_in("r2.inf",
                      "[BXETR]\nVersion=1.0\n[BXETR_History]\nNbSteps=1\nStep1App=RecordProcessor\n"
                      "[BXETR_Record]\nUID=copied\n");
    ASSERT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("r2.cfg")), kOk);
    EXPECT_EQ(std::tie(queue.back().device_name, queue.back().record_uid), std::tuple("R2", "copied"));
}

TEST_F(Queue, ARecordFoundOnlyInSeveralOtherLetterCasesIsNotRead) {
    std::string const model = model_file();
    directory.copy_in("rec.PVL", model);
    directory.copy_in("Rec.PVL", model);
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_PVL, directory.path("REC.pvl")), kPvlNotOpened);
    directory.copy_in("REC.pvl", model);
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_PVL, directory.path("REC.pvl")), kOk);

    directory.copy_in("X.cfg", configuration_of("R1"));
    directory.copy_in("X.Cfg", configuration_of("R2"));
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("x.dat")), kQueueCfgNotOpened);
}

TEST_F(Queue, ARefusedFileLeavesNothingBehind) {
    std::string const path = queue_comtrade(1999).path;
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, path), kQueueDuplicatePath);
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, ""), kQueueNoPath);
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_BIN, path), kQueueUnknownKind);
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path("y.dat")), kQueueCfgNotOpened);
    // A single file is refused for what it is, whether it is named or the record's other files are.
    directory.write("w.CFF", "--- file type: CFG ---\n");
    for (char const* name : {"w.CFF", "w.cff", "w.dat", "w.cfg", "v.Cff"}) {
        EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.path(name)), kCffNotRead) << name;
    }
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_COMTRADE, directory.write("z.cfg", "S,R\n")), kCfgCutShort);
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_PVL, path), kPvlNotOpened);
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_JEV, directory.path("none.jev")), kQueueJevNotOpened);
    EXPECT_EQ(dfq_queue_dat(queue, DFQ_JEV, directory.path()), kQueueJevNotOpened) << "a folder";
    EXPECT_EQ(dfq_count(queue), 1);
    EXPECT_EQ(msg_context_path(), "");
}

TEST_F(Queue, EntriesAreFoundByKindAndIdsFollowTheLargest) {
    queue_comtrade(1999);
    auto const jev = [this](char const* name) { return directory.write(std::string{name} + ".jev", "JEV4.1  "); };
    ASSERT_EQ(dfq_queue_dat(queue, DFQ_JEV, jev("a")), kOk);
    EXPECT_THAT(log.codes(), ElementsAre(5110, 5111, 5113, 5114));
    ASSERT_EQ(dfq_queue_dat(queue, DFQ_JEV, jev("b")), kOk);
    EXPECT_EQ(dfq_get_nth(queue, DFQ_JEV, 1), dfq_get_by_id(queue, 3));
    EXPECT_EQ(dfq_get_nth(queue, kAny, 3), nullptr);

    dfq_get_by_id(queue, 3)->source_id = 2;
    dfq_remove_nth(queue, DFQ_JEV, 0);
    EXPECT_EQ(dfq_get_by_id(queue, 3)->source_id, 0);
    dfq_queue_dat(queue, DFQ_JEV, jev("c"));
    EXPECT_EQ(queue.back().id, 4);

    for (QueuedFile& entry : queue) entry.delete_flag = entry.kind == DFQ_JEV;
    dfq_remove_flagged(queue);
    dfq_queue_dat(queue, DFQ_JEV, jev("d"));
    EXPECT_EQ(queue.back().id, 2);
}

TEST_F(Queue, AViewerModelFileIsReadAsItWasWritten) {
    std::string const bytes = model_file();
    ASSERT_EQ(bytes.size(), 898 + 24 + 2 * 4 + 193 + 182);
    EXPECT_STREQ(&bytes[735], "0,0,0,0,0,108,0,0,0");
    ASSERT_EQ(queue_model(bytes), kOk);

    QueuedFile const& record = queue.front();
    EXPECT_EQ(std::tie(record.device_name, record.group_number), std::tuple(std::string(80, 'n'), 7));
    EXPECT_EQ(std::tie(record.times.start.tm_year, record.times.start_us, record.times.trigger_time),
              std::tuple(108, 123456, 0.25));
    EXPECT_THAT(record.analog_descriptions,
                ElementsAre(FieldsAre(PsdChannelKeyType::kChannelName, "U1", 0, "U1.N", kOk)));
    EXPECT_THAT(record.binary_descriptions, ElementsAre(FieldsAre(PsdChannelKeyType::kOther, "T", 1, "Trip", kOk)));
}

TEST_F(Queue, AViewerModelFileIsNotTrusted) {
    std::string const bytes = model_file();
    EXPECT_EQ(queue_model(std::string{bytes}.replace(1, 1, "p")), kPvlWrongBanner);
    for (std::size_t const size : {897, 925, 1300}) EXPECT_EQ(queue_model(bytes.substr(0, size)), kPvlCutShort) << size;

    // No terminator in the key id, and the largest length byte for the name behind it.
    ASSERT_EQ(queue_model(std::string{bytes}.replace(84, 129, 129, '\377')), kOk);
    EXPECT_EQ(queue.front().device_key_id.size(), 127);
    EXPECT_EQ(queue.front().device_name.size(), 80);
}

TEST(RecordType, GoesByTheUpperCaseExtension) {
    EXPECT_EQ(record_type_from_extension("a.b/x.DAT"), DFQ_COMTRADE);
    EXPECT_EQ(record_type_from_extension("x.dat"), kAny);
    EXPECT_EQ(record_type_from_extension("a.b/x"), DFQ_BIN);
}

}  // namespace
}  // namespace qxeva
