/*
 * Feeds RecordScan small queues of synthetic records and checks which records and channels it
 * leaves and which codes it logs. A RecordingBench holds the description, messages and queue that
 * go into the scan, and a MessageLog collects what it reports. The scan edits the queue in place,
 * so results are read from the bench as well as from the returned status. Where one log serves
 * several scans, it is cleared before the next.
 */
#include "preproc/record_scan.hpp"

#include <gmock/gmock.h>

#include "preproc/status_codes.hpp"
#include "records/status_codes.hpp"
#include "support/message_log.hpp"
#include "support/recording_bench.hpp"

namespace qxeva {
namespace {

using enum QueuedFileKind;

test::Recording const kShortRecord{.analog = test::sound_voltages(), .duration = 0.01};

TEST(RecordScan, DropsAnUnusableRecordWithItsReason) {
    using Bench = test::RecordingBench;
    // Each entry spoils one thing in an otherwise usable set-up. The lambdas capture nothing, so
    // they convert to plain function pointers.
    std::pair<Status, void (*)(Bench&)> const cases[] = {
        {kRecordNamesNoDevice, [](Bench& b) { b.queue.front().device_key_type = PsdDeviceKeyType::kUndefined; }},
        {kRecorderNotDescribed, [](Bench& b) { b.queue.front().device_key_id = "other"; }},
        {kDeviceIsNoRecorder, [](Bench& b) { b.psd.devices[0].transients_recorder_function = false; }},
        {kNoUsefulChannels, [](Bench& b) { b.psd.analog_channels.clear(); }},
        {kRecordWithoutStartTime, [](Bench& b) { b.queue.front().times.start_valid = false; }},
    };
    test::MessageLog log;
    for (auto const& [reason, spoil] : cases) {
        // A fresh bench per case, because the scan drops the spoilt record from the queue.
        Bench bench;
        bench.add(kShortRecord);
        spoil(bench);
        log.clear();
        EXPECT_EQ(RecordScan(bench.psd, {}, bench.queue), kNoRecordLeft);
        EXPECT_EQ(log.codes(), std::vector{reason});
    }
}

TEST(RecordScan, LeavesOutChannelsWithoutRatioInOneWordButRefusesTheRecordThatUsesOne) {
    test::MessageLog log;
    test::RecordingBench bench;
    auto& record = bench.add(kShortRecord);
    // Indexes 3 to 6 become channels 4 to 7. Index 4, which is channel 5, has a ratio, so the
    // message must list 4 alone and then the range 6 to 7.
    for (std::uint32_t index = 3; index < 7; ++index) {
        record.analog_descriptions.push_back({PsdChannelKeyType::kComtradeAnalogNumber, std::to_string(index + 1),
                                              index, "X", index == 4 ? kOk : kCfgNoRatio});
    }
    ASSERT_EQ(RecordScan(bench.psd, {}, bench.queue), kOk);
    EXPECT_EQ(log.count(kUnusedChannelsWithoutRatio), 1);
    EXPECT_THAT(log.detail_of(kUnusedChannelsWithoutRatio), testing::EndsWith("analog channels 4, 6 to 7"));

    // Index 1 is channel 2, which the record uses, so its defect costs the whole record. Scanning
    // the same queue again works because the first run kept the record.
    record.analog_descriptions[1].ratio_defect = kCfgZeroSecondary;
    log.clear();
    EXPECT_EQ(RecordScan(bench.psd, {}, bench.queue), kNoRecordLeft);
    EXPECT_EQ(log.codes(), std::vector{kCfgZeroSecondary});
    EXPECT_THAT(log.detail_of(kCfgZeroSecondary), testing::EndsWith("channel 2 (A2)"));
}

TEST(RecordScan, KeepsAChannelOfNoUseOnlyWhenAMessageNamesIt) {
    test::MessageLog const log;
    test::RecordingBench bench;
    auto const& record = bench.add(kShortRecord);
    // Longer than the scan passes on: the 127 characters arrive as 80 in device_name.
    bench.psd.devices[0].label = std::string(127, 'x');
    bench.psd.analog_channels[0].quantity = bench.psd.analog_channels[1].quantity = PsdQuantity::kUndefined;
    auto const key_type = PsdChannelKeyType::kComtradeAnalogNumber;
    bench.messages = {{"R1", false, key_type, "1"}, {"r1", true, key_type, "2"}};

    ASSERT_EQ(RecordScan(bench.psd, bench.messages, bench.queue), kOk);
    ASSERT_EQ(record.analog_channels.size(), 2U);
    EXPECT_EQ(record.analog_channels[0].channel_number, 1);
    EXPECT_EQ(record.analog_channels[1].measured_object_type, PsdObjectType::kBusbar);
    EXPECT_EQ(record.device_name.size(), 80U);
}

TEST(RecordScan, DecidesBetweenRecordsOfOneDisturbance) {
    struct Case {
        QueuedFileKind second_kind;
        std::size_t first_channels, second_channels;
        double second_start;
        Status reason;
        std::vector<int> kept;
    };
    // All records share their samples, so kind, start and channel count decide. A second COMTRADE
    // file with equal start and count goes, whereas a JEV file in that place displaces the first.
    // A start 1 s later keeps both. A second PVL file goes if it has fewer channels and stays
    // beside the first if it has more.
    Case const cases[] = {
        {DFQ_COMTRADE, 3, 3, 0, kRecordIsDuplicate, {1}},  // the same samples: a copy
        {DFQ_COMTRADE, 3, 3, 1, kOk, {1, 2}},
        {DFQ_JEV, 3, 3, 0, kRecordIsDuplicate, {2}},
        {DFQ_JEV, 3, 3, 1, kOk, {1, 2}},
        {DFQ_JEV, 2, 3, 0, kRecordIsSubset, {2}},
        {DFQ_PVL, 3, 2, 0, kRecordSuperseded, {1}},
        {DFQ_PVL, 2, 3, 0, kOk, {1, 2}},
    };
    test::MessageLog log;
    for (auto const& c : cases) {
        test::RecordingBench bench;
        bench.add(kShortRecord).analog_descriptions.resize(c.first_channels);
        auto& second = bench.add({.analog = kShortRecord.analog, .start = c.second_start, .duration = 0.01});
        second.kind = c.second_kind;
        second.analog_descriptions.resize(c.second_channels);
        log.clear();
        ASSERT_EQ(RecordScan(bench.psd, {}, bench.queue), kOk);

        std::vector<int> kept;
        for (auto const& record : bench.queue) {
            kept.push_back(record.id);
            EXPECT_EQ(record.group_number, QueuedFile::kNoGroup);
        }
        EXPECT_EQ(kept, c.kept);
        // With nothing dropped, the last message is the one about numbering; otherwise it is the
        // reason for the drop.
        EXPECT_EQ(log.codes().back(), c.reason == kOk ? kRecordsNumberedByOverlap : c.reason);
    }
}

}  // namespace
}  // namespace qxeva
