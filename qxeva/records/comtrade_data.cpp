#include "records/comtrade_data.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "records/comtrade_prescan.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

/// A sample begins with its number and its time stamp.
constexpr std::size_t kTimeStampField = 1;

/// A digital sample is set when it is not 0, whatever its value.
ColumnType column_type_of(ComtradeChannel const& channel, std::size_t index) {
    if (channel.kind == ComtradeChannelKind::kDigital) return ColumnType::kFlag;
    bool const narrow = std::in_range<std::int16_t>(channel.min) && std::in_range<std::int16_t>(channel.max);
    QX_TRACE(4, "COMTRADE channel %zu (analog): min=%d, max=%d => %d-bits storage\n", index + 1, channel.min,
             channel.max, narrow ? 16 : 32);
    return narrow ? ColumnType::kInt16 : ColumnType::kInt32;
}

/// A digital channel holds 0 and 1.
DeclaredRange declared_range_of(ComtradeChannel const& channel) {
    if (channel.kind == ComtradeChannelKind::kDigital) return {0, 1};
    return {channel.min, channel.max};
}

/// Makes the empty columns, and says which field of a sample each one takes. `odd` gets a tally for each column.
std::vector<Column> lay_out_columns(TextExtent const& extent, std::vector<ComtradeChannel> const& channels,
                                    std::vector<ColumnValues>& columns, std::vector<OddFields>& odd) {
    QX_TRACE(3, "%zu samples will be converted for %zu fields\n", extent.line_count, extent.field_count);
    columns.resize(1 + channels.size());
    odd.assign(columns.size(), {});
    std::vector<Column> layout;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        ColumnType const type = k == 0 ? ColumnType::kInt64 : column_type_of(channels[k - 1], k - 1);
        columns[k] = column_values_for(type).value_or(ColumnValues{});
        std::optional<DeclaredRange> const declared =
            k == 0 ? std::nullopt : std::optional{declared_range_of(channels[k - 1])};
        layout.push_back({type, kTimeStampField + k, &columns[k], declared, &odd[k]});
    }
    return layout;
}

/// How many samples the data file holds, where its time stamps are missing, and what of it is damaged.
struct DataExtent {
    std::size_t sample_count = 0;
    std::vector<std::size_t> missing_time_stamps;  ///< Rows, from 0.
    std::size_t overlong_line = 0;                 ///< From 1, of a failure; 0 for none.
    std::vector<std::int64_t> numbers;             ///< The sample number of each row.
    std::vector<std::size_t> missing_numbers;      ///< Rows, from 0, whose number is missing or no number.
    std::vector<std::size_t> lines;                ///< Of each row, from 1; empty for a BINARY file.
    OddLines odd_lines;
    std::size_t fields = 0;    ///< Of a sample, that are read: its time stamp and the channels.
    std::size_t beyond = 0;    ///< Samples that their numbers place after the last one wanted, and left out.
    std::size_t left_out = 0;  ///< Rows whose numbers repeat or go back, left out.
    std::vector<DataDamage> damage;
    bool placed_by_numbers = false;            ///< Some rows were moved to where their numbers say.
    std::optional<DataDamage> numbers_stop{};  ///< Where the numbers stopped counting, and the rows were cut.
    std::int64_t number_due = 0;               ///< There.
};

/// A sample number or a time stamp is a number, whatever its digits, so nothing ends the data before its end. Where
/// no channel is read, a last line with fewer fields than a sample's `sample_fields`, from its number on, is still
/// taken for one that a transfer cut short, as the fields of the channels show it when they are read.
Status read_ascii(platform::File& file, std::size_t wanted, std::size_t sample_fields,
                  std::vector<ComtradeChannel> const& channels, std::vector<ColumnValues>& columns,
                  std::vector<OddFields>& odd, DataExtent& data) {
    EndMark const end_mark{.enabled = false};
    TextExtent extent;
    if (Status const status = jev_scan(file, 0, end_mark, extent); status != kOk) {
        data.overlong_line = extent.overlong_line;
        return status;
    }
    auto layout = lay_out_columns(extent, channels, columns, odd);
    layout.front().missing_rows = &data.missing_time_stamps;
    ColumnValues numbers;
    // A sample number that is no number counts on from the one before, and is no damage of the samples.
    layout.push_back({ColumnType::kInt64, 0, &numbers, std::nullopt, nullptr, &data.missing_numbers, &data.lines});
    data.fields = layout.size() - 1;
    if (extent.line_count > 0 && extent.field_count == 0) return kDataFieldMissing;
    data.sample_count = extent.filled_count;
    std::size_t const last_line = extent.line_count;
    extent.line_count = std::min<std::size_t>(extent.line_count, wanted);
    Status const status = jev_read(file, extent, layout, 1, end_mark, &data.odd_lines);
    if (auto* const read = std::get_if<std::vector<std::int64_t>>(&numbers)) data.numbers = std::move(*read);
    bool const cut_short = extent.field_count >= sample_fields && extent.last_fields < sample_fields;
    if (status == kOk && channels.empty() && cut_short && !data.lines.empty() && data.lines.back() == last_line) {
        data.odd_lines.first.push_back({.line = last_line, .row = data.lines.size() - 1, .text = {}, .fields = 0});
        ++data.odd_lines.count;
    }
    return status;
}

