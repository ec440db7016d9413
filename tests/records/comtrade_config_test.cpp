/*
 * Decodes COMTRADE configuration texts and checks the status, the decoded values and the messages
 * posted on the way. Most tests start from the sound text kSound, exchange one line through
 * with_line and hand the result to Decoded, which reads the header and then, if that succeeded,
 * the channels. Where messages matter, a MessageLog is declared ahead of the decoding it listens
 * to. Two further tests write a configuration out and decode it again, and decode time stamps on
 * their own.
 */
#include "records/comtrade_config.hpp"

#include <algorithm>

#include <gmock/gmock.h>

#include "frame/strings.hpp"
#include "psd_io/status_codes.hpp"
#include "records/status_codes.hpp"
#include "support/files.hpp"
#include "support/message_log.hpp"

namespace qxeva {
namespace {

using ::testing::ElementsAre;

enum Line { kFirst, kCounts, kAnalog, kDigital, kFrequency, kRateCount, kRate, kStart, kTrigger, kType, kMultiplier };

// The first line and its line end take 10 characters and the counts "2,1A,1D" take 7. Tests that
// add channels rely on this when they replace 7 characters at offset 10, so a change to the first
// line has to be carried over to them.
std::string const kSound =
    "S,R1,1999\n2,1A,1D\n1,U1,A,Bay,kV,0.1,0.5,0,-32767,32767,100,1,S\n1,Trip,,,1\n50\n1\n1000,100\n"
    "31/12/1999,23:59:59.5\n01/01/2000,00:00:00.0\nASCII\n1\n";

// The text goes in as it is, so it may hold line breaks of its own and turn one line into several.
// That is how tests add channels; the counts line then has to be changed as well.
std::string with_line(Line changed, std::string_view text) {
    auto lines = split(kSound, '\n');
    lines[changed] = text;
    std::string result;
    for (std::string_view const line : lines) result.append(line).append("\n");
    return result;
}

// Keeps the first failure in `status`: the channels are not read after a header that failed, and
// `channels` is then empty. Whatever was decoded before a failure stays readable in `config` and
// `channels`.
struct Decoded {
    explicit Decoded(std::string text) {
        platform::TextReader file{std::move(text)};
        status = comtrade_decode_cfg_header(file, "x.cfg", config);
        if (status == kOk) status = comtrade_decode_channel(file, "x.cfg", config, channels);
    }

