/*
 * Converts COMTRADE records into the binary record file and reads the stored series back to
 * compare samples, messages and notes of damage. A ComtradeRecord supplies the configuration and
 * data texts; queue() writes them to a temporary directory, runs the prescan and links the
 * channels, and the conversion then works on the QueuedFile this leaves in `records`. values() and
 * bits() decode one stored series each. The conversion also updates the QueuedFile, so tests look
 * at its sample count and data_damage afterwards. The last two tests read delimited text directly,
 * without a record.
 */
#include <cerrno>
#include <cstring>
#include <optional>
#include <tuple>

#include <gmock/gmock.h>

#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "records/bin_file.hpp"
#include "records/comtrade_config.hpp"
#include "records/comtrade_conversion.hpp"
#include "records/comtrade_data.hpp"
#include "records/comtrade_prescan.hpp"
#include "records/delimited_text.hpp"
#include "records/record_queue.hpp"
#include "records/status_codes.hpp"
#include "support/comtrade_record.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using namespace bx::bxetr;
using test::ComtradeRecord;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

/// The data file of the first samples of `rows`, each numbered as `numbers` says in place of its own.
std::string renumbered(ComtradeRecord const& rows, std::vector<std::uint32_t> const& numbers) {
    std::string const data = rows.dat();
    // Binary samples all have the same size, so it follows from the length of the data and the
    // number of rows. The first analog channel supplies that number and must not be empty.
    // `numbers` may be shorter than the rows, but not longer.
    std::size_t const size = rows.binary ? data.size() / rows.analog.front().size() : 0;
    std::string dat;
    for (std::size_t i = 0, at = 0; i < numbers.size(); ++i) {
        if (rows.binary) {
            std::string sample = data.substr(i * size, size);
            // A binary sample begins with its number in 32 bits, so overwriting the first four
            // bytes renumbers it and leaves the time stamp and the channels alone.
            std::memcpy(sample.data(), &numbers[i], sizeof numbers[i]);
            dat += sample;
        } else {
            // The piece taken includes its line end, and everything from the first comma on is
            // copied unchanged behind the new number.
            std::size_t const end = data.find('\n', at) + 1;
            std::string_view const line = std::string_view{data}.substr(at, end - at);
            dat += std::to_string(numbers[i]).append(line.substr(line.find(',')));
            at = end;
        }
    }
    return dat;
}

class Conversion : public ::testing::Test {
protected:
    // Writes both files, puts the record through the prescan and links all its channels, so that
    // each is converted unless a test removes it. The files are called x.cfg and x.dat whatever
    // `name` says; `name` is just the spelling handed to the queue. The queue is emptied first, so
    // a reference returned by an earlier call must not be used any more.
    QueuedFile& queue(ComtradeRecord const& source, std::string const& data, char const* name = "x.dat") {
        directory.write("x.cfg", source.cfg());
        directory.write("x.dat", data);
        records.clear();
        EXPECT_EQ(dfq_queue_dat(records, QueuedFileKind::DFQ_COMTRADE, directory.path(name)), kOk);
        test::link_all_channels(records.front());
        return records.front();
    }

    Status convert(ComtradeRecord const& source, std::string const& data) {
        return test::convert(queue(source, data), bin_path);
    }

    // Applies the stored factor and offset to the raw samples, so results are in the channel's
    // unit and not in raw counts. Series 0 holds the time stamps; the written analog channels
    // follow from 1, and the written digital channels come after them.
    std::vector<double> values(std::size_t number) const {
        BxSeries const stored = read_bin_series(bin_path, number);
        BxValueSeries<std::int32_t, double> const series{stored.getSeriesType(), stored.getDataSize(), stored.getKind(),
                                                         stored.getData()};
        std::vector<double> result;
        for (auto const raw : series.getSamples()) {
            result.push_back(raw * series.getCoefficients().at(0) + series.getCoefficients().at(1));
        }
        return result;
    }

    Bytes bits(std::size_t number) const {
        BxSeries const stored = read_bin_series(bin_path, number);
        return BxBoolSeries{stored.getDataSize(), stored.getEncoding(), stored.getData()}.getBits();
    }

    test::MessageLog log;
    test::TempDirectory directory;
    std::string bin_path = directory.path("x.bin");
    RecordQueue records;
};

TEST_F(Conversion, EveryLayoutGivesTheSameSamples) {
    constexpr int kSamples = 3000;  // several blocks of either reader
    // Seventeen digital channels do not fit in one 16-bit word of a binary sample, so the second
    // word is exercised too.
    ComtradeRecord source{.analog = {{}, {}}, .digital = std::vector<Bytes>(17)};
    for (int i = 0; i < kSamples; ++i) {
        source.analog[0].push_back(i * 10 - 15000);
        source.analog[1].push_back(-i);
        // Channel k changes its state every k + 1 samples: channel 0 gives 0, 1, 0, 1 and channel
        // 1 gives 0, 0, 1, 1. As no two channels are alike, a mix-up of bits or words shows.
        for (int k = 0; k < 17; ++k) source.digital[k].push_back(i / (k + 1) % 2);
    }
    // The three low bits of `variant` choose the revision, the line end and the data format, which
    // gives all eight combinations; variant 5, for example, is binary data of 1991 with a plain
    // line end.
    for (int variant = 0; variant < 8; ++variant) {
        SCOPED_TRACE(variant);
        source.revision_year = (variant & 1) != 0 ? 1991 : 1999;
        source.line_end = (variant & 2) != 0 ? "\r\n" : "\n";
        source.binary = (variant & 4) != 0;
        ASSERT_EQ(convert(source, source.dat()), kOk);
        EXPECT_THAT(values(1), ::testing::ElementsAreArray(source.analog[0]));
        EXPECT_THAT(values(2), ::testing::ElementsAreArray(source.analog[1]));
        for (int k = 0; k < 17; ++k) EXPECT_EQ(bits(3 + k), source.digital[k]) << k;
    }
    EXPECT_EQ(records.front().kind, QueuedFileKind::DFQ_BIN);
    EXPECT_THAT(log.codes(), ElementsAre());
}

TEST_F(Conversion, SecondaryKilovoltsComeBackAsPrimaryVolts) {
    // Raw 20 gives 20 * 0.1 + 0.5 = 2.5 kV, which is 2500 V secondary and, by the ratio 100:1,
    // 250000 V primary. The declared range is wide because raw 70000 must lie within it.
    ComtradeRecord const source{.scaling = "kV,0.1,0.5,0,-99999,99998", .ratio = ",100,1,S", .analog = {{20, 70000}}};
    ASSERT_EQ(convert(source, source.dat()), kOk);
    EXPECT_THAT(values(1), ElementsAre(250000.0, 700050000.0));
}

