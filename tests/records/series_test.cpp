/*
 * Pins the byte layouts of boolean and value series and of the record file that holds them.
 * Samples are encoded by one constructor and decoded by another from the raw bytes, so both
 * directions are checked against each other and, for small inputs, against literal bytes. Damaged
 * series data yields an empty result, while a damaged file or a bad series number throws.
 */
#include <gmock/gmock.h>

#include "records/bin_file.hpp"
#include "support/files.hpp"

namespace qxeva::bx::bxetr {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using ::testing::ThrowsMessage;

Bytes decoded(std::uint16_t encoding, Bytes const& data) {
    return BxBoolSeries{static_cast<std::uint32_t>(data.size()), encoding, data}.getBits();
}

TEST(BoolSeries, BothEncodingsHaveTheirLayoutAndKeepEverySample) {
    // Six samples give the count 6 in four bytes, two changes in two bytes, then the changed
    // positions 2 and 5 counted from 0, lowest byte first.
    EXPECT_THAT(BxBoolSeries(kChangeList, {0, 0, 1, 1, 1, 0}).getData(), ElementsAre(6, 0, 0, 0, 2, 0, 2, 0, 5, 0, 0));
    // Samples are packed from the lowest bit up: samples 0 and 2 give 1 + 4 = 5, and the ninth
    // spills into the last byte. The leading 1 is 9 modulo 8.
    EXPECT_THAT(BxBoolSeries(kBitPacking, {1, 0, 1, 0, 0, 0, 0, 0, 1}).getData(), ElementsAre(1, 5, 1));

    // 16 fills whole bytes and 17 spills one bit. At 70000 the only change is at position 69999,
    // which two bytes cannot hold.
    for (std::size_t const count : {0, 1, 16, 17, 65535, 65536, 70000}) {
        Bytes bits(count, 1);
        if (count > 1) bits.back() = 0;
        for (std::uint16_t const encoding : {kBitPacking, kChangeList}) {
            EXPECT_EQ(decoded(encoding, BxBoolSeries{encoding, bits}.getData()), bits) << count;
        }
    }
}

TEST(BoolSeries, BrokenBytesGiveNoSamples) {
    EXPECT_THAT(decoded(kChangeList, {6, 0, 0, 0, 2, 0, 5, 0, 2, 0, 0}), ElementsAre()) << "out of order";
    // With six samples the last valid position is 5.
    EXPECT_THAT(decoded(kChangeList, {6, 0, 0, 0, 1, 0, 6, 0, 0}), ElementsAre()) << "beyond the end";
    EXPECT_THAT(decoded(kChangeList, {6, 0, 0, 0, 9, 0, 2, 0, 0}), ElementsAre()) << "fewer than announced";
    EXPECT_THAT(decoded(kBitPacking, {3}), ElementsAre());
    EXPECT_THAT(decoded(kBitPacking, {200, 1}), ElementsAre());
}

TEST(ValueSeries, TheFormatDecidesOnTheCoefficients) {
    struct {
        std::uint8_t format;
        std::size_t size;
        std::vector<double> coefficients;
    } const cases[] = {{1, 9, {0.5}}, {2, 13, {0.5, -3}}, {3, 13, {0.5}}, {4, 21, {0.5, -3}}};
    for (auto const& [format, size, coefficients] : cases) {
        BxValueSeries<std::int16_t, double> const made{kAnalogKind, format, {0.5, -3}, {-32768, 7}};
        EXPECT_EQ(made.getDataSize(), size);
        BxValueSeries<std::int16_t, double> const read{7, made.getDataSize(), kAnalogKind, made.getData()};
        EXPECT_EQ(read.getCoefficients(), coefficients);
        EXPECT_THAT(read.getSamples(), ElementsAre(-32768, 7));
    }
    EXPECT_THAT((BxValueSeries<std::int16_t, double>{kValues16, 99, kAnalogKind, {4, 0, 0}}.getSamples()),
                ElementsAre());
}

TEST(ValueSeries, WideSamplesAreDecodedNarrowOnlyWhenEveryOneFits) {
    for (std::int32_t const last : {32767, 32768, -32769}) {
        BxValueSeries<std::int32_t, double> const wide{kAnalogKind, kDoubleFactorAndOffset, {1, 0}, {-32768, last}};
        BxValueSeries<std::int16_t, double> const narrow{kValues32, wide.getDataSize(), kAnalogKind, wide.getData()};
        // One sample outside the 16-bit range empties the whole result, even though -32768 fits.
        EXPECT_EQ(narrow.getSamples().size(), last == 32767 ? 2U : 0U) << last;
    }
}

TEST(BinFile, SeriesAreFoundThroughTheIndexUntilTheFileIsCut) {
    test::TempDirectory const directory;
    std::string const path = directory.path("x.bin");
    std::vector<BxSeries> const series{{1, 1, 3, 4, {1, 2, 3}}, {4, 5, 2, 2, {8, 9}}};
    BinRecord record{.seriesCount = 2, .inlineSeries = {{1, 1, 1, 1, {7}}}};
    computeSeriesIndexOffset(record);
    SeriesIndex index;
    ASSERT_TRUE(computeSeriesOffsets(series, record.indexOffset, index));
    // Each series has two index words. The first starts at 39, after the index of 16 bytes; the
    // second follows 13 bytes later, 3 of them data, at 52.
    EXPECT_THAT(index, ElementsAre(12 + 11 + 16, 0, 12 + 11 + 16 + 13, 0));
    ASSERT_TRUE(writeBinFile(path, record, index, series));

    platform::File file{path, platform::OpenMode::kRead};
    EXPECT_THAT(readBinFile(file).inlineSeries.at(0).getData(), ElementsAre(7));
    EXPECT_THAT(read_bin_series(path, 1).getData(), ElementsAre(8, 9));
    EXPECT_THAT([&] { read_bin_series(path, 2); },
                ThrowsMessage<BxetrException>(StartsWith("Err:2004 : file: BxetrFunction:")));

    std::string const bytes = test::contents(path);
    // The requested series lies last, so losing even one byte must be noticed.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        directory.write("x.bin", bytes.substr(0, size));
        EXPECT_THAT([&] { read_bin_series(path, 1); }, ThrowsMessage<BxetrException>(StartsWith("Err:2003"))) << size;
    }
}

}  // namespace
}  // namespace qxeva::bx::bxetr