/// Some whole samples of a BINARY file. Each is a 32-bit number, an unsigned 32-bit time stamp, a 16-bit word for each
/// analog channel and one for every 16 digital channels, lowest bit first; all little-endian.
class BinaryBlock {
public:
    static constexpr std::size_t kTimeStampOffset = 4;
    static constexpr std::size_t kChannelsOffset = 8;

    static std::size_t sample_size(ComtradeConfig const& config) {
        return kChannelsOffset + 2 * (std::size_t{config.analog_count} + (std::size_t{config.digital_count} + 15) / 16);
    }

    BinaryBlock(std::span<char const> bytes, ComtradeConfig const& config)
        : bytes_{bytes}, stride_{sample_size(config)}, analog_count_{config.analog_count} {}

    void append_numbers(std::vector<std::int64_t>& column) const {
        append<std::uint32_t>(0, column, [](std::uint32_t number) { return std::int64_t{number}; });
    }

    void append_time_stamps(std::vector<std::int64_t>& column) const {
        append<std::uint32_t>(kTimeStampOffset, column, [](std::uint32_t stamp) { return std::int64_t{stamp}; });
    }

    template <typename Sample>
    void append_analog(std::size_t index, ComtradeChannel const& channel, std::vector<Sample>& column) const {
        // 0x8000 marks a missing sample, unless the recorder declares it as a value.
        constexpr std::int16_t kMissing = std::numeric_limits<std::int16_t>::min();
        bool const marks_missing = channel.min > kMissing;
        Sample last = column.empty() ? Sample{} : column.back();
        append<std::int16_t>(kChannelsOffset + 2 * index, column, [&](std::int16_t word) {
            if (word != kMissing || !marks_missing) last = word;
            return last;
        });
    }

    void append_digital(std::size_t index, std::vector<std::uint8_t>& column) const {
        append<std::uint8_t>(
            kChannelsOffset + 2 * analog_count_ + index / 8, column,
            [bit = index % 8](std::uint8_t byte) { return static_cast<std::uint8_t>((byte >> bit) & 1U); });
    }

private:
    template <typename Stored, typename Value>
    void append(std::size_t offset, std::vector<Value>& column, auto convert) const {
        std::size_t const stride = stride_;
        std::size_t const count = bytes_.size() / stride;
        column.resize(column.size() + count);
        char const* const first = bytes_.data() + offset;
        Value* const values = column.data() + column.size() - count;
        for (std::size_t i = 0; i < count; ++i) {
            Stored stored;
            std::memcpy(&stored, first + i * stride, sizeof stored);
            values[i] = convert(stored);
        }
    }

    std::span<char const> bytes_;
    std::size_t stride_;
    std::size_t analog_count_;
};

void append_block(BinaryBlock const& block, std::vector<ComtradeChannel> const& channels,
                  std::vector<ColumnValues>& columns) {
    block.append_time_stamps(std::get<std::vector<std::int64_t>>(columns.front()));
    for (std::size_t k = 0; k < channels.size(); ++k) {
        std::size_t const index = channels[k].number - 1;
        if (auto* const narrow = std::get_if<std::vector<std::int16_t>>(&columns[k + 1])) {
            block.append_analog(index, channels[k], *narrow);
        } else if (auto* const wide = std::get_if<std::vector<std::int32_t>>(&columns[k + 1])) {
            block.append_analog(index, channels[k], *wide);
        } else {
            block.append_digital(index, std::get<std::vector<std::uint8_t>>(columns[k + 1]));
        }
    }
}

Status read_binary(platform::File& file, ComtradeConfig const& config, std::size_t wanted,
                   std::vector<ComtradeChannel> const& channels, std::vector<ColumnValues>& columns, DataExtent& data) {
    constexpr std::size_t kBlockBytes = 32768;  // a block is walked once for each channel, so it stays in the cache

    std::size_t const sample_size = BinaryBlock::sample_size(config);
    data.sample_count = file.size() / sample_size;
    std::size_t const count = std::min<std::uint64_t>(wanted, data.sample_count);
    std::vector<OddFields> none;  // a binary sample is always a whole number
    lay_out_columns({kTimeStampField + 1 + channels.size(), count}, channels, columns, none);
    for (ColumnValues& column : columns) std::visit([count](auto& values) { values.reserve(count); }, column);

    std::vector<char> bytes(std::max<std::size_t>(kBlockBytes / sample_size, 1) * sample_size);
    for (std::size_t left = count * sample_size; left > 0;) {
        auto const block = std::span{bytes}.first(std::min(left, bytes.size()));
        if (file.read(block) != block.size()) return kDataUnreadable;
        BinaryBlock const samples{block, config};
        append_block(samples, channels, columns);
        samples.append_numbers(data.numbers);
        left -= block.size();
    }
    return kOk;
}