TEST_F(Conversion, OnlyLinkedChannelsAreWrittenWhicheverFileWasNamed) {
    ComtradeRecord const source{.analog = {{1}, {2}, {3}}, .digital = {{0}, {1}}};
    for (char const* name : {"x.cfg", "X.CFG", "X.DAT"}) {
        QueuedFile& record = queue(source, source.dat(), name);
        record.analog_channels.erase(record.analog_channels.begin() + 1);
        // Left are analog channels 1 and 3 and digital channel 2. The stored series are numbered
        // without gaps, so analog channel 3 is found as series 2 and digital channel 2 as series
        // 3, and there is no series 4.
        record.binary_channels.erase(record.binary_channels.begin());
        ASSERT_EQ(test::convert(record, bin_path), kOk);
        EXPECT_THAT(values(2), ElementsAre(3));
        EXPECT_THAT(bits(3), ElementsAre(1));
        EXPECT_THROW(bits(4), BxetrException);
        EXPECT_EQ(record.analog_channels[1].adc_min, -32767);
    }
}

TEST_F(Conversion, AsciiDataAsRecordersWriteThem) {
    // Separators may be mixed, blanks and a plus sign are accepted, and 007 is decimal 7. The
    // marks 99999 and 999999 repeat the sample before, or give 0 where there is none. The byte
    // \032 ends the text, so the row behind it is not read and two samples remain. The fourth row
    // of the second case lies beyond the three announced.
    struct {
        char const* data;
        std::vector<double> expected;
    } const cases[] = {
        {" 1,  0;\t+5\n2,1,-6\n3,2,007", {5, -6, 7}},    {"1,0,5\n2,1,6\n3,2,7\n4,3,8\n5,\n", {5, 6, 7}},
        {"1,0,5\n2,999999,6\n3,2,7\n", {5, 6, 7}},       {"999998,0,5\n999999,1,6\n1000000,2,7\n", {5, 6, 7}},
        {"1,0,99999\n2,1,6\n3,2,99999\n", {0, 6, 6}},    {"1,0,5\n2,1,999999\n3,2,7\n", {5, 5, 7}},
        {"1,0,5\r\n2,1,6\r\n\r\n\0323,2,7\r\n", {5, 6}}, {"", {}},
        {"1,0,5\n2,1, \t,\n3,2,7", {5, 5, 7}},
    };
    for (auto const& [data, expected] : cases) {
        log.clear();
        ASSERT_EQ(convert({.analog = {{0, 0, 0}}}, data), kOk) << data;
        EXPECT_EQ(values(1), expected) << data;
        EXPECT_EQ(records.front().sample_count, std::ssize(expected));
        // The time is that of the end of the last sample's period: three samples at 1 ms give
        // 0.003, not 0.002.
        EXPECT_DOUBLE_EQ(records.front().times.last_sample_time, 0.001 * std::ssize(expected));
        EXPECT_EQ(log.count(kDatShorterThanAnnounced), expected.size() < 3 ? 1 : 0);
    }
}

TEST_F(Conversion, AMarkOfAMissingSampleIsAValueWhereTheDeclaredRangeHoldsIt) {
    // 99999 and 999999 mark a missing sample just where the declared range excludes them. Within
    // -999900 to 999900 the first is a value and the second is a mark, which repeats the 99999
    // before it; within -50000 to 50000 both are marks and repeat the 5.
    struct {
        char const* declared;
        std::vector<double> expected;
    } const cases[] = {
        {"-999900,999900", {5, 99999, 99999, -3}},
        {"-50000,50000", {5, 5, 5, -3}},
        {"-999999,999999", {5, 99999, 999999, -3}},
        {"0,1000", {5, 5, 5, -3}},
    };
    for (auto const& [declared, expected] : cases) {
        log.clear();
        ComtradeRecord const source{.scaling = std::string{"V,1,0,0,"} + declared, .analog = {{5, 99999, 999999, -3}}};
        ASSERT_EQ(convert(source, source.dat()), kOk) << declared;
        EXPECT_EQ(values(1), expected) << declared;
        EXPECT_EQ(log.count(kDatShorterThanAnnounced), 0);
    }

    // A digital channel holds 0 and 1; the marks repeat the state before.
    ASSERT_EQ(convert({.digital = {{0, 0, 0, 0}}}, "1,0,1\n2,1,999999\n3,2,99999\n4,3,0\n"), kOk);
    EXPECT_THAT(bits(1), ElementsAre(1, 1, 1, 0));
}

TEST_F(Conversion, AFieldThatIsNoWholeNumberIsReadAsWhatItMeansAndNamed) {
    // Fractions are rounded to the nearest whole number, with halves away from zero, so -6.5
    // becomes -7. A field must be a number as a whole: "12abc" is not read as 12 but counts as
    // missing. Numbers beyond 32 bits take the nearest limit.
    struct {
        char const* field;
        double expected;  ///< 5, the value before, where the field means none
        char const* said;
    } const cases[] = {
        {"12.7", 13, "read as 13"},
        {"-6.5", -7, "read as -7"},
        {"1e5", 100000, "read as 100000"},
        {"3.2768e4", 32768, "read as 32768"},
        {"abc", 5, "taken as a missing sample"},
        {"12abc", 5, "taken as a missing sample"},
        {"nan", 5, "taken as a missing sample"},
        {"", 5, "taken as a missing sample"},
        {"99999999999", 2147483647, "read as 2147483647, the largest sample of 32 bits"},
        {"-1e12", -2147483648, "read as -2147483648, the smallest sample of 32 bits"},
    };
    for (auto const& [field, expected, said] : cases) {
        log.clear();
        // The field under test stands between a 5 and a 7, so a repeated sample shows as 5 and the
        // 7 proves that the next line is read in step again.
        std::string const data = std::string{"1,0,5,1\n2,1,"} + field + ",1\n3,2,7,1\n";
        ASSERT_EQ(convert({.analog = {{0, 0, 0}, {0, 0, 0}}}, data), kOk) << field;
        EXPECT_THAT(values(1), ElementsAre(5, expected, 7)) << field;
        EXPECT_EQ(log.count(kDataFieldNotWhole), 1) << field;
        // A field that is no number is said with its line, quoted whole; one read as a number with its column.
        bool const missing = std::string_view{said} == "taken as a missing sample";
        EXPECT_THAT(log.detail_of(kDataFieldNotWhole),
                    HasSubstr(missing ? str_printf("line 2, \"2,1,%s,1\": 1 field is no number, taken as a missing "
                                                   "sample of sample 2, in ",
                                                   field)
                                      : str_printf("analog channel 1 (A1): 1 field is no whole number of 32 bits, the "
                                                   "first \"%s\" on line 2, %s, in ",
                                                   field, said)));
        EXPECT_THAT(log.detail_of(kDataFieldNotWhole), HasSubstr("x.dat"));
    }

    // Two semicolons hold an empty field as two commas do, and an empty time stamp is a missing one.
    log.clear();
    ASSERT_EQ(convert({.analog = {{0, 0, 0}, {0, 0, 0}}}, "1;0;5;1\n2;;;2\n3,2,7,3\n"), kOk);
    EXPECT_THAT(values(1), ElementsAre(5, 5, 7));
    EXPECT_THAT(values(2), ElementsAre(1, 2, 3));
    BxSeries const stored = read_bin_series(bin_path, 0);
    BxValueSeries<std::int32_t, float> const stamps{stored.getSeriesType(), stored.getDataSize(), stored.getKind(),
                                                    stored.getData()};
    // The empty stamp on the second line repeats the 0 before it.
    EXPECT_THAT(stamps.getSamples(), ElementsAre(0, 0, 2));
    EXPECT_EQ(log.count(kDataFieldNotWhole), 1);  // one line, however many of its fields

    // Fields read as numbers are counted for each channel, and the time stamps are a column as well; fields that are
    // no numbers once for their line.
    log.clear();
    ASSERT_EQ(convert({.analog = {{0, 0, 0}}, .digital = {{0, 0, 0}}}, "1,0.4,1.5,1\n2,1,x,y\n3,2,2.5,0.6\n"), kOk);
    EXPECT_THAT(values(1), ElementsAre(2, 2, 3));
    EXPECT_THAT(bits(2), ElementsAre(1, 1, 1));
    EXPECT_EQ(log.count(kDataFieldNotWhole), 4);
    EXPECT_THAT(log.lines(QX_SEVERITY_WARNING),
                HasSubstr("time stamp: 1 field is no whole number, the first \"0.4\" on line 1, read as 0"));
    EXPECT_THAT(log.lines(QX_SEVERITY_WARNING),
                HasSubstr("analog channel 1 (A1): 2 fields are no whole numbers of 32 bits, "
                          "the first \"1.5\" on line 1, read as 2"));
    EXPECT_THAT(log.lines(QX_SEVERITY_WARNING), HasSubstr("digital channel 1 (D1): 1 field is no whole number of "
                                                          "32 bits, the first \"0.6\" on line 3, read as 1"));
    EXPECT_THAT(log.lines(QX_SEVERITY_WARNING),
                HasSubstr("line 2, \"2,1,x,y\": 2 fields are no numbers, taken as a missing sample of sample 2"));
}

