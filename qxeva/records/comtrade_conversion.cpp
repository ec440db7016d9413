#include "records/comtrade_conversion.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "frame/fault_points.hpp"
#include "frame/messages.hpp"
#include "frame/repeated_causes.hpp"
#include "frame/strings.hpp"
#include "psd/lookup.hpp"
#include "records/bin_file.hpp"
#include "records/channel_links.hpp"
#include "records/comtrade_data.hpp"
#include "records/record_files.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

using namespace bx::bxetr;

/// A COMTRADE record in memory.
struct Contents {
    ComtradeConfig config;
    std::vector<ComtradeChannel> channels;
    std::vector<ColumnValues> columns;

    std::vector<std::int64_t>& time_stamps() { return std::get<std::vector<std::int64_t>>(columns.front()); }
};

/// The caller passes only the code on, so the file at fault is named here.
Status blame(Status status, std::string const& path) {
    if (status != kOk) msg_number(status, MsgLevel::kError, path);
    return status;
}

Status read_configuration(std::string const& path, QueuedFile const& record, Contents& contents) {
    ComtradeConfig& config = contents.config;
    RepeatedCauses const prescanned{RepeatedCauses::Reading::kAgain};
    if (Status const status = comtrade_open_cfg(path, config); status != kOk) return status;
    if (config.states_no_rate()) config.sampling_rate = record.times.rate_from_time_stamps;
    QX_TRACE(2, "Station name = \"%s\"\nRecorder id=%s\n", config.station_name.c_str(), config.recorder_id.c_str());
    QX_TRACE(2, "The COMTRADE file contains %u channels: %u analog, %u digital\n", config.channel_total,
             config.analog_count, config.digital_count);
    QX_TRACE(2, "Sampling rate: %g Hz\n", config.sampling_rate);

    // The channels were linked by their positions at the prescan; the file may have been replaced since.
    if (config.analog_count != record.analog_count() || config.digital_count != record.binary_count()) {
        return kCfgCountsDiffer;
    }
    if (Status const status = comtrade_read_cfg(path, config, contents.channels); status != kOk) return status;
    for (AnalogChannel const& linked : record.analog_channels) {
        if (Status const defect = contents.channels.at(linked.channel_number).ratio_defect) return defect;
    }
    return kOk;
}

/// The symbol of the unit in which the analysis takes the quantity; empty for those that it takes as they stand.
std::string_view unit_of(PsdQuantity quantity) {
    switch (quantity) {
        case PsdQuantity::kVoltage:
        case PsdQuantity::kRmsVoltage: return "V";
        case PsdQuantity::kCurrent:
        case PsdQuantity::kRmsCurrent: return "A";
        default: return {};
    }
}

/// Values in another unit would be taken as volts or amperes all the same, so a unit that is not read is said.
void check_unit(ComtradeChannel const& channel, AnalogChannel const& linked, std::string const& cfg_path) {
    std::string_view const expected = unit_of(linked.quantity);
    if (expected.empty() || equals_ignoring_case(channel.unit, expected)) return;
    msg_number_printf(kUnknownUnit, MsgLevel::kUnspecified, "unit \"%s\" of analog channel %u (%s) in file %s",
                      comtrade_unit_text(channel).c_str(), channel.number, channel.name.c_str(), cfg_path.c_str());
}

/// Only a data file that holds fewer samples than were wanted of it is shorter than announced. One that ends inside a
/// line has had that line left out. A record cut where its sample numbers stop counting has been said so already.
void shorten_to(std::size_t sample_count, std::uint32_t wanted, ComtradeConfig const& config,
                std::string const& dat_path, QueuedFile& record) {
    auto const cut = std::ranges::find(record.data_damage, DataDamage::Kind::kShort, &DataDamage::kind);
    std::size_t const cut_line = cut != record.data_damage.end() ? cut->line : 0;
    if (cut != record.data_damage.end()) record.data_damage.erase(cut);
    if (std::cmp_greater_equal(sample_count, std::min<std::int64_t>(record.sample_count, wanted))) return;
    if (std::ranges::find(record.data_damage, DataDamage::Kind::kNumbersStop, &DataDamage::kind) ==
        record.data_damage.end()) {
        std::string const inside = cut_line > 0 ? str_printf(", which ends inside line %zu", cut_line) : std::string{};
        msg_number_printf(kDatShorterThanAnnounced, MsgLevel::kUnspecified, "nb_samples=%d->%zu in file %s%s",
                          record.sample_count, sample_count, dat_path.c_str(), inside.c_str());
        record.data_damage.insert(record.data_damage.begin(),
                                  {.kind = DataDamage::Kind::kShort,
                                   .line = cut_line,
                                   .count = sample_count,
                                   .of = static_cast<std::size_t>(std::max(record.sample_count, 0))});
    }
    record.sample_count = static_cast<std::int32_t>(sample_count);
    record.times.last_sample_time = record.times.first_sample_time + config.duration_of(record.sample_count);
}

/// Says for each channel of the file why it is converted or not.
void trace_links(Psd const& psd, PsdDevice const& device, std::vector<ChannelDescription> const& in_file, auto find,
                 auto const& linked) {
    if (!tracing(2)) return;
    for (std::size_t position = 0; position < in_file.size(); ++position) {
        if (!find(psd, device, in_file[position], position)) continue;
        auto const number = static_cast<int>(in_file[position].index);
        if (std::ranges::find(linked, number, &Channel::channel_number) == linked.end()) trace_link_removed();
    }
}

