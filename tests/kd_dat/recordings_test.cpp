/*
 * Stores recordings through the library and checks the return codes, the table rows and the
 * records that load back. Data starts in a Recording, goes through storeRecording or one of the
 * channel functions, and returns either by a load into a second record or as text from a query.
 * Tests on Recordings build their own contents, while those on Directories begin with four
 * recordings that SetUp has stored. Loaded arrays hang on handles, so plain records and copies of
 * channels have to be released by hand. The expected seconds hold only in a zone that is five
 * hours behind UTC in winter and four in summer.
 */
#include "kd_dat/stand_ins/compression.hpp"
#include "platform/strings.hpp"
#include "tests/kd_dat/database_fixture.hpp"

namespace kd_dat::test {
namespace {

constexpr char const* kTrigger = "05.03.2009 14:22:01,007";
// The second of kTrigger in UTC: 14:22:01 local time is 19:22:01 UTC, five hours later. The 7 ms
// of the text are not part of it, so tests that expect milliseconds have to add them.
constexpr std::int32_t kTriggerSecond = 1236280921;

using Recordings = Database;

// Takes the length from strlen, so the text must not contain a zero byte. A failed store is
// reported but does not end the test, and the id is then whatever the call left in it, 0 if
// nothing.
std::int32_t add_text(char const* text) {
    std::int32_t id = 0;
    EXPECT_OK(storeTextEx(&id, text, static_cast<std::int32_t>(std::strlen(text))));
    return id;
}

// Both channels carry the same bytes, so one recording tests the analog and the binary path at
// once. A part holds at most 32768 bytes: 70000 gives 32768 + 32768 + 4464, and exactly 32768
// gives one part without an empty one behind it.
TEST_F(Recordings, ValuesAreCutIntoPartsAndComeBackWholeWithAndWithoutCompression) {
    struct Case {
        int compression;
        std::string values;
        char const* analog_parts;  // mode, and length unless compressed
    };
    // The last case shows that compression is decided for each part: with the setting on, the two
    // full parts of noise stay raw and only the short one of 4464 bytes is stored compressed.
    for (Case const& c :
         {Case{0, noise(70000), "0,32768 0,32768 0,4464"}, Case{0, noise(32768), "0,32768"},
          Case{1, std::string(70000, 'x'), "1,0 1,0 1,0"}, Case{1, noise(70000), "0,32768 0,32768 1,0"}}) {
        write_setting("DataCompression", c.compression);
        Recording stored{kTrigger, c.values};
        ASSERT_OK(storeRecording(&stored, kWholeRecording));
        // The product hides the length of a compressed part, which depends on the compressor: mode
        // 0 gives part_len * 1 and mode 1 gives part_len * 0. The expected text therefore needs no
        // change when the compressor packs differently.
        EXPECT_EQ(committed("SELECT comp_mode, part_len * (1 - comp_mode) FROM measured_values WHERE chn_id = 1"),
                  c.analog_parts);

        Recording loaded{stored.record_id};
        ASSERT_OK(loadRecording(&loaded, kWholeRecording));
        EXPECT_TRUE(values_of(loaded.analog()) == c.values);
        EXPECT_TRUE(values_of(loaded.binary()) == c.values);
        // The size counts unpacked bytes of both channels, so 70000 bytes of values give 140000
        // whether or not the parts were compressed.
        EXPECT_EQ(getRecordingSize(&loaded), 2 * c.values.size());
    }
}

// Compares the whole header byte by byte, so a field that is stored wrongly or not loaded shows up
// even if no expectation names it. The part of the union that belongs to the type is filled before
// the store; a plain recording has none.
TEST_F(Recordings, HeaderOfEachTypeLoadsBackWithTheIntervalOfItsSamples) {
    for (int const type : {KD_GROUP_RECORDING, KD_PROTECTION_RECORDING, KD_PLAIN_RECORDING}) {
        Recording stored{kTrigger, noise(2000)};
        stored.recording_type = type;
        stored.reason = 3;
        stored.info_level = 4;
        stored.nominal_voltage = 110000;
        stored.synchronized = -1;
        // \374 is the single Latin-1 byte of the umlaut. It has to come back as this one byte, or
        // the memcmp below fails.
        set_text(stored.substation_name, "M\374nster");
        if (type == KD_GROUP_RECORDING) stored.type.group = {1, 2, 3, 4, "group", 5, "dau", "legend", "short"};
        if (type == KD_PROTECTION_RECORDING) stored.type.protection = {77, 8};
        ASSERT_OK(storeRecording(&stored, kWholeRecording));
        // The channel arrays go before the header is copied, so that loaded does not start with
        // handles to memory that stored owns.
        ASSERT_OK(deleteRecordingContents(&stored));

        RecordingRecord loaded = stored;
        // With KD_LOOK_UP in place of the id, the load has to find the recording by its other
        // identifying fields. It must also fill in the real id, because the memcmp covers that
        // field too.
        loaded.record_id = KD_LOOK_UP;
        ASSERT_OK(loadRecording(&loaded, KD_RECORDING));
        EXPECT_FIELD(loaded.start_time_sec, kTriggerSecond - 1);
        // The samples begin 0.1 s before the trigger: 01.007 - 0.1 = 00.907, which borrows from
        // the second and explains the - 1 above. 2000 bytes are 1000 samples of two bytes and last
        // 1.0 s.
        EXPECT_FIELD(loaded.start_time_msec, 907);
        EXPECT_FIELD(loaded.duration, 1.0);
        // Set by hand because the duration is expected from the load; with the other fields left
        // as the store returned them, the two records must then be equal in every byte.
        stored.duration = 1.0;
        EXPECT_EQ(std::memcmp(&loaded, &stored, sizeof loaded), 0) << type;
    }
}

// The one sample ends 0.9996 s after a whole second. Rounded, that is 1000 ms, which must carry
// into the next second and leave 0 ms. Cutting it off would give 999, and rounding without the
// carry would put 1000 into the column.
TEST_F(Recordings, TheIntervalOfTheSamplesIsStoredToTheNearestMillisecond) {
    Recording recording{"05.03.2009 14:22:01,000", "ab"};  // one sample
    // Without a history the samples begin at the trigger itself, so the start is a whole second
    // and only the end has to be rounded.
    recording.analog().history = 0;
    recording.analog().scanning_frequency = 1e6 / 999.6;  // mHz: the sample lasts 999.6 ms
    ASSERT_OK(storeRecording(&recording, kWholeRecording));
    EXPECT_EQ(committed("SELECT start_time_sec, start_time_msec, end_time_sec, end_time_msec FROM recording"),
              platform::str_printf("%d,0,%d,0", kTriggerSecond, kTriggerSecond + 1));
}

// Goes through the three ways to write values to a recording that exists: appending by the
// recording, appending by the single channel functions, and storing without KD_APPEND. The last
// one must also remove the parts of the longer values before it.
TEST_F(Recordings, AppendingAddsToTheValuesAndStoringAgainReplacesThem) {
    Recording first{kTrigger, noise(70000)};
    ASSERT_OK(storeRecording(&first, kWholeRecording));
    auto const expect_stored = [&](std::string const& values) {
        Recording loaded{first.record_id};
        ASSERT_OK(loadRecording(&loaded, kWholeRecording));
        EXPECT_TRUE(values_of(loaded.analog()) == values);
        EXPECT_TRUE(values_of(loaded.binary()) == values);
        // DISTINCT folds the rows of both channels into one when their lengths agree. If only one
        // channel had grown, the query would return two lengths and the comparison would fail.
        EXPECT_EQ(committed("SELECT DISTINCT values_len FROM channel_recording"), std::to_string(values.size()));
    };

    Recording more{kTrigger, noise(100)};
    // The id ties the new values to the stored recording; the channels are told apart by their own
    // keys.
    more.record_id = first.record_id;
    ASSERT_OK(storeRecording(&more, KD_CHANNELS | KD_VALUES | KD_APPEND));
    expect_stored(noise(70000) + noise(100));
    // The end written back to the caller covers the old and the new values: 70000 + 100 bytes at
    // 2000 bytes per second are 35.05 s, not the 0.05 s of the appended piece. The unary plus
    // passes the value of the field instead of a reference to it.
    EXPECT_NEAR(+more.analog().end_time, more.analog().start_time + 35.05, 1e-6);

    // Without KD_CHANNELS only values are handed over, yet values_len of the channel row must grow
    // with them, as expect_stored checks.
    ASSERT_OK(storeAnalogChannelRecording(&more.analog(), KD_VALUES | KD_APPEND));
    ASSERT_OK(storeBinaryChannelRecording(&more, &more.binary(), KD_VALUES | KD_APPEND));
    expect_stored(noise(70000) + noise(100) + noise(100));

    ASSERT_OK(storeRecording(&more, KD_CHANNELS | KD_VALUES));
    expect_stored(noise(100));
}

// A start time that is less than a second off still finds the values, but if two channel
// recordings lie that close together, the one that fits the time exactly must win.
TEST_F(Recordings, ValuesAreFoundWithinASecondButNeverMixedWithANeighbours) {
    Recording recording{kTrigger, "first"};
    ASSERT_OK(storeRecording(&recording, kWholeRecording));
    // Loads into a copy of the channel. Its hValues is cleared first, so that the load fills a
    // block of its own and the release at the end does not free the one that recording still uses.
    auto const values_at = [&](double offset, int expected_length) {
        auto channel = recording.analog();
        channel.start_time += offset;
        channel.hValues = 0;
        channel.values_len = expected_length;
        EXPECT_OK(loadAnalogChannelRecording(&channel, KD_VALUES));
        std::string values = values_of(channel);
        deleteChannelRecordingContents(&channel, nullptr);
        return values;
    };
    EXPECT_EQ(values_at(0.999, 10), "first");
    EXPECT_EQ(values_at(1, 10), "");
    // The length in the record limits the load: 3 cuts "first" to "fir" and 0 loads nothing, while
    // 10 is more than there is and gives just the five stored bytes.
    EXPECT_EQ(values_at(0, 3), "fir");
    EXPECT_EQ(values_at(0, 0), "");

    Recording later{kTrigger, "later"};
    // Same recording and same channel, but half a second later, so both rows are within reach of a
    // search at offset 0.5.
    auto& neighbour = later.analog();
    neighbour.record_id = recording.record_id;
    neighbour.device_id = 1;
    neighbour.start_time = recording.analog().start_time + 0.5;
    ASSERT_OK(storeAnalogChannelRecording(&neighbour, KD_CHANNELS | KD_VALUES));
    EXPECT_EQ(values_at(0.5, 10), "later");
    ASSERT_OK(deleteAnalogChannelRecording(recording.record_id, 1, 1, 1, neighbour.start_time, 1));
    // With the neighbour gone, the same search falls back to the row that is 0.5 s away. This also
    // shows that the deletion took the exact row and left the other one.
    EXPECT_EQ(values_at(0.5, 10), "first");
}

// The trace is matched byte for byte, with the tab between table name and verb, the one-byte \374
// and the newline at the end.
TEST_F(Recordings, TheNoteOfANewChannelRecordingKeepsItsTab) {
    Recording recording{kTrigger, "values"};
    EXPECT_THAT(trace_of([&] { EXPECT_OK(storeRecording(&recording, kWholeRecording)); }),
                HasSubstr("- Neuen Eintrag in Tabelle channel_recording\teinf\374gen.\n"));
}

// Analog and binary recordings share the table channel_recording, so equal keys would meet in one
// row. The clash is tried from both sides: a binary channel after an analog one, and then the
// reverse.
TEST_F(Recordings, AChannelNeverOverwritesOneOfTheOtherKind) {
    Recording recording{kTrigger, "values"};
    recording.binary().chn_id = recording.analog().chn_id;
    // A length different from the six bytes of the analog channel, so that a binary store that did
    // overwrite the row could be seen in the values loaded below.
    recording.binary().values_len = 3;
    EXPECT_EQ(storeRecording(&recording, kWholeRecording), KD_WRONG_KEY);
    // The analog channel is written before the binary one is refused, so inside the open
    // transaction the recording can be loaded with one channel. Nothing is committed here.
    Recording stored{recording.record_id};
    ASSERT_OK(loadRecording(&stored, kWholeRecording));
    EXPECT_FIELD(stored.nCountAnalog, 1);
    EXPECT_FIELD(stored.nCountBinary, 0);
    EXPECT_EQ(values_of(stored.analog()), "values");

    // A new channel number gives the binary channel a free row. The analog store that follows asks
    // for values only, so the kind has to be checked even when no channel row is to be written.
    recording.binary().chn_id = recording.analog().chn_id = 2;
    ASSERT_OK(storeBinaryChannelRecording(&recording, &recording.binary(), KD_CHANNELS | KD_VALUES));
    EXPECT_EQ(storeAnalogChannelRecording(&recording.analog(), KD_VALUES), KD_WRONG_KEY);
}

/// The store's own rows and those before it in the transaction: a recording without the channels that it was stored
/// with would look whole.
TEST_F(Recordings, ACommitAfterAStoreThatFailedHalfwaySaysSoAndStoresNothingOfTheTransaction) {
    Recording before{"05.03.2009 14:22:01,100"};
    ASSERT_OK(storeRecording(&before, KD_RECORDING));
    Recording refused{kTrigger, "values"};
    // This value type is refused only when the channel is stored, after the header has been
    // written. That leaves the half-finished store that the test needs.
    refused.analog().value_type = 10;
    EXPECT_EQ(storeRecording(&refused, kWholeRecording), KD_WRONG_KEY);
    // The capture has to begin before the commit, because the commit is what prints the message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_db(KD_COMMIT), KD_SQL_ERROR);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("part of a store that failed with -2"));
    // The header of before was stored without an error, yet it goes too, since the failed commit
    // discards the whole transaction.
    EXPECT_EQ(sql("SELECT count(*) FROM recording"), "0");
    EXPECT_OK(save_db(KD_COMMIT)) << "the next transaction is a new one";

    ASSERT_OK(storeRecording(&before, KD_RECORDING));
    EXPECT_EQ(storeRecording(&refused, kWholeRecording), KD_WRONG_KEY);
    // A rollback also ends the failed state: the store and the commit that follow succeed.
    ASSERT_OK(save_db(KD_ROLLBACK));
    ASSERT_OK(storeRecording(&before, KD_RECORDING));
    // The literal is copied with its terminator, so nothing behind it is read as part of the time.
    // A bad time is found before the first write, hence this failure leaves the transaction fit to
    // commit and one recording is counted.
    std::memcpy(refused.time, "garbage", sizeof "garbage");
    EXPECT_EQ(storeRecording(&refused, kWholeRecording), KD_WRONG_PARAMETER) << "refused before it wrote";
    EXPECT_EQ(committed("SELECT count(*) FROM recording"), "1");
}

// Covers values that the caller delivers already compressed, then two kinds of damage: a stored
// part that has lost a byte and a delivered block whose header promises too much.
TEST_F(Recordings, CompressedDeliveryIsUnpackedAndDamageIsRefused) {
    std::string const values(2000, 'x');
    std::vector<char> block = *compress_block(values);
    Recording packed{kTrigger, {block.begin(), block.end()}};
    // Marks the bytes as a compressed block. The store unpacks them in the caller's record too, so
    // values_of returns the 2000 plain bytes afterwards.
    packed.analog().comp_mode = 1;
    write_setting("DataCompression", 1);
    ASSERT_OK(storeRecording(&packed, kWholeRecording));
    EXPECT_EQ(values_of(packed.analog()), values);
    // The end is reckoned from the unpacked length: 2000 bytes last 1 s, so the start at 00.907
    // gives an end at 01.907. The few bytes of the block would give an earlier end.
    EXPECT_FIELD(packed.end_time_msec, 907);

    // Takes the last byte off each compressed part directly in the table, which leaves a block
    // that can be read from the database but not unpacked.
    committed("UPDATE measured_values SET part = substr(part, 1, length(part) - 1) WHERE comp_mode = 1");
    Recording damaged{packed.record_id};
    EXPECT_EQ(loadRecording(&damaged, kWholeRecording), KD_DECOMPRESSION_FAILED);
    // A load that fails must not leave a partly filled array behind, as the caller could take it
    // for the recording's channels.
    EXPECT_FIELD(damaged.hAnalogChannelRecordings, 0U);

    block[3] = '\x7F';  // claims two gigabytes
    Recording lying{kTrigger, {block.begin(), block.end()}};
    lying.analog().comp_mode = 1;
    // The claimed size must lead to an error code and not to values. The handle is 0 afterwards,
    // so the caller has no block left to release.
    EXPECT_EQ(storeRecording(&lying, kWholeRecording), KD_DECOMPRESSION_FAILED);
    EXPECT_FIELD(lying.analog().hValues, 0U);
}

// Events carry their own times, so the channel's start and end come from the first and last event.
// Two value structures are given events that must lead to the same pair, 0.1 s and 0.2505 s after
// the trigger.
TEST_F(Recordings, BinaryEventsGiveTheirChannelItsTimes) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes inside the literals; a conversion from a plain char
    // pointer would stop at the first one.
    for (auto const& [structure, events] :
         {std::pair{7, "\x64\0\0\0\0\0\0\xFA\0\0\0\xF4\x01\0"s},
          {400, "\0\0\0\0\x00\xE1\xF5\x05\0\0\0\0\0\0\0\0\xA0\x53\xEE\x0E\0\0\0\0"s}}) {
        // 19:16:40 in this zone is 00:16:40 UTC on the first day of 1970, which is second 1000.
        // The expected times stay short that way.
        Recording recording{"31.12.1969 19:16:40,000", events};
        // Without a sampling rate no interval can be worked out from the number of bytes, so the
        // times have to come from the events.
        recording.binary().scanning_frequency = 0;
        recording.binary().value_structure = static_cast<std::int16_t>(structure);
        ASSERT_OK(storeRecording(&recording, kWholeRecording));
        EXPECT_EQ(committed("SELECT start_time, end_time FROM channel_recording WHERE quantity = -1"),
                  "1000.1,1000.2505");
    }
}

// Storing the same identity again replaces the recording under a new id. A text or message list
// that the successor still names must survive the replacement, and one that it does not name must
// go.
TEST_F(Recordings, ASuccessorOfTheSameIdentityKeepsOnlyTheTextsThatItNames) {
    // Record ids are counted on from this setting: the stores below get 501, 502 and 503.
    write_setting("LastRecordId", 500);
    Recording recording{kTrigger, "values"};
    recording.recording_type = KD_PROTECTION_RECORDING;
    recording.text_id = add_text("A text that is longer than any remark can be");
    MessageListRecord list{0, 4, allocate(4)};
    ASSERT_OK(storeMessageList(&list));
    recording.type.protection.message_list_id = list.message_list_id;
    // Frees the list in memory only. Its row stays, and the recording refers to it by id.
    deleteMessageListContents(&list);
    std::string const counts =
        "SELECT max(record_id), count(*), (SELECT count(*) FROM text), (SELECT count(*) FROM message_list), (SELECT "
        "count(*) FROM measured_values) FROM recording";

    EXPECT_EQ(existInRecordingDir(&recording), KD_NOT_FOUND);
    ASSERT_OK(storeRecording(&recording, kWholeRecording | KD_TEXT));
    ASSERT_OK(storeRecording(&recording, kWholeRecording | KD_TEXT));
    // After two stores there is one recording with id 502, one text, one message list and two
    // parts of values, one for each channel. A third or fourth part would be left over from 501.
    EXPECT_EQ(committed(counts), "502,1,1,1,2");
    // The remark is the beginning of the text, cut after 32 characters.
    EXPECT_EQ(sql("SELECT remark FROM recording"), "A text that is longer than any r");

    // Has the same time but names no text, list or channel, so the replacement leaves only its own
    // header.
    Recording bare{kTrigger};
    ASSERT_OK(storeRecording(&bare, KD_RECORDING));
    EXPECT_EQ(committed(counts), "503,1,0,0,0");
}

// The local text is the same for both instants, so only time_sec can tell them apart. It must
// decide in the store, where the second recording would otherwise replace the first, and in the
// search.
TEST_F(Recordings, BothRecordingsOfTheRepeatedHourAreKeptAndFoundAtTheirInstants) {
    // On 1 Nov 2020 the clocks of the zone went back from 02:00 EDT to 01:00 EST, so 01:30 came twice.
    constexpr char const* kRepeated = "01.11.2020 01:30:00,000";
    constexpr std::int32_t kFirst = 1604208600;  // 05:30 UTC
    // 06:30 UTC, when the clocks show 01:30 again, now in standard time.
    constexpr std::int32_t kSecond = kFirst + 3600;
    auto const store = [&](std::int32_t instant) {
        Recording recording{kRepeated};
        // An instant that the text can mean is kept as it is, which the check after the store
        // confirms.
        recording.time_sec = instant;
        EXPECT_OK(storeRecording(&recording, KD_RECORDING));
        EXPECT_FIELD(recording.time_sec, instant);
        EXPECT_EQ(std::string{recording.time}, kRepeated);
        return recording.record_id;
    };
    std::int32_t const first = store(kFirst);
    std::int32_t const second = store(kSecond);
    EXPECT_EQ(committed("SELECT record_id, time_sec FROM recording ORDER BY time_sec"),
              std::to_string(first) + "," + std::to_string(kFirst) + " " + std::to_string(second) + "," +
                  std::to_string(kSecond));

    for (auto const& [instant, id] : {std::pair{kFirst, first}, std::pair{kSecond, second}}) {
        Recording wanted{kRepeated};
        wanted.time_sec = instant;
        EXPECT_OK(existInRecordingDir(&wanted));
        // Looks the recording up by text and instant together; the id that comes back shows which
        // of the two was found.
        wanted.record_id = KD_LOOK_UP;
        ASSERT_OK(loadRecording(&wanted, KD_RECORDING));
        EXPECT_FIELD(wanted.record_id, id);
        EXPECT_FIELD(wanted.time_sec, instant);
        EXPECT_EQ(std::string{wanted.time}, kRepeated);
    }

    // The text alone names the first instant, and so does a time_sec that the text cannot mean.
    for (std::int32_t const other : {0, kSecond + 1}) {
        Recording by_text{kRepeated};
        by_text.time_sec = other;
        by_text.record_id = KD_LOOK_UP;
        ASSERT_OK(loadRecording(&by_text, KD_RECORDING));
        EXPECT_FIELD(by_text.record_id, first);
    }
}

// Each call is expected to fail with a certain code. The order matters in the second half, because
// the record collects its errors and the code shows which check comes first.
TEST_F(Recordings, WrongRecordsAreRefusedAndHarmNoStoredOne) {
    Recording good{"05.03.2009 14:22:01,100"};
    ASSERT_OK(storeRecording(&good, KD_RECORDING));
    // The copy fills the field to its last byte, so the fourth digit stands where the terminator
    // would be. Reading only three digits would accept the text as 100 ms.
    std::memcpy(good.time, "05.03.2009 14:22:01,1000", sizeof good.time);
    EXPECT_EQ(storeRecording(&good, KD_RECORDING), KD_WRONG_PARAMETER) << "a part of a millisecond";
    // The stored row still has its 100 ms, so the refused store neither changed nor replaced it.
    EXPECT_EQ(committed("SELECT time_msec FROM recording"), "100");
    std::memcpy(good.time, "05.03.2009 14:22:01,100", sizeof good.time);
    ++good.record_id;  // never stored
    // An assignment alone changes a recording that exists; for an unknown id it must not create
    // one.
    EXPECT_EQ(storeRecording(&good, KD_ASSIGNMENT), KD_NOT_FOUND);
    EXPECT_EQ(storeRecording(nullptr, KD_RECORDING), KD_WRONG_PARAMETER);

    Recording recording{kTrigger, "values"};
    EXPECT_EQ(newChannelRecording(&recording, 1, 0), KD_WRONG_PARAMETER);
    EXPECT_EQ(newData(&recording.analog(), nullptr, 1, 0), KD_WRONG_PARAMETER);
    EXPECT_EQ(loadRecordingChannels(&recording, KD_CHANNELS), KD_WRONG_PARAMETER);
    // The array holds one analog channel, so a count of 2 would make the store read past its end.
    recording.nCountAnalog = 2;
    EXPECT_EQ(storeRecording(&recording, kWholeRecording), KD_WRONG_PARAMETER);
    recording.nCountAnalog = 1;
    // "values" has six bytes, so a length of 7 claims one more than the block holds.
    recording.analog().values_len = 7;
    EXPECT_EQ(storeRecording(&recording, kWholeRecording), KD_OUT_OF_MEMORY);
    // The length is still wrong here, but the code changes: the value type is checked before the
    // size of the block.
    recording.analog().value_type = 10;
    EXPECT_EQ(storeRecording(&recording, kWholeRecording), KD_WRONG_KEY);
}

// The digits are read as a decimal fraction and not as a number of milliseconds: ",5" is 500 ms
// and ",05" is 50 ms. A text without a comma means 0 ms.
TEST_F(Recordings, TheDigitsBehindTheCommaAreAFractionOfTheSecond) {
    struct Case {
        char const* fraction;
        std::int16_t milliseconds;
    };
    for (auto const& [fraction, milliseconds] :
         {Case{",5", 500}, {",05", 50}, {",005", 5}, {",50", 500}, {",999", 999}, {"", 0}}) {
        std::string const text = std::string{"05.03.2009 14:22:01"} + fraction;
        Recording recording{text};
        ASSERT_OK(storeRecording(&recording, KD_RECORDING)) << text;
        EXPECT_FIELD(recording.time_msec, milliseconds) << text;
        // The store also rewrites the caller's text with three digits, so ",5" becomes ",500" and
        // a missing fraction becomes ",000".
        EXPECT_STREQ(recording.time, platform::str_printf("05.03.2009 14:22:01,%03d", milliseconds).c_str());

        Recording wanted{text};  // found by the instant that its text names
        EXPECT_OK(existInRecordingDir(&wanted)) << text;
        Recording successor{text};  // of the same identity, which it replaces
        ASSERT_OK(storeRecording(&successor, KD_RECORDING)) << text;
        EXPECT_EQ(committed("SELECT count(*) FROM recording"), "1") << text;
        // Removes the row before the next fraction. Otherwise ",05" would be a second recording
        // beside that of ",5", and the count would be 2.
        ASSERT_OK(deleteRecording(successor.record_id));
    }
}

// KD_WRONG_PARAMETER is for a text that names no date or time of the calendar, KD_WRONG_KEY for a
// proper one whose second does not fit: one past 2147483647, or one before 0. The notice has to
// quote the text in either case.
TEST_F(Recordings, TimeTextsThatNameNoInstantAreRefusedWithTheText) {
    struct Case {
        char const* text;
        KdStatus code;
    };
    // In this zone 18.01.2038 22:14:07 is the last second that 32 bits hold.
    for (auto const& [text, code] : {Case{"garbage", KD_WRONG_PARAMETER},
                                     {"01.11.2020 01:30", KD_WRONG_PARAMETER},
                                     {"99.99.9999 99:99:99,999", KD_WRONG_PARAMETER},
                                     {"31.02.2021 10:00:00,000", KD_WRONG_PARAMETER},
                                     {"05.03.2009 24:00:00,000", KD_WRONG_PARAMETER},
                                     {"01.11.2020 01:30:00,000'; --", KD_WRONG_PARAMETER},
                                     {"01.11.2020 01:30:00,", KD_WRONG_PARAMETER},
                                     {"01.11.2020 1:30:00,000", KD_WRONG_PARAMETER},
                                     {"18.01.2038 22:14:08,000", KD_WRONG_KEY},
                                     {"31.12.1969 18:59:59,000", KD_WRONG_KEY}}) {
        Recording recording{""};
        // A text as long as the field fills it without a terminator, and a longer one is cut there.
        std::string_view{text}.copy(recording.time, sizeof recording.time);
        // A known value, so that the check below can tell whether a refused store has touched the
        // field.
        recording.time_sec = kTriggerSecond;
        std::string const notices =
            trace_of([&] { EXPECT_EQ(storeRecording(&recording, KD_RECORDING | KD_TEXT), code) << text; });
        EXPECT_THAT(notices, HasSubstr("time \"" + std::string{text}.substr(0, sizeof recording.time) + "\""));
        EXPECT_FIELD(recording.time_sec, kTriggerSecond);
    }
    EXPECT_EQ(committed("SELECT COUNT(*) FROM recording"), "0");

    Recording transferred{kTrigger};
    // The first recording of this database gets id 1, which the transfers below refer to. It must
    // exist, or a count of 0 would prove nothing about their refusal.
    ASSERT_OK(storeRecording(&transferred, KD_RECORDING));
    // The time of a transfer has whole seconds, so the form with milliseconds that a recording
    // takes is refused here. 2009 is no leap year, which rules out its 29 February.
    for (auto const& [text, code] : {Case{"garbage", KD_WRONG_PARAMETER},
                                     {"06.03.2009 08:00:00,000", KD_WRONG_PARAMETER},
                                     {"29.02.2009 08:00:00", KD_WRONG_PARAMETER},
                                     {"18.01.2038 22:14:08", KD_WRONG_KEY}}) {
        EvtHistRecord transfer{1, "", "pc", "ann"};
        set_text(transfer.mom_trans, text);
        KdStatus const refusal = code;
        EXPECT_THAT(trace_of([&] { EXPECT_EQ(setEvt_hist(&transfer), refusal) << transfer.mom_trans; }),
                    HasSubstr("mom_trans \"" + std::string{text} + "\""));
    }
    EXPECT_EQ(countEvt_hist(1), 0);
    // Clears the table, so that the three rows read at the end are those of the texts below.
    ASSERT_OK(deleteRecording(1));

    // The last second of the range, a text without milliseconds, one of the hour that spring skips (read as standard
    // time) and an empty one, which means the current time.
    for (char const* const text : {"18.01.2038 22:14:07,999", "05.03.2009 14:22:01", "08.03.2009 02:30:00,000", ""}) {
        Recording recording{text};
        EXPECT_OK(storeRecording(&recording, KD_RECORDING)) << text;
    }
    // LIMIT 3 leaves out the recording of the empty text, whose time is that of the test run. The
    // skipped 02:30 counts as standard time, thus 07:30 UTC, which is 1236497400.
    EXPECT_EQ(committed("SELECT time_sec, time_msec FROM recording ORDER BY record_id LIMIT 3"),
              "2147483647,999 1236280921,0 1236497400,0");
}

// Rows that belong to a recording are checked while it exists and again after it is deleted.
TEST_F(Recordings, HistoryAndBalanceComponentsGoWithTheirRecording) {
    Recording recording{kTrigger};
    ASSERT_OK(storeRecording(&recording, KD_RECORDING));
    // The second transfer has the recording and time of the first and replaces it, so "bob" is
    // read back and not "ann". The last one names a recording that does not exist: the call
    // succeeds but stores nothing. That leaves two rows.
    for (EvtHistRecord const& transfer : {EvtHistRecord{1, "06.03.2009 08:00:00", "pc", "ann"},
                                          {1, "06.03.2009 08:00:00", "pc", "bob"},
                                          {1, "07.03.2009 08:00:00", "pc", "eve"},
                                          {2, "07.03.2009 08:00:00", "no", "such"}}) {
        ASSERT_OK(setEvt_hist(&transfer));
    }
    EXPECT_EQ(countEvt_hist(1) + countEvt_hist(2), 2);
    EvtHistRecord first{1, "", "", ""};
    // The array has room for one record, and the oldest of the two transfers fills it.
    EXPECT_EQ(getAllEvt_hist(&first, 1), 1);
    EXPECT_STREQ(first.mom_trans, "06.03.2009 08:00:00");
    EXPECT_STREQ(first.user_name, "bob");

    BalanceComponentRecord const component{1, 1, 1, -1, 5, 6};
    EXPECT_EQ(loadBalanceComponent(&component), KD_NOT_FOUND);
    ASSERT_OK(storeBalanceComponent(&component));
    // Storing the same component twice must leave one row, as the single element in the Dir shows.
    ASSERT_OK(storeBalanceComponent(&component));
    LocalDir dir;
    dir.filter.filter_record_id = 1;
    ASSERT_OK(loadBalanceComponentDir(&dir, 0));
    EXPECT_THAT(EACH(BalanceComponentRecord, time_msec, dir), ElementsAre(6));

    ASSERT_OK(deleteRecording(1));
    EXPECT_EQ(countEvt_hist(1), 0);
    EXPECT_EQ(loadBalanceComponent(&component), KD_NOT_FOUND);
}

/// Recordings 1 to 4, two seconds apart, of the writers 1, 2, 4 and 5. The third is of device 2, the fourth of a device
/// that is gone.
class Directories : public Database {
protected:
    // The samples run from 0.1 s before the trigger to 0.9 s after it. Counted from
    // kTriggerSecond, recordings 1, 2 and 4 cover 0.4 to 1.4, 2.4 to 3.4 and 6.4 to 7.4; recording
    // 3 keeps the 4.25 to 5 that it is given.
    void SetUp() override {
        Database::SetUp();
        add_device("one");
        add_device("two", KD_KIND_QUALITY_RECORDER);
        for (int i = 0; i < 4; ++i) {
            Recording recording{time_text(kTriggerSecond + 2 * i) + ",500", noise(2000)};
            // Gives devices 1, 1, 2 and 3. Only two devices were added, so the last recording
            // refers to one that does not exist.
            recording.device_id = static_cast<std::int16_t>(std::max(i, 1));
            // 1, 2 and 4 are single bits of a writer mask. 5 is two of them together, which lets
            // the tests tell a mask match from an equal writer.
            recording.mv_writer = i < 3 ? 1 << i : 5;
            recording.type.group.group_id = recording.analog().quantity = static_cast<std::int16_t>(i);
            recording.analog().start_time = kTriggerSecond + 4.25;  // counts only for writer 4, which times itself
            recording.analog().end_time = kTriggerSecond + 5;
            set_text(recording.substation_name, i == 1 ? "North" : "South");
            ASSERT_OK(storeRecording(&recording, kWholeRecording));
        }
        // Gives channel 1 of device 1 an assignment and device 2 a region and substation, so that
        // filters can match through the channel as well as through the device.
        auto channel = analog_channel(1, 1, 1);
        channel.substation_id = 3;
        channel.element_id = 9;
        ASSERT_OK(storeAnalogChannel(&channel, KD_ASSIGNMENT));
        committed("UPDATE _device_ SET region_id = 7, substation_id = 4 WHERE device_id = 2");
    }