TEST_F(Conversion, AWideRecordIsReadWhateverTheLengthOfItsLines) {
    constexpr std::size_t kAnalog = 255;
    constexpr std::size_t kDigital = 512;
    ComtradeRecord source{.analog = std::vector<std::vector<std::int32_t>>(kAnalog),
                          .digital = std::vector<Bytes>(kDigital)};
    for (std::size_t k = 0; k < kAnalog; ++k) source.analog[k] = {-32767 + static_cast<int>(k), static_cast<int>(k)};
    for (std::size_t k = 0; k < kDigital; ++k) source.digital[k] = {static_cast<std::uint8_t>(k % 2), 1};
    // Makes sure that the record is wide enough for the test to mean something: its first line
    // alone has to exceed 2400 characters.
    ASSERT_GT(source.dat().find('\n'), 2400U);
    ASSERT_EQ(convert(source, source.dat()), kOk);
    EXPECT_THAT(values(kAnalog), ElementsAre(-32767 + 254, 254));
    // Series 767 is the last digital channel, k = 511, whose first sample is 511 % 2 = 1; the one
    // before it begins with 0. Lost or shifted fields at the end of the long line would show here.
    EXPECT_THAT(bits(kAnalog + kDigital), ElementsAre(1, 1));
    EXPECT_THAT(bits(kAnalog + kDigital - 1), ElementsAre(0, 1));
    EXPECT_THAT(log.codes(), ElementsAre());
}

TEST_F(Conversion, SamplesBeyondTheDeclaredRangeAreKeptAndNamedOnceForTheirChannel) {
    // Declared within 16 bits, as by a recorder whose samples reach about 99,000; 99999 marks a missing sample.
    ComtradeRecord const ascii{.analog = {{7000, 99000, -70000, 99999, 8}, {1, -2, 3, 4, 5}}};
    ASSERT_EQ(convert(ascii, ascii.dat()), kOk);
    // 99999 lies outside the declared range and is therefore a mark, which repeats -70000. 99000
    // and -70000 lie outside as well but are no marks, so they are kept, and the message names the
    // first of them.
    EXPECT_THAT(values(1), ElementsAre(7000, 99000, -70000, -70000, 8));
    EXPECT_THAT(values(2), ElementsAre(1, -2, 3, 4, 5));
    // The width of a stored series follows its samples and not the declared range: channel 1 needs
    // 32 bits for 99000 although it is declared within 16, while channel 2 stays at 16.
    EXPECT_EQ(read_bin_series(bin_path, 1).getSeriesType(), kValues32);
    EXPECT_EQ(read_bin_series(bin_path, 2).getSeriesType(), kValues16);
    EXPECT_THAT(log.codes(), ElementsAre(kSampleBeyondDeclaredRange));
    EXPECT_THAT(log.detail_of(kSampleBeyondDeclaredRange),
                HasSubstr("channel 1 (A1), declared -32767 to 32767, sample 99000 kept as it is, in "));

    log.clear();
    ComtradeRecord const binary{
        .binary = true, .scaling = "V,1,0,0,-1000,1000", .analog = {{5, -2000, 1500}, {0, 0, 0}}};
    ASSERT_EQ(convert(binary, binary.dat()), kOk);
    EXPECT_THAT(values(1), ElementsAre(5, -2000, 1500));
    EXPECT_THAT(log.codes(), ElementsAre(kSampleBeyondDeclaredRange));
    EXPECT_THAT(log.detail_of(kSampleBeyondDeclaredRange),
                HasSubstr("channel 1 (A1), declared -1000 to 1000, sample -2000 kept as it is"));

    // A field beyond 32 bits cannot be kept as it is.
    log.clear();
    ASSERT_EQ(convert({.analog = {{0, 0}}}, "1,0,5\n2,1,99999999999\n"), kOk);
    EXPECT_THAT(log.detail_of(kSampleBeyondDeclaredRange),
                HasSubstr("declared -32767 to 32767, sample 2147483647 in place of a larger one, in "));

    // A digital sample is set when it is not 0, even where its byte would be.
    ASSERT_EQ(convert({.digital = {{0, 0, 0}}}, "1,0,256\n2,1,0\n3,2,1\n"), kOk);
    EXPECT_THAT(bits(1), ElementsAre(1, 0, 1));
}

