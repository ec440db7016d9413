#include <cstring>
#include <functional>
#include <optional>

#include <gmock/gmock.h>

#include "frame/strings.hpp"
#include "records/bin_file.hpp"
#include "records/record_queue.hpp"
#include "records/status_codes.hpp"
#include "support/comtrade_record.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using namespace bx::bxetr;
using test::ComtradeRecord;

/// A record of one channel at the fixture's 1 kHz, each sample holding its number in the whole record, from which
/// samples were lost and the rest numbered again, so that only the time stamps show the loss.
struct Renumbered {
    std::function<std::int64_t(std::size_t)> stamp;  ///< of sample i of the whole record, from 0
    std::vector<std::size_t> lost{};                 ///< from 0, ascending
    std::string multiplier = "1";
    std::size_t whole = 1000;

    [[nodiscard]] std::vector<std::size_t> kept() const {
        std::vector<std::size_t> samples;
        for (std::size_t i = 0; i < whole; ++i) {
            if (!std::ranges::binary_search(lost, i)) samples.push_back(i);
        }
        return samples;
    }

    /// With the count corrected to the samples that the file holds, as whoever renumbers them writes it.
    [[nodiscard]] std::string cfg(bool binary) const {
        ComtradeRecord source{.binary = binary, .analog = {std::vector<std::int32_t>(kept().size())}};
        std::string text = source.cfg();
        text.replace(text.rfind("\n1\n"), 3, "\n" + multiplier + "\n");
        return text;
    }

    [[nodiscard]] std::string dat(bool binary) const {
        std::string text;
        std::uint32_t number = 0;
        for (std::size_t const i : kept()) {
            ++number;
            auto const time = static_cast<std::uint32_t>(stamp(i));
            auto const value = static_cast<std::int16_t>(i);
            if (!binary) {
                text += str_printf("%u,%u,%d\n", number, time, value);
                continue;
            }
            char bytes[10];
            std::memcpy(bytes, &number, 4);
            std::memcpy(bytes + 4, &time, 4);
            std::memcpy(bytes + 8, &value, 2);
            text.append(bytes, sizeof bytes);
        }
        return text;
    }
};

std::int64_t evenly(std::size_t i) { return static_cast<std::int64_t>(i) * 1000; }

std::int64_t in_tens_of_us(std::size_t i) { return static_cast<std::int64_t>(i) * 100; }

/// On a clock that counts in ticks of 2 ms, so that two samples share each tick.
std::int64_t on_coarse_ticks(std::size_t i) { return static_cast<std::int64_t>(i) / 2 * 2000; }

class TimeStampGaps : public ::testing::Test {
protected:
    QueuedFile& convert(Renumbered const& record, bool binary) {
        directory.write("x.cfg", record.cfg(binary));
        directory.write("x.dat", record.dat(binary));
        records.clear();
        EXPECT_EQ(dfq_queue_dat(records, QueuedFileKind::DFQ_COMTRADE, directory.path("x.dat")), kOk);
        QueuedFile& queued = records.front();
        test::link_all_channels(queued);
        EXPECT_EQ(test::convert(queued, bin_path), kOk);
        return queued;
    }

    std::vector<std::int32_t> samples() const {
        BxSeries const stored = read_bin_series(bin_path, 1);
        return BxValueSeries<std::int32_t, double>{stored.getSeriesType(), stored.getDataSize(), stored.getKind(),
                                                   stored.getData()}
            .getSamples();
    }

    test::MessageLog log;
    test::TempDirectory directory;
    std::string bin_path = directory.path("x.bin");
    RecordQueue records;
};