/// Keeps the first damage of each kind, and counts the others: a writer or a transfer that damages one place mostly
/// damages more alike.
void add_damage(std::vector<DataDamage>& damage, DataDamage found) {
    auto const same = std::ranges::find(damage, found.kind, &DataDamage::kind);
    if (same == damage.end()) return damage.push_back(std::move(found));
    ++same->more;
}

/// The rows of each place, -1 for a sample that the file lacks, made from the sample numbers: a row whose number skips
/// ahead is placed where its number says, behind as many missing samples; a row whose number repeats or goes back is
/// left out, since its place is taken; and a number between two that count on from each other is damaged itself, and
/// its row placed in order. A missing number counts on. Numbers that do not count samples at all, where fewer than half
/// of the steps are one, are no guide, and the rows stay in order. At most twice the rows read are placed, and no more
/// than are wanted: a record that lacks more samples than it holds is hardly one, and a damaged number cannot make it
/// fill the memory.
std::vector<std::ptrdiff_t> places_by_numbers(DataExtent& data, std::size_t wanted) {
    auto const& numbers = data.numbers;
    std::size_t const rows = numbers.size();
    std::vector<bool> missing(rows, false);
    for (std::size_t const row : data.missing_numbers) missing[row] = true;
    std::size_t steps = 0;
    std::size_t ones = 0;
    for (std::size_t row = 1; row < rows; ++row) {
        if (missing[row] || missing[row - 1]) continue;
        ++steps;
        ones += numbers[row] - numbers[row - 1] == 1 ? 1 : 0;
    }
    if (ones == steps || 2 * ones < steps) return {};

    std::size_t const cap = std::min(wanted, 2 * rows);
    std::vector<std::ptrdiff_t> source;
    source.reserve(std::min(cap, rows));
    auto const first = std::ranges::find(missing, false) - missing.begin();
    std::int64_t expected = numbers[first] - first;
    auto line_of = [&](std::size_t row) { return row < data.lines.size() ? data.lines[row] : 0; };
    std::size_t back_from = rows;  // the last row left out because its number goes back
    bool back_kept = false;        // whether the run of rows going back that ends there has an entry of its own
    for (std::size_t row = 0; row < rows; ++row) {
        if (source.size() >= cap) {
            data.beyond = rows - row;
            break;
        }
        std::int64_t const number = missing[row] ? expected : numbers[row];
        bool const continues = row + 1 < rows && !missing[row + 1] && numbers[row + 1] == expected + 1;
        if (number != expected && continues) {
            add_damage(data.damage, {.kind = DataDamage::Kind::kNumberWrong,
                                     .line = line_of(row),
                                     .sample = source.size() + 1,
                                     .number = number});
        } else if (number < expected) {
            if (back_from + 1 == row) {
                if (back_kept) ++data.damage.back().count;
            } else {
                back_kept = std::ranges::find(data.damage, DataDamage::Kind::kNumberBack, &DataDamage::kind) ==
                            data.damage.end();
                add_damage(data.damage, {.kind = DataDamage::Kind::kNumberBack,
                                         .line = line_of(row),
                                         .sample = source.size() + 1,
                                         .count = 1,
                                         .number = number});
            }
            back_from = row;
            ++data.left_out;
            continue;
        } else if (number > expected) {
            auto const gap = static_cast<std::size_t>(
                std::min<std::int64_t>(number - expected, static_cast<std::int64_t>(cap - source.size())));
            add_damage(data.damage, {.kind = DataDamage::Kind::kNumberSkips,
                                     .line = line_of(row),
                                     .sample = source.size() + 1,
                                     .count = gap,
                                     .number = number});
            source.insert(source.end(), gap, -1);
            expected = number;
            if (source.size() >= cap) {
                data.beyond = rows - row;
                break;
            }
        }
        source.push_back(static_cast<std::ptrdiff_t>(row));
        ++expected;
    }
    return source;
}