template <typename Sample>
BxValueSeries<Sample, double> analog_series(ComtradeChannel const& channel, std::vector<Sample>& samples) {
    return {kAnalogKind, kDoubleFactorAndOffset, {channel.a, channel.b}, std::move(samples)};
}

/// The series holds 32-bit values, so the stamps count from the first one, which keeps those of a clock that does not
/// begin at 0 whole. A span beyond 32 bits, more than 35 minutes of microseconds, stays at its largest value.
std::vector<std::int32_t> time_stamps_from_first(std::vector<std::int64_t> const& stamps) {
    using Limits = std::numeric_limits<std::int32_t>;
    std::vector<std::int32_t> counted;
    counted.reserve(stamps.size());
    std::int64_t const first = stamps.empty() ? 0 : stamps.front();
    for (std::int64_t const stamp : stamps) {
        double const distance = static_cast<double>(stamp) - static_cast<double>(first);  // beyond 63 bits too
        counted.push_back(static_cast<std::int32_t>(std::clamp<double>(distance, Limits::min(), Limits::max())));
    }
    return counted;
}

/// Empties the columns that it uses. Of each series only the encoded part is kept.
std::vector<BxSeries> encode_series(Contents& contents, QueuedFile& record, std::string const& cfg_path) {
    std::vector<BxSeries> series;
    series.push_back(BxValueSeries<std::int32_t, float>{kTimeStampKind,
                                                        kFloatFactor,
                                                        {contents.config.time_multiplier},
                                                        time_stamps_from_first(contents.time_stamps())});

    for (AnalogChannel& linked : record.analog_channels) {
        ComtradeChannel const& channel = contents.channels.at(linked.channel_number);
        check_unit(channel, linked, cfg_path);
        linked.adc_min = channel.min;
        linked.adc_max = channel.max;
        ColumnValues& column = contents.columns[linked.channel_number + 1];
        if (auto* const narrow = std::get_if<std::vector<std::int16_t>>(&column)) {
            series.push_back(analog_series(channel, *narrow));
        } else {
            series.push_back(analog_series(channel, std::get<std::vector<std::int32_t>>(column)));
        }
    }
    for (BinaryChannel const& linked : record.binary_channels) {
        series.push_back(
            BxBoolSeries{kChangeList, std::move(std::get<Bytes>(contents.columns.at(linked.channel_number + 1)))});
    }
    return series;
}

/// A file that cannot be written is posted with the system's words for why, such as a full disk.
Status write_series(std::string const& path, std::vector<BxSeries> const& series) {
    if (!std::in_range<std::uint16_t>(series.size())) return blame(kBinNotWritten, path);
    BinRecord header;
    header.seriesCount = static_cast<std::uint16_t>(series.size());
    computeSeriesIndexOffset(header);
    SeriesIndex index;
    if (!computeSeriesOffsets(series, header.indexOffset, index)) return blame(kBinNotWritten, path);
    int error = 0;
    if (writeBinFile(path, header, index, series, &error)) return kOk;
    return blame(kBinNotWritten, error != 0 ? path + ": " + std::strerror(error) : path);
}

}  // namespace

Status comtrade_to_record(QueuedFile& record, Psd const& psd, std::string const& cfg_path, std::string const& dat_path,
                          std::uint32_t sample_limit) {
    record.kind = QueuedFileKind::DFQ_BIN;

    Contents contents;
    RecordFile const cfg = record_companion(cfg_path, ".CFG");
    if (Status const status = read_configuration(cfg.on_disk, record, contents); status != kOk) {
        return blame(status, cfg.shown());
    }
    RecordFile const data = record_data_file(dat_path);
    // A record's memory grows with the samples that are read, so those that no analysis takes stay in the file.
    pass_fault_point(FaultPoint::kConversion);
    std::string defect_place;
    if (Status const status = comtrade_read_dat(data.on_disk, contents.config, contents.channels, contents.columns,
                                                sample_limit, &defect_place, &record.data_damage);
        status != kOk) {
        // The first line sets the fields of all, so a line that lacks a field of a channel can only be that one.
        if (status == kDataFieldMissing) {
            msg_number_printf(status, MsgLevel::kError, "line 1 of %s holds no field for some channels",
                              data.shown().c_str());
            return status;
        }
        return blame(status, defect_place.empty() ? data.shown() : defect_place);
    }
    shorten_to(contents.time_stamps().size(), sample_limit, contents.config, data.shown(), record);

    record.device = PsdFindDeviceByKey(psd, record.device_key_type, record.device_key_id);
    if (!record.device) return kOk;
    record.device_id = record.device->id;
    trace_links(psd, *record.device, record.analog_descriptions, find_described_analog, record.analog_channels);
    trace_links(psd, *record.device, record.binary_descriptions, find_described_binary, record.binary_channels);
    return write_series(record.bin_path, encode_series(contents, record, cfg.shown()));
}

void comtrade_derive_record(QueuedFile& derived, QueuedFile const& source) {
    derived.device_id = source.device_id;
    derived.device = source.device;
    derived.time_offset = source.time_offset;
    derived.source_id = source.id;
}

}  // namespace qxeva
