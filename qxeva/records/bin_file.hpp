// The BIN series file holds one converted record for the length of a run: a header, series in line with it (none in the
// files that the engine writes), an index, and one record for each indexed series.
//
// The readers throw `BxetrException` where a series cannot be read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "records/series.hpp"

namespace qxeva::bx::bxetr {

inline constexpr std::uint8_t kBinFormatVersion = 2;

/// The header of a file and the series in line with it.
struct BinRecord {
    std::uint8_t formatVersion = kBinFormatVersion;
    std::uint16_t seriesCount = 0;  ///< Of the index.
    std::uint32_t indexOffset = 0;
    std::vector<BxSeries> inlineSeries;
};

/// Two words for each series: the offset of its record, and 0.
using SeriesIndex = std::vector<std::uint32_t>;

/// Reads series `number` of the file at `path`: 0 is the time stamps, then come the analog and the binary channels.
BxSeries read_bin_series(std::string const& path, std::size_t number);

/// Places the index behind the header and the in-line series.
void computeSeriesIndexOffset(BinRecord& record);

/// Places the series back to back behind their index. False when they exceed what 32-bit offsets reach.
[[nodiscard]] bool computeSeriesOffsets(std::span<BxSeries const> series, std::uint32_t index_offset,
                                        SeriesIndex& index);

/// False when the file cannot be created or any part of it cannot be written; `error`, when given, then gets the errno
/// of the first failure.
[[nodiscard]] bool writeBinFile(std::string const& path, BinRecord const& record, SeriesIndex const& index,
                                std::span<BxSeries const> series, int* error = nullptr);

// The parts of a file, each written at the current position. The file remembers a failed write.
void putAllSeries(platform::File& file, BinRecord const& record);
void putSeriesIndex(platform::File& file, SeriesIndex const& index);
void putSeries(platform::File& file, BxSeries const& series);

/// Reads the header and the in-line series from the current position.
BinRecord readBinFile(platform::File& file);

/// The two numbers of the header that lead to the index; false, and zeros, when it cannot be read.
[[nodiscard]] bool getBinHeader(platform::File& file, std::uint16_t& series_count, std::uint32_t& index_offset);

/// Leaves `index` alone when `count` is 0.
[[nodiscard]] bool getSeriesIndex(platform::File& file, std::uint32_t index_offset, std::uint16_t count,
                                  SeriesIndex& index);

BxSeries getNextSeries(platform::File& file);
BxSeries getSeries(platform::File& file, std::uint32_t record_offset);
BxSeries getSeries(std::size_t number, platform::File& file);

}  // namespace qxeva::bx::bxetr