TEST_F(Conversion, BinaryDataMayMissSamplesOrEndWithinOne) {
    ComtradeRecord source{.binary = true, .analog = {{-32768, 5, -32768, 7}}};
    // A sample takes 10 bytes here: 4 for the number, 4 for the time stamp and 2 for the channel.
    // Of 39 bytes, three samples are whole and the fourth lacks its last byte, so it is dropped.
    // -32768 marks a missing sample, which gives 0 at the start and repeats the 5 later.
    ASSERT_EQ(convert(source, source.dat().substr(0, 39)), kOk);
    EXPECT_THAT(values(1), ElementsAre(0, 5, 5));

    // Once the declared range contains -32768 it is an ordinary value, as with the marks of ASCII
    // data.
    source.scaling = "V,1,0,0,-32768,32767";
    ASSERT_EQ(convert(source, source.dat()), kOk);
    EXPECT_THAT(values(1), ElementsAre(-32768, 5, -32768, 7));
}

TEST_F(Conversion, OnlyTheSamplesWithinTheLimitAreReadAndKept) {
    constexpr int kSamples = 50;
    constexpr std::uint32_t kLimit = 20;
    ComtradeRecord source{.analog = {{}}, .digital = {{}}};
    for (int i = 0; i < kSamples; ++i) {
        source.analog[0].push_back(i);
        source.digital[0].push_back(i % 2);
    }
    for (bool const binary : {false, true}) {
        SCOPED_TRACE(binary);
        source.binary = binary;
        QueuedFile& record = queue(source, source.dat());
        ASSERT_EQ(test::convert(record, bin_path, kLimit), kOk);
        EXPECT_THAT(values(1), ::testing::ElementsAreArray(std::span{source.analog[0]}.first(kLimit)));
        EXPECT_EQ(bits(2).size(), kLimit);
        // The limit shortens what is stored, while the count in the record still tells the true
        // length of 50.
        EXPECT_EQ(record.sample_count, kSamples) << "the record is as long as it was";

        // A data file that ends before the limit is still shorter than announced.
        std::string const dat = source.dat();
        // Cuts the data behind the tenth sample. A binary sample has 8 bytes of number and time
        // stamp, 2 for the analog channel and 2 for the word of digital states; in the text, the
        // cut falls just before the line numbered 11.
        std::size_t const ten_samples = binary ? 10 * (8 + 2 + 2) : dat.find("\n11,") + 1;
        ASSERT_EQ(test::convert(queue(source, dat.substr(0, ten_samples)), bin_path, kLimit), kOk);
        EXPECT_EQ(records.front().sample_count, 10);
    }
    // The log is not cleared within the loop, so these are the two cut files, one of each format.
    // Stopping at the limit posts nothing.
    EXPECT_EQ(log.count(kDatShorterThanAnnounced), 2);
}

TEST_F(Conversion, TheDataFileIsTheOneThatTheRecordsNameSpells) {
    ComtradeRecord const source{.analog = {{1}}};
    directory.write("x.dat", source.dat());
    // Holds the sample 2 where x.dat holds 1, so the converted value tells which of the two files
    // was read. This needs a file system that distinguishes upper and lower case.
    directory.copy_in("x.DAT", ComtradeRecord{.analog = {{2}}}.dat());
    // Spelt as the name given spells its extension, else as the upper-case extension, and only then in another case.
    for (auto const& [name, sample] : {std::pair{"x.cfg", 1}, {"x.dat", 1}, {"x.CFG", 2}, {"x.Cfg", 2}}) {
        ASSERT_EQ(test::convert(queue(source, source.dat(), name), bin_path), kOk) << name;
        EXPECT_THAT(values(1), ElementsAre(sample)) << name;
    }

    platform::remove_file(directory.path("x.DAT"));
    // The data file is removed only after queueing, so the failure comes from the conversion and
    // not from the prescan.
    QueuedFile& record = queue(source, source.dat(), "x.cfg");
    platform::remove_file(directory.path("x.dat"));
    EXPECT_EQ(test::convert(record, bin_path), kDatNotOpened);
    EXPECT_EQ(log.detail_of(kDatNotOpened), directory.path("x.dat")) << "the name given, not one made up";
}

TEST_F(Conversion, AConfigurationReadAtThePrescanAndAgainForTheSamplesSaysEachFaultOnce) {
    using namespace std::string_literals;
    ComtradeRecord const source{.analog = {{1, 2}, {3, 4}}, .digital = {{0, 1}}};
    std::string const sound = source.cfg();
    auto const parts = split(sound, '\n');
    // Copies the parts into strings of their own, because some are about to be replaced by texts
    // of other lengths.
    std::vector<std::string> lines(parts.begin(), parts.end());
    lines[0] = "S\0x,R1,1999"s;                         // a NUL in the station name
    lines[2] = "7,U\0a,,,V,1,0,0,-32767,32767,1,1,X"s;  // out of order, a NUL, a flag that is neither P nor S
    lines[3] = "8,U\0b,,,V,1,0,0,-32767,32767,1,1,X"s;  // the same, and the namesake of the first
    lines[4] = "1,D1,,,2";                              // a normal state that is neither 0 nor 1
    lines[11] = "-1";                                   // a negative time multiplier
    std::string cfg;
    for (std::string_view const line : lines) cfg.append(line).append("\n");
    std::string const cfg_path = directory.write("x.cfg", cfg);
    directory.write("x.dat", source.dat());

    ComtradeConfig config;
    std::vector<ComtradeChannel> channels;
    ASSERT_EQ(comtrade_open_cfg(cfg_path, config), kOk);
    ASSERT_EQ(comtrade_read_cfg(cfg_path, config, channels), kOk);
    std::vector<std::string> said_once;
    for (SessionMessage const& message : log.all) said_once.push_back(std::to_string(message.code) + message.detail);
    // The ten are the NUL in the station name, the number, the NUL and the flag of each analog
    // channel, the two names that become equal, the normal state and the time multiplier.
    ASSERT_EQ(said_once.size(), 10U) << log.lines(QX_SEVERITY_STATEMENT);

    log.clear();
    records.clear();
    ASSERT_EQ(dfq_queue_dat(records, QueuedFileKind::DFQ_COMTRADE, directory.path("x.dat")), kOk);
    test::link_all_channels(records.front());
    ASSERT_EQ(test::convert(records.front(), bin_path), kOk);
    QueuedFile enhanced;
    ASSERT_EQ(comtrade_read_inf_enhancements(config, cfg_path, enhanced), kOk);
    std::vector<std::string> said;
    for (SessionMessage const& message : log.all) said.push_back(std::to_string(message.code) + message.detail);
    // The prescan, the conversion and the reading of enhancements all go through the same
    // configuration, yet together they must post what one direct reading posted, in the same order
    // and without repeats. Code and detail are joined so that both are compared.
    EXPECT_EQ(said, said_once);
}