/// A run of this many steps of one does not come by chance from numbers that count nothing, whether all alike or
/// arbitrary, since a step of one is rare among those: numbers that make it have been counting samples.
constexpr std::size_t kCountingRun = 16;
/// Numbers that have stopped counting step by one in fewer than one step in this many from there on. Numbers that go on
/// counting but skip, repeat or hold a wrong number here and there break at most two steps at each place, so they stay
/// far above that share; numbers read out of step are arbitrary and step by one hardly ever.
constexpr std::size_t kStoppedShare = 4;
/// Fewer steps beyond the run cannot tell numbers that stopped from a single wrong number or a gap at the file's end.
constexpr std::size_t kLeastStepsJudged = 2;

/// The first row from which the sample numbers, having counted samples, count no longer for good: the steps of one run
/// for at least `kCountingRun` up to it, are a guide before it (half of the steps or more are one), and are rare from
/// it on. A row whose number is missing makes no step.
std::optional<std::size_t> row_where_numbers_stop(DataExtent const& data) {
    auto const& numbers = data.numbers;
    std::size_t const rows = numbers.size();
    if (rows < kCountingRun + kLeastStepsJudged + 2) return std::nullopt;
    // Numbers that count on one by one throughout, as a sound record's do, stop nowhere.
    auto const steps_other_than_one = [](std::int64_t earlier, std::int64_t later) { return later - earlier != 1; };
    if (data.missing_numbers.empty() && std::ranges::adjacent_find(numbers, steps_other_than_one) == numbers.end())
        return std::nullopt;
    std::vector<bool> missing(rows, false);
    for (std::size_t const row : data.missing_numbers) missing[row] = true;
    auto steps_into = [&](std::size_t row) { return !missing[row] && !missing[row - 1]; };
    auto one_into = [&](std::size_t row) { return steps_into(row) && numbers[row] - numbers[row - 1] == 1; };
    std::vector<std::size_t> later_steps(rows, 0);  // between the rows from this one on
    std::vector<std::size_t> later_ones(rows, 0);
    for (std::size_t row = rows - 1; row-- > 0;) {
        later_steps[row] = later_steps[row + 1] + (steps_into(row + 1) ? 1 : 0);
        later_ones[row] = later_ones[row + 1] + (one_into(row + 1) ? 1 : 0);
    }
    std::size_t steps = 0;
    std::size_t ones = 0;
    std::size_t run = 0;  // of steps of one up to the row before
    for (std::size_t row = 1; row + kLeastStepsJudged < rows; ++row) {
        bool const stops = steps_into(row) && !one_into(row) && run >= kCountingRun && 2 * ones >= steps &&
                           later_steps[row] >= kLeastStepsJudged && kStoppedShare * later_ones[row] < later_steps[row];
        if (stops) return row;
        steps += steps_into(row) ? 1 : 0;
        ones += one_into(row) ? 1 : 0;
        run = one_into(row) ? run + 1 : 0;
    }
    return std::nullopt;
}

/// Keeps the first `kept` rows of what was read, with what is known of them.
void keep_rows(DataExtent& data, std::vector<ColumnValues>& columns, std::size_t kept) {
    for (ColumnValues& column : columns) std::visit([kept](auto& values) { values.resize(kept); }, column);
    data.numbers.resize(kept);
    if (!data.lines.empty()) data.lines.resize(kept);
    std::erase_if(data.missing_time_stamps, [kept](std::size_t row) { return row >= kept; });
    std::erase_if(data.missing_numbers, [kept](std::size_t row) { return row >= kept; });
    std::size_t const odd_before = data.odd_lines.first.size();
    std::erase_if(data.odd_lines.first, [kept](OddLine const& line) { return line.row >= kept; });
    data.odd_lines.count -= odd_before - data.odd_lines.first.size();
}

/// Numbers that stop counting for good show the rows from there on to be out of step, as those of a BINARY file are
/// behind a byte lost or added, and the record ends where its numbers still count, as one cut short does. A BINARY
/// sample has no end mark, so the break lies after the last number that counts, and that sample goes too.
void cut_where_numbers_stop(DataExtent& data, std::vector<ColumnValues>& columns, bool binary) {
    std::optional<std::size_t> const row = row_where_numbers_stop(data);
    if (!row) return;
    data.numbers_stop = DataDamage{.kind = DataDamage::Kind::kNumbersStop,
                                   .line = *row < data.lines.size() ? data.lines[*row] : 0,
                                   .sample = *row + 1,
                                   .number = data.numbers[*row]};
    data.number_due = data.numbers[*row - 1] + 1;
    keep_rows(data, columns, binary ? *row - 1 : *row);
}

template <typename T>
void place_values(std::vector<T>& values, std::vector<std::ptrdiff_t> const& source) {
    std::vector<T> placed;
    placed.reserve(source.size());
    for (std::ptrdiff_t const row : source) {
        placed.push_back(row >= 0 ? values[static_cast<std::size_t>(row)] : placed.empty() ? T{} : placed.back());
    }
    values = std::move(placed);
}

