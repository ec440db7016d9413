// Rows that another program has damaged load with what is stored, and claim no memory beyond it.
#include "tests/kd_dat/database_fixture.hpp"

namespace kd_dat::test {
namespace {

// Bound on the block of a loaded channel. Six bytes are stored, so a block sized by the damaged
// length of 2147483647 would far exceed it.
constexpr std::size_t kPartValues = 32768;

TEST_F(Database, LengthsBeyondTheStoredBytesGiveTheBytesAndNoMoreMemory) {
    std::int32_t text_id = 0;
    ASSERT_OK(storeTextEx(&text_id, "text", 4));
    MessageListRecord list{5, 4, allocate_copy(std::string_view{"list"})};
    ASSERT_OK(storeMessageList(&list));
    GlobalFree(list.hMessageList);
    Recording stored{"05.03.2009 14:22:01,007", "values"};
    ASSERT_OK(storeRecording(&stored, kWholeRecording));
    // The lengths now claim 2147483647 bytes, while the bytes stored beside them stay as they
    // were.
    committed(
        "UPDATE text SET text_len = 2147483647; UPDATE message_list SET part_len = 2147483647;"
        "UPDATE channel_recording SET values_len = 2147483647");

    TextRecord text{text_id, 0, 0};
    ASSERT_OK(loadText(&text));
    // A text's block ends in a zero that text_len does not count: 5 bytes for a length of 4. A
    // message list, below, has no such zero.
    EXPECT_EQ(std::string_view(bytes_of(text.hText).data(), bytes_of(text.hText).size()), std::string_view("text", 5));
    EXPECT_FIELD(text.text_len, 4);
    deleteTextContents(&text);

    list = {5, 0, 0};
    ASSERT_OK(loadMessageList(&list));
    EXPECT_EQ(std::string_view(bytes_of(list.hMessageList).data(), bytes_of(list.hMessageList).size()), "list");
    EXPECT_FIELD(list.length, 4);
    deleteMessageListContents(&list);

    Recording loaded{stored.record_id};
    ASSERT_OK(loadRecording(&loaded, kWholeRecording));
    EXPECT_EQ(values_of(loaded.analog()), "values");
    EXPECT_EQ(values_of(loaded.binary()), "values");
    EXPECT_LE(bytes_of(loaded.analog().hValues).size(), kPartValues);
    EXPECT_LE(bytes_of(loaded.binary().hValues).size(), kPartValues);
}

TEST_F(Database, AChannelWithoutPartsStillGetsTheBlockThatWasAskedFor) {
    AnalogChannelRecordingRecord channel{};
    channel.record_id = channel.device_id = channel.dau_id = channel.chn_id = channel.value_type = 1;
    // Goes in as the size wanted, 100, and comes back as the number of bytes found, 0. The block
    // keeps the wanted size, so its size must not be taken for the number of values.
    channel.values_len = 100;
    ASSERT_OK(loadAnalogChannelRecording(&channel, KD_VALUES));
    EXPECT_FIELD(channel.values_len, 0);
    EXPECT_EQ(bytes_of(channel.hValues).size(), 100U);
    deleteChannelRecordingContents(&channel, nullptr);
}

}  // namespace
}  // namespace kd_dat::test