TEST_F(Conversion, DamagedDataGiveTheirCodeAndNameTheFile) {
    struct {
        std::string data;
        Status expected;
    } const cases[] = {
        {"1,0,5\n2,1,6\n", kDataFieldMissing},
        {"1,0,5\n2,1,6,1\n", kDataFieldMissing},
        {"\n1,0,5,1\n", kDataFieldMissing},
        {"1,0,5,1" + std::string(kLongestDataLine, ' ') + "\n", kDataUnreadable},
        {std::string(kLongestDataLine + 5, '7'), kDataUnreadable},  // a file without line ends
    };
    for (auto const& [data, expected] : cases) {
        log.clear();
        EXPECT_EQ(convert({.analog = {{0, 0}, {0, 0}}}, data), expected) << data.substr(0, 20);
        EXPECT_THAT(log.detail_of(expected), HasSubstr("x.dat"));
        EXPECT_EQ(log.count(expected), 1);
        if (expected == kDataFieldMissing) {
            EXPECT_THAT(log.detail_of(expected), HasSubstr("line 1 of "));
        }
    }
}

TEST_F(Conversion, AnEmptyFieldIsAMissingSampleWhereverItStands) {
    // An empty field repeats the channel's sample before it, or gives 0 on the first line. A
    // separator at the end of a line adds no field, and a later line may lack its last field,
    // unlike the first line. Two empty fields on one line, as in "3,2,,,", still count as one line
    // in the log.
    struct {
        char const* data;
        std::vector<double> first, second;  ///< of the two channels
        std::size_t said;                   ///< lines named as holding fields that are no numbers
    } const cases[] = {
        {"1,0,5,1\n,1,6,2\n3,2,7,3\n", {5, 6, 7}, {1, 2, 3}, 0},  // the sample number is not read
        {"1,0,5,1\n2,1,,2\n3,2,7,3\n", {5, 5, 7}, {1, 2, 3}, 1},
        {"1,0,5,1\n2,1,6,\n3,2,7,3\n", {5, 6, 7}, {1, 1, 3}, 1},
        {"1,0,5,1\n2,1,6, \n3,2,7,3\n", {5, 6, 7}, {1, 1, 3}, 1},
        {"1,0,5,1\n2,1,6\n3,2,7,3\n", {5, 6, 7}, {1, 1, 3}, 1},
        {"1,0,5,1,\n2,1,6,2,\n3,2,,,\n", {5, 6, 6}, {1, 2, 2}, 1},
        {"1,0,5,\n2,1,6,7\n3,2,7,3\n", {5, 6, 7}, {0, 7, 3}, 1},       // the first line's last field is there, empty
        {"1,0,5,1\n\n2,1,6,2\n\n3,2,7,3\n", {5, 6, 7}, {1, 2, 3}, 0},  // a blank line holds no sample
        {"1,0,5,1\r\r\n2,1,6,2\r\r\n3,2,7,3\r\r\n", {5, 6, 7}, {1, 2, 3}, 0},  // as a text mode writes CR LF again
        {"1;0;5;1\r2;1;;2\r3;2;7;3", {5, 5, 7}, {1, 2, 3}, 1},
        {"\xEF\xBB\xBF"
         "1,0,5,1\r\n2,1,6,2\r\n3,2,7,3\r\n",
         {5, 6, 7},
         {1, 2, 3},
         0},
    };
    for (auto const& [data, first, second, said] : cases) {
        log.clear();
        ASSERT_EQ(convert({.analog = {{0, 0, 0}, {0, 0, 0}}}, data), kOk) << data;
        EXPECT_EQ(values(1), first) << data;
        EXPECT_EQ(values(2), second) << data;
        EXPECT_EQ(log.count(kDataFieldNotWhole), said) << data;
        EXPECT_EQ(log.count(kDatShorterThanAnnounced), 0) << data;
        EXPECT_EQ(log.count(kDatLongerThanAnnounced), 0) << data;
        if (said > 0) {
            EXPECT_THAT(log.detail_of(kDataFieldNotWhole), HasSubstr(", taken as a missing sample of sample ")) << data;
        }
    }
}

TEST_F(Conversion, SamplesArePlacedByTheirNumbersAndWhatIsDamagedIsKeptForTheAnswer) {
    using Kind = DataDamage::Kind;
    // A gap in the numbers is filled with the sample before it: 1, 2, 4 gives 5, 6, 6, 7. Rows
    // whose numbers go back are dropped: in 1, 2, 2, 3 the third row, value 7, is left out. A lone
    // 77 between 2 and 4 keeps its place, because the count goes on behind it as if it had been 3.
    // `count` tells the samples missing or repeated at the first such place, not in the whole
    // file.
    struct {
        char const* name;
        std::vector<std::uint32_t> numbers;  ///< of the samples 5, 6, 7, ... in this order
        std::vector<double> values;
        Kind kind;
        std::size_t line, sample, count;
    } const cases[] = {
        {"one missing", {1, 2, 4, 5, 6}, {5, 6, 6, 7, 8, 9}, Kind::kNumberSkips, 3, 3, 1},  // 6 samples announced
        {"two missing", {1, 2, 5, 6, 7}, {5, 6, 6, 6, 7, 8}, Kind::kNumberSkips, 3, 3, 2},
        {"one repeated", {1, 2, 2, 3, 4}, {5, 6, 8, 9}, Kind::kNumberBack, 3, 3, 1},
        {"two going back", {1, 2, 3, 2, 3}, {5, 6, 7}, Kind::kNumberBack, 4, 4, 2},
        {"one number damaged", {1, 2, 77, 4, 5}, {5, 6, 7, 8, 9}, Kind::kNumberWrong, 3, 3, 0},
        {"going back twice", {1, 2, 3, 2, 3, 4, 5, 4, 5}, {5, 6, 7, 10, 11}, Kind::kNumberBack, 4, 4, 2},
    };
    for (bool const binary : {false, true}) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string{c.name} + (binary ? " binary" : " ascii"));
            // Announces at least one sample more than there are rows, so that no row is left out
            // merely for lying beyond the announced last one.
            std::size_t const announced = std::max<std::size_t>(c.numbers.size() + 1, 6);
            ComtradeRecord source{.binary = binary, .analog = {{}}};
            for (std::size_t i = 0; i < announced; ++i) source.analog[0].push_back(static_cast<std::int32_t>(i + 5));
            std::string data = source.dat();
            std::size_t const size = binary ? data.size() / announced : 0;
            std::string dat;
            for (std::size_t i = 0; i < c.numbers.size(); ++i) {
                if (binary) {
                    std::string sample = data.substr(i * size, size);
                    std::uint32_t const number = c.numbers[i];
                    std::memcpy(sample.data(), &number, sizeof number);
                    dat += sample;
                } else {
                    dat += str_printf("%u,%zu,%zu\n", c.numbers[i], i, i + 5);
                }
            }
            log.clear();
            QueuedFile& record = queue(source, dat);
            ASSERT_EQ(test::convert(record, bin_path), kOk);
            EXPECT_EQ(values(1), c.values);
            ASSERT_FALSE(record.data_damage.empty());
            // Looked up by its kind, because the record may also carry an entry for other damage,
            // such as a file shorter than announced.
            auto const found = std::ranges::find(record.data_damage, c.kind, &DataDamage::kind);
            ASSERT_NE(found, record.data_damage.end());
            // Binary data have no lines, so the entry gives 0 there and the sample number alone
            // tells the place.
            EXPECT_EQ(found->line, binary ? 0 : c.line);
            EXPECT_EQ(found->sample, c.sample);
            EXPECT_EQ(found->count, c.count);
            // One message per file: the case that goes back twice is not reported twice.
            EXPECT_EQ(log.count(kSampleNumberSkips), 1);
        }
    }

    // Numbers that count on one by one, or that count nothing at all, leave the samples as they are.
    for (char const* data : {"1,0,5\n2,1,6\n3,2,7\n", "7,0,5\n7,1,6\n7,2,7\n", "0,0,5\n2,1,6\n0,2,7\n"}) {
        SCOPED_TRACE(data);
        log.clear();
        QueuedFile& record = queue({.analog = {{0, 0, 0}}}, data);
        ASSERT_EQ(test::convert(record, bin_path), kOk);
        EXPECT_THAT(values(1), ElementsAre(5, 6, 7));
        EXPECT_TRUE(record.data_damage.empty());
        EXPECT_EQ(log.count(kSampleNumberSkips), 0);
    }
}