TEST_F(TimeStampGaps, AStatedRateRecordThatLostASampleAndWasNumberedAgainHasItPlacedWhereItsStampsShowIt) {
    struct Case {
        char const* name;
        Renumbered record;
        bool placed;  ///< each lost sample where it was lost, and said
        /// How far from there it may be placed: samples that share a tick cannot be told apart by their stamps.
        std::size_t within = 0;
    };
    Case const cases[] = {
        {"one lost", {.stamp = evenly, .lost = {399}}, true},
        {"two lost far apart", {.stamp = evenly, .lost = {99, 699}}, true},
        {"one lost, in tens of microseconds as the multiplier says",
         {.stamp = in_tens_of_us, .lost = {399}, .multiplier = "10"},
         true},
        {"one lost, on a clock with ticks of 2 ms", {.stamp = on_coarse_ticks, .lost = {399}}, true, 1},
        {"none lost", {.stamp = evenly}, false},
        {"none lost, on a clock with ticks of 2 ms", {.stamp = on_coarse_ticks}, false},
        {"one lost, in tens of microseconds without a multiplier", {.stamp = in_tens_of_us, .lost = {399}}, false},
        {"one lost, stamps of a rate 5 % off the stated one",
         {.stamp = [](std::size_t i) { return static_cast<std::int64_t>(i) * 1050; }, .lost = {399}},
         false},
        {"one lost, stamps that restart from 0 at the trigger",
         {.stamp = [](std::size_t i) { return (static_cast<std::int64_t>(i) - (i < 500 ? 0 : 500)) * 1000; },
          .lost = {399}},
         false},
        {"one lost, stamps that jitter by 400 us",
         {.stamp = [](std::size_t i) { return evenly(i) + static_cast<std::int64_t>(i * 7919 % 801) - 400; },
          .lost = {399}},
         false},
        {"two lost together, which a step of three does not tell from a clock's stumble",
         {.stamp = evenly, .lost = {398, 399}},
         false},
        {"one stamp late by a step", {.stamp = [](std::size_t i) { return evenly(i + (i == 400 ? 1 : 0)); }}, false},
        {"one lost, stamps all 0", {.stamp = [](std::size_t) { return std::int64_t{0}; }, .lost = {399}}, false},
    };
    for (bool const binary : {false, true}) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string{c.name} + (binary ? ", BINARY" : ", ASCII"));
            log.clear();
            QueuedFile const& record = convert(c.record, binary);
            std::vector<std::size_t> const kept = c.record.kept();
            std::vector<std::int32_t> as_they_lie;
            for (std::size_t const i : kept) as_they_lie.push_back(static_cast<std::int32_t>(i));
            EXPECT_EQ(log.count(kSampleMissingByStamps), c.placed ? 1 : 0);
            if (!c.placed) {
                EXPECT_EQ(samples(), as_they_lie);
                EXPECT_TRUE(record.data_damage.empty());
                continue;
            }
            ASSERT_EQ(record.data_damage.size(), 2U);
            DataDamage const& gap = record.data_damage[0];
            EXPECT_EQ(gap.kind, DataDamage::Kind::kStampsSkip);
            std::size_t const first = c.record.lost.front();
            ASSERT_GE(gap.sample + c.within, first + 1);
            ASSERT_LE(gap.sample, first + 1 + c.within);
            // The kept samples before it numbered as they were, the one after it.
            EXPECT_EQ(std::tie(gap.line, gap.number, gap.more),
                      std::tuple(binary ? 0 : gap.sample, gap.sample, c.record.lost.size() - 1));
            // Each kept sample at its place, a missing one repeating the sample before it, and those beyond the
            // announced count left out.
            std::vector<std::int32_t> expected = as_they_lie;
            for (std::size_t const i : c.record.lost) {
                std::size_t const place = i == first ? gap.sample - 1 : i;
                expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(place), expected[place - 1]);
            }
            expected.resize(kept.size());
            EXPECT_EQ(samples(), expected);
            DataDamage const& beyond = record.data_damage[1];
            EXPECT_EQ(beyond.kind, DataDamage::Kind::kLongByStamps);
            EXPECT_EQ(std::tie(beyond.count, beyond.of), std::tuple(c.record.whole, kept.size()));
        }
    }
}

}  // namespace
}  // namespace qxeva