/// A file that ends inside a line, as one does whose transfer stopped, holds only the start of its last sample: that
/// line is left out, and said with the samples that the file lacks, not as a line that is no sample.
void drop_cut_line(DataExtent& data, std::vector<ColumnValues>& columns, std::size_t wanted) {
    if (data.odd_lines.first.empty() || columns.empty()) return;
    OddLine const& last = data.odd_lines.first.back();
    std::size_t const rows = std::visit([](auto const& values) { return values.size(); }, columns.front());
    if (rows >= wanted || last.row + 1 != rows || data.lines.empty() || data.lines.back() != last.line) return;
    data.damage.push_back({.kind = DataDamage::Kind::kShort, .line = last.line});
    keep_rows(data, columns, rows - 1);
}

/// Puts each row where `source` says. A missing sample repeats the one before it, as one missing from its line does,
/// and its time stamp is missing.
void place_rows(std::vector<std::ptrdiff_t> const& source, DataExtent& data, std::vector<ColumnValues>& columns) {
    for (ColumnValues& column : columns) std::visit([&](auto& values) { place_values(values, source); }, column);
    std::vector<std::ptrdiff_t> place_of(data.numbers.size(), -1);
    for (std::size_t place = 0; place < source.size(); ++place) {
        if (source[place] >= 0) place_of[static_cast<std::size_t>(source[place])] = static_cast<std::ptrdiff_t>(place);
    }
    std::vector<bool> stamp_missing(data.numbers.size(), false);
    for (std::size_t const row : data.missing_time_stamps) stamp_missing[row] = true;
    data.missing_time_stamps.clear();
    for (std::size_t place = 0; place < source.size(); ++place) {
        if (source[place] < 0 || stamp_missing[static_cast<std::size_t>(source[place])])
            data.missing_time_stamps.push_back(place);
    }
    for (OddLine& line : data.odd_lines.first) {
        line.row = place_of[line.row] >= 0 ? static_cast<std::size_t>(place_of[line.row]) : line.row;
    }
}

/// Places the rows by their sample numbers, and says whether they moved any.
bool place_by_numbers(DataExtent& data, std::vector<ColumnValues>& columns, std::size_t wanted) {
    std::vector<std::ptrdiff_t> const source = places_by_numbers(data, wanted);
    if (source.empty()) return false;
    place_rows(source, data, columns);
    return true;
}

/// A record that states its rate needs no stamps to time it, so they speak only where they show a sample missing
/// beyond doubt: there it is placed as missing, as a sample missing by its number is, and said. Where the numbers have
/// placed the samples, they are the record's own account of them, and the stamps are not held against it as well.
void place_by_stamps(std::string const& path, ComtradeConfig const& config, DataExtent& data,
                     std::vector<ColumnValues>& columns, std::size_t wanted) {
    auto const& stamps = std::get<std::vector<std::int64_t>>(columns.front());
    std::vector<std::size_t> const after =
        comtrade_rows_after_missing_samples(stamps, data.missing_time_stamps, config);
    if (after.empty()) return;
    std::size_t const rows = stamps.size();
    std::vector<std::ptrdiff_t> source;
    source.reserve(rows + after.size());
    for (std::size_t row = 0, next = 0; row < rows; ++row) {
        for (; next < after.size() && after[next] == row; ++next) {
            add_damage(data.damage, {.kind = DataDamage::Kind::kStampsSkip,
                                     .line = row < data.lines.size() ? data.lines[row] : 0,
                                     .sample = source.size() + 1,
                                     .count = 1,
                                     .number = row < data.numbers.size() ? data.numbers[row] : 0});
            source.push_back(-1);
        }
        source.push_back(static_cast<std::ptrdiff_t>(row));
    }
    // Samples that the missing ones push after the last wanted are left out; those beyond the announced count are
    // said, unless the file itself holds more than announced, which is said already.
    std::size_t const beyond = source.size() > wanted ? source.size() - wanted : 0;
    source.resize(source.size() - beyond);
    place_rows(source, data, columns);

    DataDamage const& first = *std::ranges::find(data.damage, DataDamage::Kind::kStampsSkip, &DataDamage::kind);
    std::string const where = first.line > 0
                                  ? str_printf("line %zu", first.line)
                                  : str_printf("the sample numbered %lld", static_cast<long long>(first.number));
    std::string const more = first.more > 0 ? str_printf(", and %zu more places alike", first.more) : std::string{};
    msg_number_printf(kSampleMissingByStamps, MsgLevel::kUnspecified,
                      "%s follows sample %zu by two steps of the time stamps: 1 sample is placed as missing%s, in %s",
                      where.c_str(), first.sample - 1, more.c_str(), path.c_str());
    if (beyond == 0 || wanted != config.last_sample || data.sample_count > config.last_sample) return;
    msg_number_printf(kDatLongerThanAnnounced, MsgLevel::kUnspecified,
                      "nb_samples=%u, and with the samples that the time stamps in file %s show missing, %zu %s "
                      "after sample %u, which %s left out",
                      config.last_sample, path.c_str(), beyond, beyond == 1 ? "lies" : "lie", config.last_sample,
                      beyond == 1 ? "is" : "are");
    data.damage.push_back(
        {.kind = DataDamage::Kind::kLongByStamps, .count = config.last_sample + beyond, .of = config.last_sample});
}

