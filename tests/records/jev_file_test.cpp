/*
 * Writes headers, channels and sample blocks to a temporary file, seeks back and reads them again,
 * so that writer and reader are checked against each other. Fixed bytes cover what a round trip
 * cannot: the layout on disk and a type that can be read but not written. Reads and writes share
 * one file position, so each pass depends on the seek before it.
 */
#include "records/jev_file.hpp"

#include <gmock/gmock.h>

#include "records/status_codes.hpp"
#include "support/files.hpp"

namespace qxeva {
namespace {

using namespace std::string_view_literals;

class JevFile : public ::testing::Test {
protected:
    test::TempDirectory directory;
    platform::File file{directory.write("x.jev", ""), platform::OpenMode::kUpdate};
    std::vector<double> samples;
};

TEST_F(JevFile, HeaderAndChannelKeepTheirSizesAndFields) {
    JevHeader header;
    header.magic = "other";
    header.texts[3] = "after the dates";
    header.dates[2].tm_year = 95;
    JevChannel channel;
    channel.long_integer = -7;
    ASSERT_EQ(jev_write_header(file, header), kOk);
    ASSERT_EQ(jev_write_channel(file, channel), kOk);
    ASSERT_EQ(file.size(), 512 + 256);
    // The year 95 is stored as 1995, low byte first: 203 + 7 * 256. The byte 15 before the text is
    // its length.
    EXPECT_EQ(test::contents(directory.path("x.jev")).substr(127, 14), "\313\7\1\0\1\0\0\0\17after"sv);

    // Resetting both makes sure that the values compared below come from the file.
    jev_init_header(header);
    jev_init_channel(channel);
    file.seek(0);
    ASSERT_EQ(jev_read_header(file, header), kOk);
    ASSERT_EQ(jev_read_channel(file, channel), kOk);
    EXPECT_EQ(std::tie(header.magic, header.dates[2].tm_year, channel.long_integer), std::tuple(kJevMagic, 95, -7));
    EXPECT_EQ(jev_read_channel(file, channel), kJevChannelNotRead);
}

TEST_F(JevFile, SamplesOfEveryWritableTypeComeBack) {
    // The values lie at the limits of their types or are compared exactly: 0.25 has no rounding
    // error as a float, and -70000 does not fit 16 bits.
    std::pair<JevType, std::vector<double>> const cases[] = {
        {JevType::kByte, {0, 255}},
        {JevType::kInt16, {-32768, 1}},
        {JevType::kUint16, {65535}},
        {JevType::kInt32, {-70000}},
        {JevType::kFloat, {0.25}},
        {JevType::kDouble, {0.1}},
        {JevType::kExtended, {0, -0.1, 1e300, HUGE_VAL}},
        {JevType::kBoolean, {1, 0, 0, 1, 1, 0, 0, 0}},
    };
    for (auto const& [type, values] : cases) {
        file.seek(0);
        ASSERT_EQ(jev_write_samples(file, values, type), kOk);
        file.seek(0);
        ASSERT_EQ(jev_read_samples(file, samples, type, values.size()), kOk);
        EXPECT_EQ(samples, values);
    }
}

TEST_F(JevFile, OldRealsHaveTheirKnownValuesAndBadBlocksTheirCodes) {
    // Three reals of 6 bytes and one of 10 fill the file. The third starts with a zero byte and
    // reads as 0 whatever follows it.
    file.write("\201\0\0\0\0\0\204\0\0\0\0\240\0\1\2\3\4\5\0\0\0\0\0\0\0\300\0\100"sv);
    file.seek(0);
    ASSERT_EQ(jev_read_samples(file, samples, JevType::kReal48, 3), kOk);
    EXPECT_THAT(samples, ::testing::ElementsAre(1.0, -10.0, 0.0));
    ASSERT_EQ(jev_read_samples(file, samples, JevType::kExtended, 1), kOk);
    EXPECT_THAT(samples, ::testing::ElementsAre(3.0));

    EXPECT_EQ(jev_read_samples(file, samples, JevType::kByte, 1), kJevSamplesNotRead);
    // The file is at its end, yet the count and the type are reported first.
    EXPECT_EQ(jev_read_samples(file, samples, JevType::kBoolean, 7), kJevBooleanCount);
    EXPECT_EQ(jev_read_samples(file, samples, JevType{10}, 1), kJevUnknownType);
    EXPECT_EQ(jev_write_samples(file, samples, JevType::kReal48), kJevTypeNotWritable);
}

}  // namespace
}  // namespace qxeva
