/*
 * Writes the input to a file, reads it as a record and decodes the series held in the record, then
 * those fetched from the same file by number. A BxetrException ends the run normally; any other
 * exception escapes and counts as a crash.
 */
#include "platform/bytes.hpp"
#include "records/bin_file.hpp"
#include "support/files.hpp"

namespace {

using namespace qxeva::bx::bxetr;

void decode(BxSeries const& series) {
    BxValueSeries<std::int32_t, double> const values{series.getSeriesType(), series.getDataSize(), 0, series.getData()};

    // A few bytes of change list may rightly stand for gigabytes of samples.
    constexpr std::uint32_t kMostSamples = 1000000;
    // With a count of 1000001 in its first four bytes, a change list is left out of the bit
    // decoding; other encodings go on.
    if (platform::ByteReader{series.encoded()}.read<std::uint32_t>() > kMostSamples &&
        series.getEncoding() == kChangeList)
        return;
    BxBoolSeries const bits{series.getDataSize(), series.getEncoding(), series.getData()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    static test::TempDirectory const directory;

    platform::File file{directory.write("x.BIN", test::as_text(data, size)), platform::OpenMode::kRead};
    try {
        BinRecord const record = readBinFile(file);
        for (BxSeries const& series : record.inlineSeries) decode(series);
        for (std::size_t number = 0; number < record.seriesCount; ++number) decode(getSeries(number, file));
    } catch (BxetrException const&) {
        return 0;  // the orderly end for a damaged file
    }
    return 0;
}