/// The sample that lies farthest outside the channel's declared range, if any does.
template <typename Sample>
std::optional<Sample> farthest_beyond_range(ComtradeChannel const& channel, std::vector<Sample> const& samples) {
    if (samples.empty()) return std::nullopt;
    auto const [lowest, highest] = std::ranges::minmax(samples);
    double const below = channel.min - static_cast<double>(lowest);
    double const above = static_cast<double>(highest) - channel.max;
    if (below <= 0 && above <= 0) return std::nullopt;
    return below > above ? lowest : highest;
}

std::string column_name(std::vector<ComtradeChannel> const& channels, std::size_t column) {
    if (column == 0) return "time stamp";
    ComtradeChannel const& channel = channels[column - 1];
    return str_printf("%s channel %u (%s)", channel.kind == ComtradeChannelKind::kAnalog ? "analog" : "digital",
                      channel.number, channel.name.c_str());
}

std::string what_was_read(OddField const& field) {
    if (!field.value) return "taken as a missing sample";
    std::string read = str_printf("read as %lld", static_cast<long long>(*field.value));
    if (field.clipped)
        read += *field.value > 0 ? ", the largest sample of 32 bits" : ", the smallest sample of 32 bits";
    return read;
}

/// One message for each column that has fields read as the nearest whole number, since a writer that makes one mostly
/// makes them all along. Fields that are no numbers are said with their lines.
void report_odd_fields(std::string const& path, std::vector<ComtradeChannel> const& channels,
                       std::vector<OddFields> const& odd) {
    for (std::size_t k = 0; k < odd.size(); ++k) {
        if (odd[k].numbers == 0) continue;
        OddField const& first = odd[k].first_number;
        char const* const width = k == 0 ? "" : " of 32 bits";  // a time stamp is read whole
        msg_number_printf(kDataFieldNotWhole, MsgLevel::kUnspecified,
                          "%s: %zu %s%s, the first \"%s\" on line %zu, %s, in %s", column_name(channels, k).c_str(),
                          odd[k].numbers,
                          odd[k].numbers == 1 ? "field is no whole number" : "fields are no whole numbers", width,
                          first.text.c_str(), first.line, what_was_read(first).c_str(), path.c_str());
    }
}

/// One message for each line that holds fields that are no numbers, quoting it, for the first few of them; a line cut
/// short lacks its last fields, which are no numbers either.
void report_odd_lines(std::string const& path, DataExtent& data) {
    for (OddLine const& line : data.odd_lines.first) {
        msg_number_printf(
            kDataFieldNotWhole, MsgLevel::kUnspecified,
            "line %zu, \"%s\": %zu %s, taken as a missing sample of sample %zu, in %s", line.line, line.text.c_str(),
            line.fields, line.fields == 1 ? "field is no number" : "fields are no numbers", line.row + 1, path.c_str());
        add_damage(data.damage, {.kind = DataDamage::Kind::kNoSample,
                                 .line = line.line,
                                 .sample = line.row + 1,
                                 .count = line.fields,
                                 .of = data.fields,
                                 .text = line.text});
    }
    std::size_t const others = data.odd_lines.count - data.odd_lines.first.size();
    if (others == 0) return;
    msg_number_printf(kDataFieldNotWhole, MsgLevel::kUnspecified,
                      "%zu more lines hold fields that are no numbers, taken as missing samples, in %s", others,
                      path.c_str());
    auto const kept = std::ranges::find(data.damage, DataDamage::Kind::kNoSample, &DataDamage::kind);
    if (kept != data.damage.end()) kept->more += others;
}