TEST_F(Conversion, NumbersThatStopCountingForGoodEndTheRecordWhereTheyStillCount) {
    using Kind = DataDamage::Kind;
    constexpr std::size_t kAnnounced = 40;
    auto counting = [](std::size_t count, std::uint32_t from = 1) {
        std::vector<std::uint32_t> numbers;
        for (std::size_t i = 0; i < count; ++i) numbers.push_back(from + static_cast<std::uint32_t>(i));
        return numbers;
    };
    auto then = [](std::vector<std::uint32_t> numbers, std::vector<std::uint32_t> const& more) {
        numbers.insert(numbers.end(), more.begin(), more.end());
        return numbers;
    };
    auto arbitrary = [](std::size_t count) {  // as two channel words read as a number are
        std::vector<std::uint32_t> numbers;
        std::uint32_t x = 12345;
        // Unsigned arithmetic wraps at 32 bits, so the numbers jump about without a pattern and
        // are still the same on each run.
        for (std::size_t i = 0; i < count; ++i) numbers.push_back(x = x * 1103515245U + 12345U);
        return numbers;
    };
    // After 25 numbers that count, 15 that do not end the record there, and after 37 even three
    // are enough; a single wrong one does not. Ten counted numbers in front of 30 arbitrary ones
    // are too few to show that the field counts samples, so all 40 rows are kept. Binary data give
    // up one sample more, 24 against 25, since a byte lost inside sample 25 first shows in the
    // number of sample 26.
    struct {
        char const* name;
        std::vector<std::uint32_t> numbers;  ///< of the rows, whose values are 5, 6, 7, ...; empty: one byte lost
        std::optional<Kind> kind;
        std::size_t ascii, binary;  ///< samples analysed
        std::size_t where = 0;      ///< the sample of the file from which the numbers count no more
    } const cases[] = {
        {"a byte lost inside sample 25", {}, Kind::kNumbersStop, 0, 24, 26},
        {"arbitrary from sample 26 on", then(counting(25), arbitrary(15)), Kind::kNumbersStop, 25, 24, 26},
        {"all alike from sample 26 on", then(counting(25), std::vector<std::uint32_t>(15, 0)), Kind::kNumbersStop, 25,
         24, 26},
        {"arbitrary for the last three", then(counting(37), arbitrary(3)), Kind::kNumbersStop, 37, 36, 38},
        {"all alike", std::vector<std::uint32_t>(kAnnounced, 7), std::nullopt, kAnnounced, kAnnounced},
        {"arbitrary", arbitrary(kAnnounced), std::nullopt, kAnnounced, kAnnounced},
        {"counting too briefly to count samples", then(counting(10), arbitrary(30)), std::nullopt, kAnnounced,
         kAnnounced},
        {"a single wrong number", then(then(counting(25), {77}), counting(14, 27)), Kind::kNumberWrong, kAnnounced,
         kAnnounced},
        {"five missing", then(counting(25), counting(10, 31)), Kind::kNumberSkips, kAnnounced, kAnnounced},
    };
    ComtradeRecord source{.analog = {{}}};
    for (std::size_t i = 0; i < kAnnounced; ++i) source.analog[0].push_back(static_cast<std::int32_t>(i + 5));
    for (bool const binary : {false, true}) {
        source.binary = binary;
        std::string const whole = source.dat();
        std::size_t const size = binary ? whole.size() / kAnnounced : 0;
        for (auto const& c : cases) {
            if (c.numbers.empty() && !binary) continue;
            SCOPED_TRACE(std::string{c.name} + (binary ? " binary" : " ascii"));
            // Removes the last byte of sample 25, which belongs to its channel word. Its number
            // and time stamp stay intact, but everything behind it moves forward by one byte, so
            // the numbers from sample 26 on are read from the wrong places. Text has no
            // counterpart, so the ASCII pass skips this case.
            std::string const dat = c.numbers.empty()
                                        ? std::string{whole}.erase(24 * size + size - 1, 1)  // in its word
                                        : renumbered(source, c.numbers);
            std::size_t const analysed = binary ? c.binary : c.ascii;
            log.clear();
            QueuedFile& record = queue(source, dat);
            ASSERT_EQ(test::convert(record, bin_path), kOk);
            std::vector<double> const samples = values(1);
            EXPECT_EQ(samples.size(), analysed);
            EXPECT_EQ(record.sample_count, analysed);
            // Where samples are missing, the gap is filled with repeats and the later values move
            // to other positions, so a comparison by position would not hold.
            if (c.kind != Kind::kNumberSkips) {
                for (std::size_t i = 0; i < std::min(analysed, samples.size()); ++i)
                    EXPECT_EQ(samples[i], static_cast<double>(i + 5)) << i;
            }
            EXPECT_EQ(log.count(kSampleNumbersStop), c.kind == Kind::kNumbersStop ? 1 : 0);
            EXPECT_EQ(log.count(kDatShorterThanAnnounced), 0) << "a cut where the numbers stop is said as that";
            if (!c.kind) {
                EXPECT_TRUE(record.data_damage.empty());
                continue;
            }
            EXPECT_EQ(record.data_damage.size(), 1U) << "only what the numbers show";
            if (record.data_damage.empty()) continue;
            DataDamage const& found = record.data_damage.front();
            EXPECT_EQ(found.kind, *c.kind);
            if (c.kind != Kind::kNumbersStop) continue;
            // Gives the place where counting stops, 26, apart from the number of samples kept, 24
            // or 25, and from the 40 announced.
            EXPECT_EQ(std::tie(found.line, found.sample, found.count, found.of),
                      std::tuple(binary ? 0 : c.where, c.where, analysed, kAnnounced));
        }
    }
}