    // A filter setting and the record ids that it must leave, in order. The setting is a plain
    // function pointer, so the lambdas in the tables cannot capture anything.
    struct Case {
        void (*set)(DirFilter&);
        std::vector<int> ids;
    };

    // Each case gets a new Dir, because a filled one is refused by the load. initRecordingDir
    // comes before the case's own setting, as it puts the filter into the state that restricts
    // nothing. The index in the failure text is the distance of the case from the start of the
    // vector.
    template <class Record, class Load>
    static void expect_ids(Load load, std::vector<Case> const& cases) {
        for (Case const& c : cases) {
            LocalDir dir;
            initRecordingDir(&dir);
            c.set(dir.filter);
            ASSERT_OK(load(&dir));
            EXPECT_EQ(EACH(Record, record_id, dir), c.ids) << "case " << &c - cases.data();
        }
    }
};

// Recording 4 does not appear in any result, not even without a filter, because its device is
// gone. Times are compared in whole seconds, so recording 2 at 2.5 s matches second 2. A region of
// 0 is a real condition: it drops recording 3, whose device is in region 7.
TEST_F(Directories, RecordingsAreFilteredAndComeOldestFirst) {
    expect_ids<RecordingRecord>(
        [](Dir* dir) { return loadRecordingDir(dir, 0); },
        {{[](DirFilter&) {}, {1, 2, 3}},
         {[](DirFilter& f) { f.filter_start_time = f.filter_end_time = kTriggerSecond + 2; }, {2}},
         {[](DirFilter& f) { f.filter_device_id = 2; }, {3}},
         {[](DirFilter& f) { f.filter_writer_mask = 5; }, {1, 3}},
         {[](DirFilter& f) { f.filter_region_id = 0; }, {1, 2}},
         {[](DirFilter& f) { f.filter_gateway_id = f.filter_reason = f.filter_binary_index = 0; }, {1, 2, 3}},
         {[](DirFilter& f) { f.filter_device_type_mask = KD_KIND_QUALITY_RECORDER; }, {3}},
         {[](DirFilter& f) { f.filter_group_id = 1; }, {2}},
         {[](DirFilter& f) { f.filter_dau_id = f.filter_chn_id = 1; }, {}},
         {[](DirFilter& f) { f.filter_nominal_voltage = f.filter_element_id = 0; }, {1, 2, 3}},
         {[](DirFilter& f) { f.filter_substation_id = 0, set_text(f.filter_substation_name, "North"); }, {2}}});

    LocalDir newest;
    initRecordingDir(&newest);
    std::int32_t total = 0;
    // The limit of 2 keeps the newest recordings, 2 and 3, still with the older one first, while
    // total counts all three that match.
    ASSERT_OK(loadRecordingDirFromDatabase(&newest, 2, &total));
    EXPECT_THAT(EACH(RecordingRecord, record_id, newest), ElementsAre(2, 3));
    EXPECT_EQ(total, 3);
    auto const both = elements<RecordingRecord>(newest);
    EXPECT_EQ(compareRecordings(&both[0], &both[1]), -1);
    // newest is already filled. Loading into it again is refused, since that would lose the array
    // it holds.
    EXPECT_EQ(loadRecordingDir(&newest, 0), KD_WRONG_PARAMETER);
}

// Unlike the list of recordings, this one includes recording 4 of the missing device. A channel
// matches if its samples touch the interval: second 3 lies within 2.4 to 3.4, but second 2 falls
// in the gap between 1.4 and 2.4. Mask 6 takes writer 5 as well, because 5 & 6 is 4.
TEST_F(Directories, ChannelRecordingsAreFilteredByOverlapAndAssignment) {
    expect_ids<AnalogChannelRecordingRecord>(
        loadAnalogChannelRecordingDir,
        {{[](DirFilter&) {}, {1, 2, 3, 4}},
         {[](DirFilter& f) { f.filter_start_time = f.filter_end_time = kTriggerSecond + 3; }, {2}},
         {[](DirFilter& f) { f.filter_start_time = f.filter_end_time = kTriggerSecond + 2; }, {}},
         {[](DirFilter& f) { f.filter_writer_mask = 6; }, {2, 3, 4}},
         {[](DirFilter& f) { f.filter_quantity = 2; }, {3}},
         {[](DirFilter& f) { f.filter_element_id = 9; }, {1, 2}},
         {[](DirFilter& f) { f.filter_substation_id = 4; }, {3}}});
    expect_ids<BinaryChannelRecordingRecord>(
        loadBinaryChannelRecordingDir, {{[](DirFilter& f) { f.filter_device_id = 1; }, {1, 2}},
                                        {[](DirFilter& f) { f.filter_record_id = 4, f.filter_quantity = -1; }, {4}},
                                        {[](DirFilter& f) { f.filter_quantity = -3; }, {}}});
}

// The second argument chooses the earliest start with 0 and the latest end with 1, both cut to
// whole seconds. A mask without writers gives -1.
TEST_F(Directories, ExtremeTimesAreThoseOfTheSingleWritersInTheMask) {
    DirFilter filter{};
    EXPECT_EQ(getAnalogChannelRecordingExtTime(&filter, 0), -1);
    filter.filter_writer_mask = 5;
    // Mask 5 covers writers 1 and 4. The earliest start is that of recording 1, at 0.4 s, which is
    // cut to second 0.
    EXPECT_EQ(getAnalogChannelRecordingExtTime(&filter, 0), kTriggerSecond);
    filter.filter_dau_id = 1;
    filter.filter_element_id = 9;
    // Element 9 is assigned to the channel of device 1, which leaves recording 1 of the writers in
    // the mask. It ends at 1.4 s, hence + 1.
    EXPECT_EQ(getAnalogChannelRecordingExtTime(&filter, 1), kTriggerSecond + 1);
    filter.filter_writer_mask = 4;
    filter.filter_element_id = 0;
    // Writer 4 made recording 3, which begins at 4.25 s by its own time.
    EXPECT_EQ(getAnalogChannelRecordingExtTime(&filter, 0), kTriggerSecond + 4);
}

// Recordings 1 to 3 were triggered at 01.500, 03.500 and 05.500, and the set reaches 2 s to both
// sides, ends included. One millisecond later, recording 1 is 2.001 s away and drops out; one
// earlier, recording 3 does.
TEST_F(Directories, ASetHoldsTheRecordingsAroundAMomentToTheMillisecond) {
    auto const members = [](char const* time, std::vector<std::int32_t> const& devices, std::uint32_t writers) {
        RecordingSetRecord set{allocate_copy(raw_bytes(std::span{devices})),
                               static_cast<std::int16_t>(devices.size()),
                               writers,
                               "",
                               2,
                               0,
                               0};
        set_text(set.time, time);
        EXPECT_OK(loadRecordingSet(&set, KD_CHANNELS | KD_VALUES));
        // The temporary Dir only lends the set's array to EACH. The ids have to be read before the
        // contents are deleted in the next step.
        auto ids =
            EACH(RecordingRecord, record_id, (Dir{sizeof(RecordingRecord), set.nCountRecordings, set.hRecordings, {}}));
        deleteRecordingSetContents(&set);
        // The device list was allocated here and is not released with the contents of the set, so
        // it needs its own call.
        GlobalFree(set.hDevices);
        return ids;
    };
    EXPECT_THAT(members("05.03.2009 14:22:03,500", {}, 8), ElementsAre(1, 2, 3));
    EXPECT_THAT(members("05.03.2009 14:22:03,501", {}, 0), ElementsAre(2, 3));
    EXPECT_THAT(members("05.03.2009 14:22:03,499", {1, 2}, 0), ElementsAre(1, 2));
    // Recording 1 is of the same device and in reach, but its writer 1 is not in mask 6.
    EXPECT_THAT(members("05.03.2009 14:22:03,500", {1}, 6), ElementsAre(2));
}

// The Dir takes over the handle of the array and not a copy of the values, so the array is
// released through the Dir and the recording is left with a handle to nothing.
TEST_F(Directories, TheAnalogArrayOfARecordingCanBeHandedOverAsADir) {
    RecordingRecord recording{};
    recording.record_id = 1;
    ASSERT_OK(loadRecording(&recording, kWholeRecording));
    Dir view;
    makeAnalogChannelRecordingDir(&recording, &view);
    EXPECT_THAT(EACH(AnalogChannelRecordingRecord, values_len, view), ElementsAre(2000));
    ASSERT_OK(deleteAnalogChannelRecordingDirContents(&view));
    ASSERT_OK(deleteRecordingContents(&recording));  // Its stale handle frees nothing twice.
}

}  // namespace
}  // namespace kd_dat::test