/// What the sample numbers showed, once for each kind, with where it lies.
void report_numbers(std::string const& path, DataExtent const& data) {
    for (DataDamage const& damage : data.damage) {
        std::string const where = damage.line > 0 ? str_printf("line %zu", damage.line) : std::string{"a sample"};
        std::string const more =
            damage.more > 0 ? str_printf(", and %zu more places alike", damage.more) : std::string{};
        switch (damage.kind) {
            case DataDamage::Kind::kNumberSkips:
                msg_number_printf(kSampleNumberSkips, MsgLevel::kUnspecified,
                                  "%s numbers its sample %lld where sample %zu was due: %zu %s placed as missing%s, "
                                  "in %s",
                                  where.c_str(), static_cast<long long>(damage.number), damage.sample, damage.count,
                                  damage.count == 1 ? "sample is" : "samples are", more.c_str(), path.c_str());
                break;
            case DataDamage::Kind::kNumberBack:
                msg_number_printf(kSampleNumberSkips, MsgLevel::kUnspecified,
                                  "%s numbers its sample %lld after sample %zu: %zu %s left out%s, in %s",
                                  where.c_str(), static_cast<long long>(damage.number), damage.sample - 1, damage.count,
                                  damage.count == 1 ? "row is" : "rows are", more.c_str(), path.c_str());
                break;
            case DataDamage::Kind::kNumberWrong:
                msg_number_printf(kSampleNumberSkips, MsgLevel::kUnspecified,
                                  "%s numbers its sample %lld between samples that count on: taken as sample %zu%s, "
                                  "in %s",
                                  where.c_str(), static_cast<long long>(damage.number), damage.sample, more.c_str(),
                                  path.c_str());
                break;
            default: break;
        }
    }
}

/// Where the numbers stopped counting, once for the file, with the sample that the record was analysed to.
void report_numbers_stop(std::string const& path, ComtradeConfig const& config,
                         std::vector<ColumnValues> const& columns, DataExtent& data) {
    if (!data.numbers_stop) return;
    DataDamage stop = *data.numbers_stop;
    stop.count = std::visit([](auto const& values) { return values.size(); }, columns.front());
    stop.of = config.last_sample;
    std::string const where =
        stop.line > 0 ? str_printf("line %zu", stop.line) : str_printf("sample %zu of the file", stop.sample);
    msg_number_printf(kSampleNumbersStop, MsgLevel::kUnspecified,
                      "%s is numbered %lld where %lld was due, and the numbers count no more from there on: the "
                      "record is analysed to sample %zu of %zu, in %s",
                      where.c_str(), static_cast<long long>(stop.number), static_cast<long long>(data.number_due),
                      stop.count, stop.of, path.c_str());
    data.damage.insert(data.damage.begin(), std::move(stop));
}

/// How a sample that lies beyond the declared range came to be.
char const* how_kept(double sample, OddFields const* odd) {
    bool const clipped =
        odd != nullptr && ((odd->clipped_above && sample == std::numeric_limits<std::int32_t>::max()) ||
                           (odd->clipped_below && sample == std::numeric_limits<std::int32_t>::min()));
    if (!clipped) return "kept as it is";
    return sample > 0 ? "in place of a larger one" : "in place of a smaller one";
}

/// A channel that holds a sample beyond its declared range is named once, with the sample that lies farthest out,
/// since the range that it declares misleads whoever trusts it.
void report_samples_beyond_range(std::string const& path, std::vector<ComtradeChannel> const& channels,
                                 std::vector<ColumnValues> const& columns, std::vector<OddFields> const& odd) {
    for (std::size_t k = 0; k < channels.size(); ++k) {
        ComtradeChannel const& channel = channels[k];
        if (channel.kind != ComtradeChannelKind::kAnalog) continue;
        std::visit(
            [&](auto const& samples) {
                auto const found = farthest_beyond_range(channel, samples);
                if (!found) return;
                auto const sample = static_cast<double>(*found);
                msg_number_printf(kSampleBeyondDeclaredRange, MsgLevel::kUnspecified,
                                  "channel %u (%s), declared %d to %d, sample %.0f %s, in %s", channel.number,
                                  channel.name.c_str(), channel.min, channel.max, sample,
                                  how_kept(sample, k + 1 < odd.size() ? &odd[k + 1] : nullptr), path.c_str());
            },
            columns[k + 1]);
    }
}

/// Its number, its time stamp and a field for each channel.
std::size_t sample_fields(ComtradeConfig const& config) {
    return kTimeStampField + 1 + std::size_t{config.analog_count} + config.digital_count;
}

Status read_columns(std::string const& path, ComtradeConfig const& config, std::size_t wanted,
                    std::vector<ComtradeChannel> const& channels, std::vector<ColumnValues>& columns,
                    std::vector<OddFields>& odd, DataExtent& data) {
    platform::File file{path, platform::OpenMode::kRead};
    if (!file.is_open()) {
        QX_TRACE(1, "Error while opening COMTRADE data file %s!\n", path.c_str());
        return kDatNotOpened;
    }
    return config.file_type == ComtradeFileType::kBinary
               ? read_binary(file, config, wanted, channels, columns, data)
               : read_ascii(file, wanted, sample_fields(config), channels, columns, odd, data);
}