TEST_F(Conversion, ALineThatIsNoSampleIsSaidOnceQuotedAndAFileCutInsideALineLeavesThatLineOut) {
    ComtradeRecord const source{.analog = {{5, 6, 7, 8}, {1, 2, 3, 4}}};
    QueuedFile& garbled = queue(source, "1,0,5,1\n2,1,6,2\nxx#garbage\n4,3,8,4\n");
    ASSERT_EQ(test::convert(garbled, bin_path), kOk);
    EXPECT_THAT(values(1), ElementsAre(5, 6, 6, 8));
    EXPECT_EQ(log.count(kDataFieldNotWhole), 1);
    EXPECT_THAT(log.detail_of(kDataFieldNotWhole),
                HasSubstr("line 3, \"xx#garbage\": 3 fields are no numbers, taken as a missing sample of sample 3"));
    ASSERT_EQ(garbled.data_damage.size(), 1U);
    EXPECT_EQ(garbled.data_damage[0].kind, DataDamage::Kind::kNoSample);
    EXPECT_EQ(std::tie(garbled.data_damage[0].line, garbled.data_damage[0].sample, garbled.data_damage[0].text),
              std::tuple(3U, 3U, std::string{"xx#garbage"}));
    // The line has just one field, but counted are the three that a sample needs beside its
    // number: the time stamp and two channels. The number itself is not read as a value, so it is
    // not among them.
    EXPECT_EQ(std::tie(garbled.data_damage[0].count, garbled.data_damage[0].of), std::tuple(3U, 3U));

    // A line with one field that is no number among those read is a sample still, with that field missing.
    QueuedFile& partial = queue(source, "1,0,5,1\n2,1,xx,2\n3,2,7,3\n4,3,8,4\n");
    ASSERT_EQ(test::convert(partial, bin_path), kOk);
    ASSERT_EQ(partial.data_damage.size(), 1U);
    EXPECT_EQ(std::tie(partial.data_damage[0].kind, partial.data_damage[0].count, partial.data_damage[0].of),
              std::tuple(DataDamage::Kind::kNoSample, 1U, 3U));

    log.clear();
    QueuedFile& cut = queue(source, "1,0,5,1\n2,1,6,2\n3,2,");
    ASSERT_EQ(test::convert(cut, bin_path), kOk);
    EXPECT_THAT(values(1), ElementsAre(5, 6));
    EXPECT_EQ(log.count(kDataFieldNotWhole), 0);
    EXPECT_THAT(log.detail_of(kDatShorterThanAnnounced), HasSubstr("which ends inside line 3"));
    ASSERT_EQ(cut.data_damage.size(), 1U);
    EXPECT_EQ(cut.data_damage[0].kind, DataDamage::Kind::kShort);
    EXPECT_EQ(std::tie(cut.data_damage[0].line, cut.data_damage[0].count, cut.data_damage[0].of),
              std::tuple(3U, 2U, 4U));
}

TEST_F(Conversion, SamplesBeyondTheAnnouncedLastAreSaidAndLeftOut) {
    ComtradeRecord const announced{.analog = {{5, 6, 7}}};
    for (bool const binary : {false, true}) {
        SCOPED_TRACE(binary);
        log.clear();
        ComtradeRecord source = announced;
        source.binary = binary;
        // The configuration comes from `source`, which announces three samples, and the data from
        // `longer`, which holds a fourth.
        ComtradeRecord longer = source;
        longer.analog[0].push_back(8);
        ASSERT_EQ(convert(source, longer.dat()), kOk);
        EXPECT_THAT(values(1), ElementsAre(5, 6, 7));
        EXPECT_EQ(records.front().sample_count, 3);
        EXPECT_EQ(log.count(kDatLongerThanAnnounced), 1);
        EXPECT_THAT(log.detail_of(kDatLongerThanAnnounced), HasSubstr("nb_samples=3, 4 in file "));

        log.clear();
        ASSERT_EQ(test::convert(queue(source, longer.dat()), bin_path, 2), kOk) << "a limit is no announced count";
        EXPECT_EQ(log.count(kDatLongerThanAnnounced), 1);
        ASSERT_EQ(convert(source, source.dat()), kOk);
        // The log still holds the message of the conversion with a limit; a data file of the
        // announced length adds none.
        EXPECT_EQ(log.count(kDatLongerThanAnnounced), 1);
    }

    // A row whose number repeats is no sample of its own, so it makes no file longer than announced.
    log.clear();
    QueuedFile& repeated = queue(announced, "1,0,5\n2,1,6\n2,1,6\n3,2,7\n");
    ASSERT_EQ(test::convert(repeated, bin_path), kOk);
    EXPECT_EQ(log.count(kSampleNumberSkips), 1);
    EXPECT_EQ(log.count(kDatLongerThanAnnounced), 0);
    EXPECT_EQ(std::ranges::count(repeated.data_damage, DataDamage::Kind::kLong, &DataDamage::kind), 0);
}