    Status status;
    ComtradeConfig config;
    std::vector<ComtradeChannel> channels;
};

// Each row alters one line and expects decoding to stop with the code of that defect; rows with
// kOk mark where the limits lie, such as 16 and 61 Hz beside 15.9 and 61.5. The row with
// 4294967295A and 4D guards the sum of the counts: it is 4294967299, which would wrap to 3 in 32
// bits and then match the stated total of 3.
TEST(ComtradeConfig, EachDefectHasItsCode) {
    struct {
        Line line;
        char const* text;
        Status expected;
    } const cases[] = {
        {kFirst, "S", 1903},
        {kFirst, "S,R1,1999\tmore", 1903},
        {kFirst, "S,R1,1990", 1904},
        {kFirst, "S,R1,1999,more", 1904},
        {kFirst, "S,R1,2013", kOk},
        {kCounts, "x,1A,1D", 1907},
        {kCounts, "0,0A,0D", 1908},
        {kCounts, "2,1,1D", 1909},
        {kCounts, "2,1A,1D,more", 1910},
        {kCounts, "3,1A,1D", 1911},
        {kCounts, "3,4294967295A,4D", 1911},
        {kCounts, "4000000000,4000000000A,0D", 1902},
        {kCounts, "2,1D,1A", kOk},
        {kCounts, "2,1a,1d", kOk},
        {kFrequency, "15.9", 1912},
        {kFrequency, "61.5", 1912},
        {kFrequency, "16", kOk},
        {kFrequency, "61", kOk},
        {kRateCount, "x", 1913},
        {kRateCount, "2", 1914},
        {kRate, "x,100", 1916},
        {kRate, "0.0002,100", 1917},
        {kRate, "0,100", kOk},  // the time stamps carry the time
        {kRate, "2e7,100", 1918},
        {kRate, "1000,-5", 1919},
        {kRate, "1000,0", 1920},
        {kType, "FLOAT32", 1936},
        {kType, "binary32", 1915},
        {kType, "FLOAT64", 1921},
        {kType, " binary ", kOk},
        {kAnalog, "x,U1,A,,V,1,0,0,-1,1,1,1,P", 1923},
        {kAnalog, "1,U1,A,,V,nan,0,0,-1,1,1,1,P", 1924},
        {kAnalog, "1,U1,A,,GV,1e35,0,0,-1,1,1,1,P", 1924},
        {kAnalog, "1,U1,A,,V,1,,0,-1,1,1,1,P", 1925},
        {kAnalog, "1,U1,A,,V,1,0,x,-1,1,1,1,P", 1926},
        {kAnalog, "1,U1,A,,V,1,0,0,,1,1,1,P", 1927},
        {kAnalog, "1,U1,A,,V,1,0,0,-1,,1,1,P", 1928},
        {kAnalog, "1,U1,A,,V,1,0,0,-1,1", 1929},
        {kAnalog, "1,U1,A,,V,1,0,0,-1,1,1", 1930},
    };
    for (auto const& [line, text, expected] : cases) EXPECT_EQ(Decoded{with_line(line, text)}.status, expected) << text;
    // Everything from the data file type onwards is missing here, which is told apart from a type
    // that is present but unknown.
    EXPECT_EQ(Decoded{kSound.substr(0, kSound.find("ASCII"))}.status, kCfgCutShort);
}

TEST(ComtradeConfig, LinesAreReadWholeWhateverTheirEndsAndTabsInThem) {
    std::string const long_name(1300, 'n');
    std::string const crlf = [] {
        std::string text;
        for (std::string_view const line : split(kSound, '\n')) text.append(line).append("\r\n");
        return text;
    }();
    std::string cr = kSound;
    std::ranges::replace(cr, '\n', '\r');
    // The first four texts differ in line ends or a leading byte order mark alone. A name of 1300
    // characters is kept up to 64. A tab belongs to the name where commas separate the fields, but
    // separates them itself where the line holds no comma. An empty or blank skew counts as 0.
    struct {
        std::string text;
        std::string name;  ///< of the analog channel
        double skew;
    } const cases[] = {
        {kSound, "U1", 0},
        {crlf, "U1", 0},
        {cr, "U1", 0},
        {"\xEF\xBB\xBF" + kSound, "U1", 0},
        {with_line(kAnalog, "1," + long_name + ",A,Bay,kV,0.1,0.5,0,-32767,32767,100,1,S"), long_name.substr(0, 64), 0},
        {with_line(kAnalog, "1,U\t1,A,Bay,kV,0.1,0.5,0.25,-32767,32767,100,1,S"), "U\t1", 0.25},
        {with_line(kAnalog, "1\tU1\tA\tBay\tkV\t0.1\t0.5\t0\t-32767\t32767\t100\t1\tS"), "U1", 0},
        {with_line(kAnalog, "1,U1,A,Bay,kV,0.1,0.5,,-32767,32767,100,1,S"), "U1", 0},
        {with_line(kAnalog, "1,U1,A,Bay,kV,0.1,0.5, ,-32767,32767,100,1,S"), "U1", 0},
    };
    for (auto const& [text, name, skew] : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        Decoded const decoded{text};
        ASSERT_EQ(decoded.status, kOk);
        EXPECT_EQ(decoded.config.station_name, "S");
        EXPECT_EQ(decoded.config.line_frequency, 50.0F);
        EXPECT_EQ(decoded.config.time_multiplier, 1.0F);
        EXPECT_EQ(decoded.channels[0].name, name);
        // The stated factor 0.1 is multiplied by 1000 for the prefix of kV and by 100 for the
        // ratio 100:1 of a channel marked S, so a raw value converts straight to primary volts
        // with a factor of 10000.
        EXPECT_DOUBLE_EQ(decoded.channels[0].a, 0.1 * 1000 * 100);
        EXPECT_EQ(decoded.channels[0].skew, skew);
        EXPECT_EQ(decoded.channels[0].min, -32767);
        EXPECT_EQ(decoded.channels[1].name, "Trip");
        EXPECT_EQ(decoded.channels[1].normal_state, 1);
    }

    // A line beyond the longest of a data file is said as such, wherever it stands.
    std::string const huge(std::size_t{1} << 20, 'x');
    EXPECT_EQ(Decoded{with_line(kFirst, huge + ",R1,1999")}.status, kCfgLineTooLong);
    EXPECT_EQ(Decoded{with_line(kAnalog, "1," + huge + ",A,Bay,kV,0.1,0.5,0,-32767,32767,100,1,S")}.status,
              kCfgLineTooLong);
}

TEST(ComtradeConfig, SmallDefectsArePostedAndDecodingGoesOn) {
    struct {
        Line line;
        char const* text;
        Status posted;
    } const cases[] = {
        {kFirst, ",R1,1999", 1905},     {kFirst, "S,,1999", 1906},      {kMultiplier, "-1", 1922},
        {kDigital, "1,Trip,,,2", 1932}, {kDigital, "7,Trip,,,0", 1950}, {kAnalog, "1,U1,A,,V,1,0,0,-1,1,1,1,", 1931},
    };
    for (auto const& [line, text, posted] : cases) {
        test::MessageLog const log;
        Decoded const decoded{with_line(line, text)};
        EXPECT_EQ(decoded.status, kOk) << text;
        EXPECT_THAT(log.codes(), ElementsAre(posted)) << text;
        // A multiplier of -1 is replaced by 1, and the other rows leave the 1 of kSound in place,
        // so one check fits all rows.
        EXPECT_EQ(decoded.config.time_multiplier, 1.0F);
        if (posted == 1905 || posted == 1906 || posted == 1922) {
            EXPECT_THAT(log.detail_of(posted), ::testing::HasSubstr("x.cfg, line ")) << text;
        }
    }
}

TEST(ComtradeConfig, ATextThatHoldsANulIsSaidAndTakenUpToIt) {
    using namespace std::string_literals;
    using Read = std::string (*)(Decoded const&);
    struct {
        Line line;
        std::string text;
        // Picks the decoded text that the row is about; a lambda without captures converts to this
        // function pointer. The texts carry the s suffix because a plain literal would end at the
        // NUL under test.
        Read read;
        char const* taken;
        char const* said;
    } const cases[] = {
        {kFirst, "S\0North,R1,1999"s, [](Decoded const& d) { return d.config.station_name; }, "S",
         "line 1: the station name holds a NUL character: \"S\" is taken"},
        {kFirst, "S,a\0North,R1,1999"s, [](Decoded const& d) { return d.config.station_name; }, "S,a",
         "line 1: the station name holds a NUL character: \"S,a\" is taken"},
        {kFirst, "S,R1\0b,1999"s, [](Decoded const& d) { return d.config.recorder_id; }, "R1",
         "line 1: the recorder id holds a NUL character: \"R1\" is taken"},
        {kAnalog, "1,U\0x,A,Bay,kV,0.1,0.5,0,-32767,32767,100,1,S"s,
         [](Decoded const& d) { return d.channels[0].name; }, "U",
         "line 3: the name of analog channel #1 holds a NUL character: \"U\" is taken"},
        {kAnalog, "1,U1,A,B\0ay,kV,0.1,0.5,0,-32767,32767,100,1,S"s,
         [](Decoded const& d) { return d.channels[0].component; }, "B",
         "line 3: the component of analog channel #1 holds a NUL character: \"B\" is taken"},
        {kDigital, "1,Tr\0ip,,,1"s, [](Decoded const& d) { return d.channels[1].name; }, "Tr",
         "line 4: the name of digital channel #1 holds a NUL character: \"Tr\" is taken"},
        {kStart, "31/12/1999,23:59:59.5\0\0"s, [](Decoded const& d) { return d.config.start_text; },
         "31/12/1999,23:59:59.5", "line 8: the start time holds a NUL character: \"31/12/1999,23:59:59.5\" is taken"},
    };
    for (auto const& [line, text, read, taken, said] : cases) {
        SCOPED_TRACE(said);
        test::MessageLog const log;
        Decoded const decoded{with_line(line, text)};
        ASSERT_EQ(decoded.status, kOk);
        EXPECT_EQ(read(decoded), taken);
        EXPECT_THAT(log.codes(), ElementsAre(kPsdTextNotRead));
        EXPECT_EQ(log.detail_of(kPsdTextNotRead), std::string{"x.cfg, "} + said);
    }

    // Two channels of one kind that the NUL makes namesakes are told apart by their numbers alone.
    test::MessageLog const log;
    // The replaced analog line becomes two lines, so the counts at offset 10 are changed to
    // announce three channels, two of them analog. Both names are cut to "U" at their NUL; the
    // second channel then loses its name, which adds a third message to the two about the NULs.
    Decoded const decoded{
        with_line(kAnalog, "1,U\0a,A,,V,1,0,0,-1,1,1,1,S\n2,U\0b,A,,V,1,0,0,-1,1,1,1,S"s).replace(10, 7, "3,2A,1D")};
    ASSERT_EQ(decoded.status, kOk);
    EXPECT_EQ(decoded.channels[0].name, "U");
    EXPECT_EQ(decoded.channels[1].name, "");
    ASSERT_THAT(log.codes(), ElementsAre(kPsdTextNotRead, kPsdTextNotRead, kPsdTextNotRead));
    EXPECT_STREQ(log.all[2].detail,
                 "x.cfg, line 4: the name of analog channel #2, as it is taken, is that of analog channel #1, \"U\", "
                 "so channel #2 goes by no name");
}

TEST(ComtradeConfig, AChannelNameInQuotesHoldsCommas) {
    // Quotes enclose a name when the field begins with one, blanks aside, and the closing quote is
    // followed directly by the separator; otherwise they are part of the name. Without a closing
    // quote the fields move one place to the right: " U1" becomes the phase, "A" the component,
    // the unit is empty and "V" stands where the factor belongs, hence kCfgBadFactor.
    struct {
        char const* line;
        Status expected;
        char const* name;
    } const cases[] = {
        {"1,\"L1, U1\",A,,V,1,0,0,-1,1,1,1,P", kOk, "L1, U1"},
        {"1, \"L1, U1\",A,,V,1,0,0,-1,1,1,1,P", kOk, "L1, U1"},
        {"1,\"L1\",A,,V,1,0,0,-1,1,1,1,P", kOk, "L1"},
        {"1,L1 \"a\",A,,V,1,0,0,-1,1,1,1,P", kOk, "L1 \"a\""},
        {"1,\"L1, U1,A,,V,1,0,0,-1,1,1,1,P", kCfgBadFactor, "\"L1"},  // no closing quote: the comma ends the name
        {"1,\"L1\" x,A,,V,1,0,0,-1,1,1,1,P", kOk, "\"L1\" x"},
    };
    for (auto const& [line, expected, name] : cases) {
        Decoded const decoded{with_line(kAnalog, line)};
        EXPECT_EQ(decoded.status, expected) << line;
        // The channel that fails is in the list as well, so its name can be examined after an
        // error.
        ASSERT_FALSE(decoded.channels.empty()) << line;
        EXPECT_EQ(decoded.channels[0].name, name) << line;
    }
}

TEST(ComtradeConfig, ChannelsNumberedOtherwiseAreSaidOnceWithTheirCount) {
    test::MessageLog const log;
    // Three digital channels numbered 7, 8 and 9 stand at positions 1, 2 and 3. The first gets a
    // message of its own and the other two share one, so a file numbered differently throughout
    // cannot flood the log.
    Decoded const decoded{with_line(kDigital, "7,T1,,,0\n8,T2,,,0\n9,T3,,,0").replace(10, 7, "4,1A,3D")};
    ASSERT_EQ(decoded.status, kOk);
    ASSERT_THAT(log.codes(), ElementsAre(kCfgChannelOutOfOrder, kCfgChannelOutOfOrder));
    EXPECT_STREQ(log.all[0].detail, "x.cfg, line 4: digital channel #1 holds number 7");
    EXPECT_STREQ(log.all[1].detail,
                 "2 more channels whose numbers differ from their positions, the first at digital "
                 "channel #2");
    EXPECT_EQ(decoded.channels.size(), 4U);
}

TEST(ComtradeConfig, SecondaryValuesBecomePrimaryOnesOrAreMarkedWhenTheRatioIsNoTrueOne) {
    // With "1000,1, s " the factor 2 becomes 2 * 1000 / 1 = 2000. A channel marked S whose ratio
    // is 1, or as near to it as 1.00001 to 0.99999, keeps its factor and is marked kCfgNoRatio; a
    // secondary value of 0 is marked without a division. Neither mark fails the decoding.
    struct {
        char const* ratio;
        double a;
        Status defect;
    } const cases[] = {
        {"190740,57.8,S", 2 * 190740 / 57.8, kOk}, {"1000,1, s ", 2000, kOk},         {"1,1, s ", 2, kCfgNoRatio},
        {"1.00001,0.99999,S", 2, kCfgNoRatio},     {"100,0,S", 2, kCfgZeroSecondary}, {"1,1,P", 2, kOk},
    };
    for (auto const& [ratio, a, defect] : cases) {
        Decoded const decoded{with_line(kAnalog, str_printf("1,U1,A,,V,2,0,0,-1,1,%s", ratio))};
        ASSERT_EQ(decoded.status, kOk) << ratio;
        ComtradeChannel const& channel = decoded.channels[0];
        EXPECT_DOUBLE_EQ(channel.a, a) << ratio;
        EXPECT_EQ(channel.ratio_defect, defect) << ratio;
        EXPECT_EQ(channel.primary_values(), defect == kOk) << ratio;
    }
}

TEST(ComtradeConfig, RateLinesThatGiveOneRateAreOneRate) {
    std::string const repeated_end = "\n1000,400";
    // Equal rates count as one, however they are written (1e3 is 1000). Rates that differ slightly
    // are accepted with a sampling rate of 0, which leaves the timing to the stamps: 1009.9
    // against 1000 is 0.99 % off and passes, 1010.1 is 1.01 % off and is refused.
    struct {
        std::string lines;  ///< in place of the rate count and the one rate line
        Status expected;
        double rate;
        std::uint32_t last_sample;
    } const cases[] = {
        {"8\n1200,60\n1200,120\n1200,180\n1200,240\n1200,300\n1200,360\n1200,420\n1200,480", kOk, 1200, 480},
        {"10\n1000,100\n1000,200\n1000,300\n1e3,400" + repeated_end + repeated_end + repeated_end + repeated_end +
             repeated_end + repeated_end,
         kOk, 1000, 400},
        {"2\n1000,100\n2000,300", kCfgSeveralRates, 0, 0},
        {"2\n1000,100\n1000.5,300", kOk, 0, 300},  // one recorder's that follows the frequency: timed by its stamps
        {"3\n1000,100\n1009.9,200\n1005,300", kOk, 0, 300},
        {"2\n1000,100\n1010.1,300", kCfgSeveralRates, 0, 0},  // a change of rate
        {"2\n1000,100\nx,300", kCfgBadRate, 0, 0},
        {"2\n1000,100\n1000,0", kCfgNoSamples, 0, 0},
        {"2\n0.0001,100\n0.0001,300", kCfgRateTooLow, 0, 0},
        {"1\n0,300", kOk, 0, 300},                // the time stamps carry the time
        {"2\n1000,100", kCfgSeveralRates, 0, 0},  // the time line that follows is no rate line of 1000 Hz
    };
    for (auto const& [lines, expected, rate, last_sample] : cases) {
        std::string text = kSound;
        std::string_view const one_rate = "\n1\n1000,100\n";
        // The searched text begins with a line end, so that the "1" it finds is the whole rate
        // count line and not the last digit of some other field.
        text.replace(text.find(one_rate), one_rate.size(), "\n" + lines + "\n");
        Decoded const decoded{text};
        ASSERT_EQ(decoded.status, expected) << lines;
        if (expected != kOk) continue;
        EXPECT_EQ(decoded.config.sampling_rate, rate);
        EXPECT_EQ(decoded.config.last_sample, last_sample);
        EXPECT_EQ(decoded.config.rate_count, 1);
        // The start time and the multiplier stand behind the rate lines, so they come out right
        // only if exactly the announced number of rate lines was consumed.
        EXPECT_EQ(decoded.config.start_text, "31/12/1999,23:59:59.5");
        EXPECT_EQ(decoded.config.time_multiplier, 1.0F);
    }
}

TEST(ComtradeConfig, FirstLinesOfRealRecorders) {
    std::string const long_name(300, 'x');
    // A line without a year counts as 1991. Surplus commas belong to the station name, while the
    // last two fields are the recorder and the year. Under 1998 the recorder 4711 is replaced by
    // the station name, but 04711, or 4711 under 1999, is kept. Overlong texts are cut to 64
    // characters for the station and 66 for the recorder.
    struct {
        std::string line, station, recorder;
        int year;
    } const cases[] = {
        {"S,R1", "S", "R1", 1991},
        {"S,R1,", "S", "R1", 1991},
        {"North, Bay 3, R1,1999", "North, Bay 3", " R1", 1999},
        {"S,4711,1998", "S", "S", 1998},
        {"S,04711,1998", "S", "04711", 1998},
        {"S,4711,1999", "S", "4711", 1999},
        {long_name + ",," + long_name + ",1999", std::string(64, 'x'), std::string(66, 'x'), 1999},
    };
    for (auto const& [line, station, recorder, year] : cases) {
        ComtradeConfig const config = Decoded{with_line(kFirst, line)}.config;
        EXPECT_EQ(std::tie(config.station_name, config.recorder_id, config.revision_year),
                  std::tie(station, recorder, year));
    }
}

TEST(ComtradeConfig, UnitsBecomeSymbolsAndTheirPrefixAFactor) {
    // A prefix counts only in front of a known unit: "mA" gives A with 0.001, while a lone "m"
    // stays "m". A slash separates the two sides of a transformer where both are the same
    // quantity, as in "V / kV"; "V/Hz" stays whole, and "kV/s" gives up just its prefix.
    struct {
        char const* stated;
        char const* unit;
        double factor;
    } const cases[] = {
        {"kV", "V", 1e3},
        {" kV ", "V", 1e3},
        {"mA", "A", 1e-3},
        {"MWatts", "W", 1e6},
        {"VOLTS", "V", 1},
        {"Amp\350re", "A", 1},
        {"m", "m", 1},
        // Windows-1251: В is \302, А \300, к \352.
        {"\302", "V", 1},
        {"\352\302", "V", 1e3},
        {"\352\300", "A", 1e3},
        // Both sides of the transformer: the primary one counts.
        {"\302/\352\302", "V", 1e3},
        {" V / kV ", "V", 1e3},
        {"A/A", "A", 1},
        {"V/Hz", "V/Hz", 1},
        {"kV/s", "V/s", 1e3},
    };
    for (auto const& [stated, unit, factor] : cases) {
        auto const channel = Decoded{with_line(kAnalog, str_printf("1,U,,,%s,2,3,0,-1,1,1,1,P", stated))}.channels[0];
        EXPECT_EQ(channel.unit, unit);
        EXPECT_DOUBLE_EQ(channel.a, 2 * factor) << stated;
        EXPECT_DOUBLE_EQ(channel.b, 3 * factor) << stated;
    }
}

TEST(ComtradeConfig, AWrittenFileDecodesToTheSameValues) {
    test::TempDirectory const directory;
    Decoded source{kSound};
    // Changes the decoded start time but leaves start_text alone. The copy shows the new time with
    // six decimals, so the file is written from the decoded time, whereas the trigger time comes
    // back letter for letter.
    comtrade_decode_time_stamp("13/02/2003,04:05:06.789", 1999, false, source.config.start_tm, source.config.start_us);
    // The comma forces the writer to put the name in quotes; otherwise it would split into two
    // fields on the way back.
    source.channels[0].name = "L1, U1";
    ASSERT_EQ(comtrade_write_cfg(directory.path("x.cfg"), source.config, source.channels), kOk);

    Decoded const copy{test::contents(directory.path("x.cfg"))};
    ASSERT_EQ(copy.status, kOk);
    EXPECT_EQ(copy.config.start_text, "13/02/2003,04:05:06.789000");
    EXPECT_EQ(copy.config.trigger_text, source.config.trigger_text);
    // The factor of the source already contains the 1000 of kV and the ratio of 100. Equal
    // factors, with unit_factor again at 1000, show that neither is applied a second time when the
    // written file is decoded.
    EXPECT_DOUBLE_EQ(copy.channels[0].a, source.channels[0].a);
    EXPECT_EQ(copy.channels[0].name, "L1, U1");
    EXPECT_EQ(copy.channels[0].unit_factor, 1e3);
    EXPECT_EQ(copy.channels[1].normal_state, 1);
    EXPECT_EQ(comtrade_write_cfg(directory.path("none/x.cfg"), source.config, source.channels), kCfgNotWritten);
}

TEST(ComtradeTime, TheShapeAndTheLayoutDecideTheOrderOfDayAndMonth) {
    // A two-digit year means month first under either revision, and 69 becomes 2069 while 70
    // becomes 1970. With a four-digit year the revision decides: 12/31/1999 is valid for 1991 and
    // has no month 31 for 1999. Second 60 passes at 23:59 on the last day of a month alone.
    struct {
        char const* text;
        int revision_year;
        char const* expected;  // null: undecodable
    } const cases[] = {
        {"01/02/03,04:05:06.789", 1991, "2003-01-02 04:05:06.789000"},
        {"01/02/69,00:00:00", 1999, "2069-01-02 00:00:00.000000"},
        {"01/02/70,00:00:00", 1991, "1970-01-02 00:00:00.000000"},
        {"31/12/1999,23:59:59.9999999", 1999, "1999-12-31 23:59:59.999999"},
        {"31/12/2016,23:59:60.5", 1999, "2016-12-31 23:59:60.500000"},
        {"12/31/1999,23:59:59.5", 1991, "1999-12-31 23:59:59.500000"},
        {"12/31/1999,23:59:59.5", 1999, nullptr},
        {"1/2/2003,04:05:06", 1999, nullptr},
        {"01/02/2003,04:05", 1999, nullptr},
        {"01/02/2003,04:05:1e30", 1999, nullptr},
        {"13/06/26,20:05:15.007", 1999, nullptr},  // read month first: no month 13
        {"31/06/2026,20:05:15", 1999, nullptr},
        {"29/02/2024,00:00:00", 1999, "2024-02-29 00:00:00.000000"},
        {"29/02/2026,00:00:00", 1999, nullptr},
        {"29/02/2000,00:00:00", 1999, "2000-02-29 00:00:00.000000"},
        {"29/02/1900,00:00:00", 1999, nullptr},
        {"00/02/2026,00:00:00", 1999, nullptr},
        {"06/09/2026,25:05:15.007", 1999, nullptr},
        {"06/09/2026,20:60:15", 1999, nullptr},
        {"06/09/2026,20:05:60", 1999, nullptr},  // a leap second ends the last day of a month only
        {"30/06/2026,23:59:60", 1999, "2026-06-30 23:59:60.000000"},
        {"31/01/2026,23:59:60", 1999, "2026-01-31 23:59:60.000000"},
        {"29/06/2026,23:59:60", 1999, nullptr},
        {"31/12/2016,22:59:60", 1999, nullptr},
        {"31/12/2016,23:58:60", 1999, nullptr},
        {"30/04/2026,00:00:00", 1999, "2026-04-30 00:00:00.000000"},
        {"31/04/2026,00:00:00", 1999, nullptr},
        {"06/09/2026,24:00:00", 1999, nullptr},
        {"06/09/2026,23:59:59", 1999, "2026-09-06 23:59:59.000000"},
        {"09/06/2026,20:05:15,007303", 1999, "2026-06-09 20:05:15.007303"},  // a decimal comma
        {"06/09/26,20:05:15,5", 1991, "2026-06-09 20:05:15.500000"},
        {"06/09/2026,20:05:75.5", 1999, nullptr},
        {"06/09/2026,-1:05:15", 1999, nullptr},
    };
    for (auto const& [text, revision_year, expected] : cases) {
        std::tm time{};
        // Digits beyond the sixth decimal are cut off, not rounded: 59.9999999 gives 999999
        // microseconds, where rounding would have to carry into the next second, and here into the
        // next year.
        std::int32_t us = 0;
        EXPECT_EQ(comtrade_decode_time_stamp(text, revision_year, false, time, us), expected ? kOk : kCfgBadTimeStamp)
            << text;
        if (!expected) continue;
        EXPECT_EQ(str_printf("%d-%02d-%02d %02d:%02d:%02d.%06d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                             time.tm_hour, time.tm_min, time.tm_sec, us),
                  expected);
    }
}

}  // namespace
}  // namespace qxeva