/// Reads the rows and places them by their numbers. A row whose number repeats or goes back takes no place, so as many
/// rows beyond the wanted are read as are left out, and every wanted sample that the file holds is read. Rows read
/// past those would count as the file's own, so the file is read again until the count is met: with at least twice as
/// many rows beyond the wanted each time, so that a long run going back costs a few readings only, and once more at the
/// count where that passed it.
Status read_placed(std::string const& path, ComtradeConfig const& config, std::size_t wanted,
                   std::vector<ComtradeChannel> const& channels, std::vector<ColumnValues>& columns,
                   std::vector<OddFields>& odd, DataExtent& data) {
    bool again = false;  // read once more, to the count that more rows showed
    for (std::size_t rows = wanted;;) {
        data = DataExtent{};
        if (Status const status = read_columns(path, config, rows, channels, columns, odd, data); status != kOk)
            return status;
        std::size_t const read = data.numbers.size();
        drop_cut_line(data, columns, rows);
        cut_where_numbers_stop(data, columns, config.file_type == ComtradeFileType::kBinary);
        data.placed_by_numbers = place_by_numbers(data, columns, wanted);
        std::size_t const needed = wanted + data.left_out;
        bool const more = read == rows && read < needed;  // the file may hold wanted samples not read
        if (again || (!more && read <= needed)) return kOk;
        again = !more;
        rows = more ? std::max(needed, 2 * rows - wanted) : needed;
    }
}

/// Samples after the announced last one are no part of the record, but a file that holds them may not be the one that
/// the configuration describes. So are samples that their numbers place after it.
void report_samples_beyond_count(std::string const& path, ComtradeConfig const& config, DataExtent& data,
                                 std::size_t wanted) {
    if (data.sample_count - std::min(data.left_out, data.sample_count) > config.last_sample) {
        msg_number_printf(kDatLongerThanAnnounced, MsgLevel::kUnspecified,
                          "nb_samples=%u, %zu in file %s; those after sample %u are left out", config.last_sample,
                          data.sample_count, path.c_str(), config.last_sample);
        data.damage.push_back({.kind = DataDamage::Kind::kLong, .count = data.sample_count, .of = config.last_sample});
    } else if (data.beyond > 0 && wanted == config.last_sample) {
        msg_number_printf(kDatLongerThanAnnounced, MsgLevel::kUnspecified,
                          "nb_samples=%u, and the numbers of the samples in file %s place %zu after sample %u, which "
                          "are left out",
                          config.last_sample, path.c_str(), data.beyond, config.last_sample);
        data.damage.push_back({.kind = DataDamage::Kind::kLong,
                               .count = config.last_sample + data.beyond,
                               .of = config.last_sample,
                               .number = data.numbers.empty() ? 0 : data.numbers.back()});
    }
}

void say_place(std::string const& path, DataExtent const& data, std::string* defect_place) {
    if (defect_place != nullptr && data.overlong_line > 0)
        *defect_place =
            str_printf("%s, line %zu, of %zu characters or more", path.c_str(), data.overlong_line, kLongestDataLine);
}

}  // namespace

Status comtrade_read_dat(std::string const& path, ComtradeConfig const& config,
                         std::vector<ComtradeChannel> const& channels, std::vector<ColumnValues>& columns,
                         std::uint32_t sample_limit, std::string* defect_place, std::vector<DataDamage>* damage) {
    std::vector<OddFields> odd;
    DataExtent data;
    std::uint32_t const wanted = std::min(config.last_sample, sample_limit);
    if (Status const status = read_placed(path, config, wanted, channels, columns, odd, data); status != kOk) {
        say_place(path, data, defect_place);
        return status;
    }
    report_numbers_stop(path, config, columns, data);
    if (!data.placed_by_numbers) place_by_stamps(path, config, data, columns, wanted);
    report_numbers(path, data);
    report_samples_beyond_count(path, config, data, wanted);
    report_odd_lines(path, data);
    report_odd_fields(path, channels, odd);
    report_samples_beyond_range(path, channels, columns, odd);
    if (damage != nullptr) *damage = std::move(data.damage);
    return kOk;
}

Status comtrade_read_time_stamps(std::string const& path, ComtradeConfig const& config, TimeStamps& stamps,
                                 std::string* defect_place) {
    std::vector<ColumnValues> columns;
    std::vector<OddFields> odd;
    DataExtent data;
    if (Status const status = read_placed(path, config, config.last_sample, {}, columns, odd, data); status != kOk) {
        say_place(path, data, defect_place);
        return status;
    }
    stamps.values = std::move(std::get<std::vector<std::int64_t>>(columns.front()));
    stamps.missing = std::move(data.missing_time_stamps);
    return kOk;
}

}  // namespace qxeva