TEST_F(Conversion, RowsLeftOutForTheirNumbersLeaveNoAnnouncedSampleOfTheFileUnread) {
    // Samples are counted by their numbers, not by rows. In the run going back, nine rows hold six
    // samples: the second 3, 4 and 5 (values 10, 11 and 12) are dropped and number 6 is the ninth
    // row, value 13. Reading must not stop after six rows. In the last case seven rows hold five
    // samples, so the file is shorter than announced although it has more rows.
    struct {
        char const* name;
        std::vector<std::uint32_t> numbers;  ///< of the rows, whose values are 5, 6, 7, ...
        std::vector<double> values;          ///< of the 6 samples announced
        int longer, shorter;                 ///< warnings that the file holds more or fewer samples
    } const cases[] = {
        {"one repeated", {1, 2, 2, 3, 4, 5, 6}, {5, 6, 8, 9, 10, 11}, 0, 0},
        {"a run going back past the count", {1, 2, 3, 4, 5, 3, 4, 5, 6}, {5, 6, 7, 8, 9, 13}, 0, 0},
        {"one repeated, and a sample more", {1, 2, 2, 3, 4, 5, 6, 7}, {5, 6, 8, 9, 10, 11}, 1, 0},
        {"a run going back, and a sample more", {1, 2, 3, 4, 5, 3, 4, 5, 6, 7}, {5, 6, 7, 8, 9, 13}, 1, 0},
        {"one repeated twice, and a sample fewer", {1, 2, 3, 4, 4, 4, 5}, {5, 6, 7, 8, 11}, 0, 1},
    };
    for (bool const binary : {false, true}) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string{c.name} + (binary ? " binary" : " ascii"));
            ComtradeRecord const announced{.binary = binary, .analog = {{0, 0, 0, 0, 0, 0}}};
            ComtradeRecord rows{.binary = binary, .analog = {{}}};
            for (std::size_t i = 0; i < c.numbers.size(); ++i)
                rows.analog[0].push_back(static_cast<std::int32_t>(i + 5));
            std::string const dat = renumbered(rows, c.numbers);
            log.clear();
            QueuedFile& record = queue(announced, dat);
            ASSERT_EQ(test::convert(record, bin_path), kOk);
            EXPECT_EQ(values(1), c.values);
            EXPECT_EQ(record.sample_count, static_cast<std::int32_t>(c.values.size()));
            EXPECT_EQ(log.count(kSampleNumberSkips), 1);
            EXPECT_EQ(log.count(kDatLongerThanAnnounced), c.longer);
            EXPECT_EQ(log.count(kDatShorterThanAnnounced), c.shorter);

            // The stamps, as the prescan reads them to time a record that states no rate, are those of the samples.
            ComtradeConfig config;
            ASSERT_EQ(comtrade_open_cfg(directory.path("x.cfg"), config), kOk);
            TimeStamps stamps;
            ASSERT_EQ(comtrade_read_time_stamps(directory.path("x.dat"), config, stamps), kOk);
            std::vector<std::int64_t> expected;
            // Row i carries the value i + 5 and the stamp i * 1000, so each kept value tells its
            // stamp: 13 belongs to row 8 and needs 8000. This shows that the prescan drops the
            // same rows as the conversion.
            for (double const value : c.values) expected.push_back((static_cast<std::int64_t>(value) - 5) * 1000);
            EXPECT_EQ(stamps.values, expected);
        }
    }
}

TEST_F(Conversion, TimeStampsBeyond31BitsAreReadWhole) {
    ComtradeRecord const source{.analog = {{5, 6, 7}}};
    ASSERT_EQ(convert(source, "1,2147483000,5\n2,2147484000,6\n3,3000000000,7\n"), kOk);
    EXPECT_EQ(log.count(kDataFieldNotWhole), 0);
    BxSeries const stored = read_bin_series(bin_path, 0);
    BxValueSeries<std::int32_t, float> const stamps{stored.getSeriesType(), stored.getDataSize(), stored.getKind(),
                                                    stored.getData()};
    // The largest signed 32-bit number is 2147483647, so the second and third stamps lie beyond
    // it. Stored are the differences from the first, which fit: 3000000000 - 2147483000 =
    // 852517000.
    EXPECT_THAT(stamps.getSamples(), ElementsAre(0, 1000, 852517000)) << "counted from the first";
}

TEST_F(Conversion, FilesThatCannotBeReadOrWrittenAreFailures) {
    ComtradeRecord const source{.analog = {{1, 2}}};
    EXPECT_EQ(test::convert(queue(source, source.dat()), "/dev/full"), kBinNotWritten);
    EXPECT_THAT(log.details_of(kBinNotWritten), ElementsAre("/dev/full: " + std::string{std::strerror(ENOSPC)}))
        << "once, with the system's cause";

    QueuedFile& record = queue(source, source.dat());
    EXPECT_EQ(comtrade_to_record(record, Psd{}, directory.path("x.cfg"), record.path), kOk) << "an unknown recorder";
    platform::remove_file(record.path);
    EXPECT_EQ(test::convert(record, bin_path), kDatNotOpened);
    directory.write("x.cfg", ComtradeRecord{.digital = {{0}}}.cfg());
    // The new configuration has one digital and no analog channel, while the record was queued
    // with one analog channel. The data file is still absent, so the counts have to be compared
    // before it is opened for this code to be the one returned.
    EXPECT_EQ(test::convert(record, bin_path), kCfgCountsDiffer) << "replaced since the prescan";
    // No conversion in this test succeeded with this path, and a failed one must not leave a file
    // behind.
    EXPECT_FALSE(platform::is_readable_file(bin_path));
}

TEST_F(Conversion, DelimitedTextReadsTheFirstFieldBehindAByteOrderMarkAndAcrossTheBlockEdge) {
    // The first sample's line ends in CR LF with the CR as the last byte of the first block read.
    std::string const first = "1,";
    // The field start of 2 characters, this padding and the CR fill the first block exactly, so
    // the LF opens the second one. A reader that took the pair for two line ends would count an
    // extra line.
    std::string const padding(platform::LineStream::kBlockSize - first.size() - 1, ' ');
    for (std::string const& text : {"\xEF\xBB\xBF" + first + "5\r\n2,6\r\n", first + padding + "\r\n2,6\r\n"}) {
        platform::File file{directory.write("t", text), platform::OpenMode::kRead};
        TextExtent extent;
        ASSERT_EQ(jev_scan(file, 0, {}, extent), kOk);
        EXPECT_EQ(std::tie(extent.field_count, extent.line_count, extent.filled_count), std::tuple(2, 2, 2));
        ColumnValues numbers;
        OddFields odd;
        Column const columns[] = {{ColumnType::kInt32, 0, &numbers, std::nullopt, &odd}};
        ASSERT_EQ(jev_read(file, extent, columns, 1, {}), kOk);
        EXPECT_THAT(std::get<std::vector<std::int32_t>>(numbers), ElementsAre(1, 2));
        // A byte order mark left in front of the first field would make "1" no number, and it
        // would be counted here.
        EXPECT_EQ(odd.count, 0U);
    }
}

TEST_F(Conversion, DelimitedTextFillsColumnsOfEveryTypeInAnyOrder) {
    platform::File file{directory.write("t", "a b c\n1.5;7;999999\n2.5e1;0;3\n"), platform::OpenMode::kRead};
    TextExtent extent;
    ASSERT_EQ(jev_scan(file, 0, {}, extent), kOk);
    // The lines below the heading use another separator, and the scan reports a single line of
    // three fields.
    EXPECT_EQ(std::tie(extent.field_count, extent.line_count), std::tuple(3, 1));

    ColumnValues flags;
    ColumnValues numbers;
    // The columns are given out of the order of their fields, and the third field is requested by
    // none, so its 999999 has no effect. A flag is set for a number other than 0, so 7 gives 1.
    Column const columns[] = {{ColumnType::kFlag, 1, &flags}, {ColumnType::kDouble, 0, &numbers}};
    ASSERT_EQ(jev_read(file, {3, 2}, columns, 2, {}), kOk);
    EXPECT_THAT(std::get<Bytes>(flags), ElementsAre(1, 0));
    EXPECT_THAT(std::get<std::vector<double>>(numbers), ElementsAre(1.5, 25));
}

}  // namespace
}  // namespace qxeva
