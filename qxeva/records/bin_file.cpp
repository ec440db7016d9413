/*
 * Writes converted series to a BIN file and reads them back. Writing takes three steps:
 * `computeSeriesIndexOffset` fixes where the index goes, `computeSeriesOffsets` where each indexed
 * record goes, and `writeBinFile` then puts out the parts in that order. To read one series by
 * number, `getSeries` goes from the header to the index and from there to the record. The
 * `FileLayout` specialisations list the stored fields for both directions.
 */
#include "records/bin_file.hpp"

#include <limits>

#include "records/field_codec.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

struct FileHeader {
    std::uint8_t version = 0;
    std::uint16_t series_count = 0;
    std::uint32_t index_offset = 0;
    std::uint16_t inline_count = 0;
};

struct SeriesHeader {
    std::uint16_t kind = 0;
    std::uint32_t data_size = 0;
    std::uint16_t encoding = 0;
    std::uint16_t series_type = 0;
};

}  // namespace

// The size is that of the stored fields, 1 + 3 + 2 + 4 + 2 = 12 bytes. Offsets are computed from
// `kSize`, so it must change together with `fields`.
template <>
struct FileLayout<FileHeader> {
    static constexpr std::size_t kSize = 12;
    static void fields(auto& io, auto& header) {
        io(header.version);
        io.skip(3);
        io(header.series_count, header.index_offset, header.inline_count);
    }
};

template <>
struct FileLayout<SeriesHeader> {
    // 2 + 4 + 2 + 2 bytes; the struct in memory may be larger through padding.
    static constexpr std::size_t kSize = 10;
    static void fields(auto& io, auto& header) {
        io(header.kind, header.data_size, header.encoding, header.series_type);
    }
};

}  // namespace qxeva

namespace qxeva::bx::bxetr {
namespace {

using platform::File;

constexpr std::size_t kIndexWords = 2;

std::uint64_t record_size(BxSeries const& series) { return FileLayout<SeriesHeader>::kSize + series.encoded().size(); }

[[noreturn]] void fail(Status code, int line) {
    char const* const message = code == kBinNoSuchSeries ? "Error in the series number to decode in BIN file"
                                                         : "Error in the decoding of BIN file";
    throw BxetrException{code, message, "BxetrFunction", line, "bx::bxetr::getSeries"};
}

}  // namespace

void computeSeriesIndexOffset(BinRecord& record) {
    std::uint64_t offset = FileLayout<FileHeader>::kSize;
    for (BxSeries const& series : record.inlineSeries) offset += record_size(series);
    record.indexOffset = static_cast<std::uint32_t>(offset);
}

// With an index offset of 12 and two series of 20 and 5 encoded bytes, the records start at 12 +
// 16 = 28 and 28 + 30 = 58, so the index is 28, 0, 58, 0. The check is made on the end, here 73,
// since no start lies beyond it. After false the index holds truncated offsets and must not be
// used.
bool computeSeriesOffsets(std::span<BxSeries const> series, std::uint32_t index_offset, SeriesIndex& index) {
    index.clear();
    std::uint64_t position = index_offset + kIndexWords * sizeof(std::uint32_t) * series.size();
    for (BxSeries const& one : series) {
        index.push_back(static_cast<std::uint32_t>(position));
        index.push_back(0);
        position += record_size(one);
    }
    return position <= std::numeric_limits<std::uint32_t>::max();
}

// Takes all offsets as given: `record.indexOffset` and `index` must have been computed for these
// same series, in this order.
bool writeBinFile(std::string const& path, BinRecord const& record, SeriesIndex const& index,
                  std::span<BxSeries const> series, int* error) {
    File file{path, platform::OpenMode::kWrite};
    putAllSeries(file, record);
    putSeriesIndex(file, index);
    for (BxSeries const& one : series) putSeries(file, one);
    bool const written = file.close();
    if (error != nullptr) *error = file.error();
    return written;
}

void putAllSeries(File& file, BinRecord const& record) {
    write_record(file, FileHeader{record.formatVersion, record.seriesCount, record.indexOffset,
                                  static_cast<std::uint16_t>(record.inlineSeries.size())});
    for (BxSeries const& series : record.inlineSeries) putSeries(file, series);
}

void putSeriesIndex(File& file, SeriesIndex const& index) { write_array(file, std::span{index}); }

void putSeries(File& file, BxSeries const& series) {
    std::string_view const data = series.encoded();
    write_record(file, SeriesHeader{series.getKind(), static_cast<std::uint32_t>(data.size()), series.getEncoding(),
                                    series.getSeriesType()});
    file.write(data);
}

BinRecord readBinFile(File& file) {
    FileHeader header;
    if (!read_record(file, header)) fail(kBinUndecodable, __LINE__);
    BinRecord record{header.version, header.series_count, header.index_offset, {}};
    while (record.inlineSeries.size() < header.inline_count) record.inlineSeries.push_back(getNextSeries(file));
    return record;
}

bool getBinHeader(File& file, std::uint16_t& series_count, std::uint32_t& index_offset) {
    FileHeader header;
    bool const complete = file.seek(0) && read_record(file, header);
    series_count = header.series_count;
    index_offset = header.index_offset;
    return complete;
}

bool getSeriesIndex(File& file, std::uint32_t index_offset, std::uint16_t count, SeriesIndex& index) {
    if (count == 0) return true;
    index.assign(kIndexWords * count, 0);
    return file.seek(index_offset) && read_array(file, std::span{index});
}

BxSeries getNextSeries(File& file) {
    SeriesHeader header;
    // The size comes from the file, so it is held against the file's length before memory is set
    // aside; a damaged one could otherwise ask for close to 4 GiB. A record cut short may pass
    // this test and then fails at the read below.
    if (!read_record(file, header) || header.data_size > file.size()) fail(kBinUndecodable, __LINE__);
    Bytes data(header.data_size);
    if (!read_array(file, std::span{data})) fail(kBinUndecodable, __LINE__);
    // The constructor takes the fields in another order than the file stores them. Three of them
    // are 16-bit numbers, so a swap would still compile.
    return {header.encoding, header.series_type, header.data_size, header.kind, std::move(data)};
}

BxSeries getSeries(File& file, std::uint32_t record_offset) {
    if (!file.seek(record_offset)) fail(kBinUndecodable, __LINE__);
    return getNextSeries(file);
}

// A count of 0 turns every number away, so the index is filled by the time it is used. Series 3
// has its offset in word 6.
BxSeries getSeries(std::size_t number, File& file) {
    std::uint16_t count = 0;
    std::uint32_t index_offset = 0;
    if (!getBinHeader(file, count, index_offset)) fail(kBinUndecodable, __LINE__);
    if (number >= count) fail(kBinNoSuchSeries, __LINE__);
    SeriesIndex index;
    if (!getSeriesIndex(file, index_offset, count, index)) fail(kBinUndecodable, __LINE__);
    return getSeries(file, index[kIndexWords * number]);
}

BxSeries read_bin_series(std::string const& path, std::size_t number) {
    File file{path, platform::OpenMode::kRead};
    return getSeries(number, file);
}

}  // namespace qxeva::bx::bxetr
