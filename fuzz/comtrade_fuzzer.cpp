// The input is a configuration file, an information file and a data file, with a form feed after each of the first two.
#include <algorithm>
#include <cstdlib>

#include "records/bin_file.hpp"
#include "records/record_queue.hpp"
#include "support/comtrade_record.hpp"
#include "support/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    static test::TempDirectory const directory;

    std::string_view rest = test::as_text(data, size);
    for (char const* name : {"x.CFG", "x.INF"}) {
        std::string_view const part = rest.substr(0, rest.find('\f'));
        directory.write(name, part);
        // The extra one drops the form feed. The last part has none, so the minimum keeps the step
        // in range: for "ab" it removes 2, not 3, and the files that follow are written empty.
        rest.remove_prefix(std::min(part.size() + 1, rest.size()));
    }
    RecordQueue queue;
    if (dfq_queue_dat(queue, QueuedFileKind::DFQ_COMTRADE, directory.write("x.DAT", rest)) != kOk) return 0;
    QueuedFile& record = queue.front();
    test::link_all_channels(record);
    if (test::convert(record, directory.path("x.BIN")) != kOk || !platform::is_readable_file(record.bin_path)) return 0;

    // Pre-processing reads as many samples as the entry says.
    for (std::size_t number = 1; number <= record.analog_count() + record.binary_count(); ++number) {
        using namespace bx::bxetr;
        // Series numbers start at 1, with the analog channels first: given 2 analog and 3 binary
        // channels, 1 and 2 are decoded as values, 3 to 5 as bits.
        BxSeries const series = read_bin_series(record.bin_path, number);
        std::size_t const count =
            number > record.analog_count()
                ? BxBoolSeries{series.getDataSize(), series.getEncoding(), series.getData()}.getBits().size()
                : BxValueSeries<std::int32_t, double>{series.getSeriesType(), series.getDataSize(), 0, series.getData()}
                      .getSamples()
                      .size();
        // A negative sample count turns into a huge one here and so aborts too.
        if (count != static_cast<std::size_t>(record.sample_count)) std::abort();
    }
    // The directory outlives the run, so a file left behind could pass the readability check for a
    // later input.
    platform::remove_file(record.bin_path);
    return 0;
}
