/*
 * Reads and writes the viewer's model file through one field list for each record type, which
 * serves both directions so that they cannot drift apart. The file holds a header of 898 bytes,
 * the state table, the signal table and then the signals. Where the tables lie follows from the
 * counts in the header, so code that touches a table needs the same counts the file was created
 * with. Creating a file lays out zeroed tables, whose places later writes fill one by one. The
 * prescan goes the other way: it opens a file, copies header values into a queue entry and follows
 * the signal table to each signal.
 */
#include "records/viewer_model.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "records/field_codec.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

using platform::File;

constexpr char const* kBanner = "PELTAMODEL 3.04";

/// The header as the file has it.
struct FramedHeader {
    // Starts as the right banner, so a writer only has to supply the header. Reading replaces it
    // with what the file has, which is then compared.
    std::string banner = kBanner;
    PeltaModelHeader header{};
};

// The order is that of the numbers in the file's text. Both conversions below walk this one list,
// so changing it changes the format in both directions.
constexpr std::array kCalendarFields{&std::tm::tm_sec,  &std::tm::tm_min,  &std::tm::tm_hour,
                                     &std::tm::tm_mday, &std::tm::tm_mon,  &std::tm::tm_year,
                                     &std::tm::tm_wday, &std::tm::tm_yday, &std::tm::tm_isdst};

std::string calendar_text(std::tm const& time) {
    std::string text;
    for (auto const field : kCalendarFields) text += (text.empty() ? "" : ",") + std::to_string(time.*field);
    return text;
}

// Never fails: a number that is missing or unreadable becomes 0, and numbers beyond the ninth are
// ignored. "7,x,14" gives second 7, minute 0 and hour 14, with the other fields 0.
std::tm calendar_time(std::string const& text) {
    constexpr int kFieldLimit = 1000000;  // leaves room for the arithmetic of whoever shows the date

    std::tm time{};
    auto const numbers = split(text, ',');
    for (std::size_t i = 0; i < std::min(numbers.size(), kCalendarFields.size()); ++i) {
        time.*kCalendarFields[i] = std::clamp(scan_int(numbers[i]).value_or(0), -kFieldLimit, kFieldLimit);
    }
    return time;
}

// Keeps the result within one second, 0 to 999999, and drops the fraction, so 12.7 becomes 12. NaN
// fails the comparison and gives 0. The limit has to come before the cast, since casting a float
// that does not fit the integer is undefined. A float holds whole numbers of this size exactly, so
// a value written by this code comes back unchanged.
std::int32_t whole_microseconds(float value) {
    constexpr float kLastMicrosecond = 999999.0F;
    return value > 0.0F ? static_cast<std::int32_t>(std::min(value, kLastMicrosecond)) : 0;
}

// The order of these calls is the order in the file. Reordering them, or changing a capacity,
// shifts whatever follows in the header.
void time_fields(auto& io, auto& times) {
    io(times.viewer_flag);
    io.string(times.viewer_text, 40);
    io(times.start_valid);
    io.as(times.start, calendar_text, calendar_time, [](auto& text_io, auto& text) { text_io.text(text, 50); });
    io.as(
        times.start_us, [](std::int32_t us) { return static_cast<float>(us); }, whole_microseconds, kPlainField);
    io(times.clock_offset_valid, times.clock_reference, times.clock_offset, times.clock_offset_tolerance);
    io(times.time_uncertainty_valid, times.time_uncertainty_aux, times.time_uncertainty);
    io(times.first_sample_time, times.last_sample_time, times.sample_times_valid, times.sample_interval);
    io(times.trigger_valid, times.trigger_time);
    io.string(times.viewer_note, 40);
}

// Shared beginning of both kinds of signal. It takes 171 bytes in each: 193 less 22 for the analog
// values, and 182 less 11 for the rest of a binary signal.
void signal_fields(auto& io, auto& signal) {
    io(signal.key_type);
    io.string(signal.key_id, 127);
    io.string(signal.label, 40);
}

}  // namespace

template <>
struct FileLayout<FramedHeader> {
    // Also the offset of the state table, so it must match what the field list below really
    // covers.
    static constexpr std::size_t kSize = 898;
    static void fields(auto& io, auto& framed) {
        constexpr std::array<std::size_t, 8> kTextCapacities{80, 80, 80, 20, 40, 20, 20, 40};

        auto& header = framed.header;
        io.string(framed.banner, 40);
        // The filler ends in octal 032, which is byte 26 or Ctrl-Z, where the DOS command TYPE
        // stops showing a file.
        io.skip(40, "\r\nThis is a PELTAMODEL file!\032");
        // Only the byte 1 counts as set. Other values read as false instead of being put into a
        // bool as they are.
        io.as(
            header.enhanced, [](bool flag) { return static_cast<std::uint8_t>(flag); },
            [](std::uint8_t byte) { return byte == 1; }, kPlainField);
        io(header.device_key_type);
        io.text(header.device_key_id, QueuedFile::kMaxKeyLength + 1);
        io.string(header.device_name, QueuedFile::kMaxDeviceNameLength);
        io(header.group_number);
        for (std::size_t i = 0; i < kTextCapacities.size(); ++i) io.string(header.viewer_texts[i], kTextCapacities[i]);
        io(header.viewer_byte, header.state_count, header.viewer_value);
        time_fields(io, header.times);
        io(header.analog_count, header.binary_count);
    }
};

template <>
struct FileLayout<RecordState> {
    static constexpr std::size_t kSize = 24;
    static void fields(auto& io, auto& state) { io(state.t1, state.t2, state.f1, state.f2); }
};

template <>
struct FileLayout<PeltaModelAnalogSignal> {
    static constexpr std::size_t kSize = 193;
    static void fields(auto& io, auto& signal) {
        signal_fields(io, signal);
        auto& bytes = signal.viewer_bytes;
        auto& values = signal.viewer_values;
        // Bytes and floats alternate in the file, while the struct keeps each kind in its own
        // array. The 6 bytes and 4 floats take 6 + 16 = 22 bytes.
        io(bytes[0], bytes[1], bytes[2], bytes[3], values[0], bytes[4], values[1], values[2], bytes[5], values[3]);
    }
};

template <>
struct FileLayout<PeltaModelBinarySignal> {
    static constexpr std::size_t kSize = 182;
    static void fields(auto& io, auto& signal) {
        signal_fields(io, signal);
        // One byte that the struct does not carry; with it, two words of 4 bytes and a count of 2,
        // the part after the shared beginning is 11 bytes.
        io.skip(1);
        io(signal.viewer_words, signal.viewer_count);
    }
};

template <>
struct FileLayout<PeltaModelRecord71> {
    static constexpr std::size_t kSize = 71;
    static void fields(auto& io, auto& record) {
        io(record.words[0], record.first_flag);
        // On reading, the flag has just been filled by the line before, so it must stay ahead of
        // the values it governs.
        if (record.first_flag) {
            auto& floats = record.first_floats;
            io(floats[0], record.first_doubles[0], floats[1], record.first_doubles[1], floats[2]);
        } else {
            // Three floats and two doubles, 12 + 16 = 28 bytes. They are passed over rather than
            // left out, so the record stays 71 bytes long whatever its flags say.
            io.skip(28);
        }
        io(record.byte, record.doubles, record.second_flag);
        if (record.second_flag) {
            io(record.second_float);
        } else {
            io.skip(sizeof record.second_float);
        }
        io(record.floats[0], record.words[1], record.floats[1]);
    }
};

template <>
struct FileLayout<PeltaModelRecord43> {
    // The fields are packed: 1 + 2 + 16 + 24 = 43. In memory the compiler may pad after the single
    // byte, so the struct cannot be copied to the file as a block.
    static constexpr std::size_t kSize = 43;
    static void fields(auto& io, auto& record) { io(record.byte, record.word, record.floats, record.blocks); }
};

template <>
struct FileLayout<PeltaModelRecord17> {
    static constexpr std::size_t kSize = 17;
    static void fields(auto& io, auto& record) { io(record.doubles, record.byte); }
};

namespace {

/// Places of one size, of which a free one is all zero.
struct Table {
    std::uint64_t offset;
    std::size_t places;
    std::size_t place_size;

    [[nodiscard]] std::size_t size() const { return places * place_size; }
    [[nodiscard]] std::uint64_t end() const { return offset + size(); }
};

// The tables lie back to back. With 3 states the state table covers 898 up to 970; with 2 analog
// and 1 binary signal the signal table then ends at 982, where the first signal goes.
Table state_table(PeltaModelHeader const& header) {
    return {FileLayout<FramedHeader>::kSize, header.state_count, FileLayout<RecordState>::kSize};
}

Table signal_table(PeltaModelHeader const& header) {
    return {state_table(header).end(), std::size_t{header.analog_count} + header.binary_count, sizeof(std::uint32_t)};
}

Status read(File& file, auto& record) { return read_record(file, record) ? kOk : kPvlCutShort; }
Status write(File& file, auto const& record) { return write_record(file, record) ? kOk : kPvlNotWritten; }

/// Calls `write_place` with the file at the table's first free place, and goes back to where the file was.
Status fill_first_free_place(File& file, Table const& table, auto write_place) {
    // Kept so that a caller in the middle of appending signals can go on where it was.
    std::uint64_t const resume_at = file.position();
    std::string place(table.place_size, '\0');
    // Searches from the start each time, so places fill in order without a counter being kept: the
    // third state is written at 946, after 898 and 922 were found taken.
    for (std::uint64_t offset = table.offset; offset < table.end(); offset += table.place_size) {
        if (!file.seek(offset) || file.read(place) != place.size()) break;
        if (place.find_first_not_of('\0') != std::string::npos) continue;
        // Reading the place moved the file past it, hence the second seek before writing. The
        // callback must write exactly one place, and not one that is all zero, or the next call
        // would take it for free.
        return file.seek(offset) && write_place() && file.seek(resume_at) ? kOk : kPvlNotWritten;
    }
    file.seek(resume_at);
    return kPvlNotWritten;
}

Status write_signal(File& file, PeltaModelHeader const& header, auto const& signal, bool listed) {
    // Taken before the write, which moves the file. It cannot be 0, the mark of a free place, as
    // long as signals are written behind the header.
    std::array const position{static_cast<std::uint32_t>(file.position())};
    Status const status = write(file, signal);
    // The table is touched only after the signal is completely written, so a failed write leaves
    // no entry pointing at it.
    if (status != kOk || !listed) return status;
    return fill_first_free_place(file, signal_table(header),
                                 [&] { return write_array(file, std::span<std::uint32_t const>{position}); });
}

// Visits the signals in table order. `index` runs on across both kinds: with 4 analog signals the
// binary ones start at 4. After a failure, `descriptions` keeps the signals read so far.
template <typename Signal>
Status describe_signals(File& file, char const* kind, std::span<std::uint32_t const> positions, std::uint32_t index,
                        std::vector<ChannelDescription>& descriptions) {
    for (std::uint32_t const position : positions) {
        if (!file.seek(position)) return kQueueSignalUnreachable;
        Signal signal;
        if (Status const status = read(file, signal); status != kOk) return status;
        descriptions.push_back({signal.key_type, signal.key_id, index++, channel_label(signal.label)});
        QX_TRACE(3, "  PVL %s channel {%d,\"%s\"}: %s\n", kind, static_cast<int>(signal.key_type),
                 signal.key_id.c_str(), descriptions.back().label.c_str());
    }
    return kOk;
}

void take_header(PeltaModelHeader const& header, QueuedFile& entry) {
    entry.enhanced = header.enhanced;
    entry.device_key_type = header.device_key_type;
    entry.device_key_id = header.device_key_id;
    QX_TRACE(3, "%sBXETR enhancement found in PVL file - %sdevice key={%d,\"%s\"}\n", entry.enhanced ? "" : "No ",
             entry.enhanced ? "" : "default ", static_cast<int>(entry.device_key_type), entry.device_key_id.c_str());
    entry.device_name = header.device_name;
    entry.group_number = header.group_number;
    entry.times = header.times;
    for (double* const time : {&entry.times.first_sample_time, &entry.times.last_sample_time}) {
        // NaN compares false with everything, which would break the consistent order that sorting
        // needs. Infinities are set to 0 as well.
        if (!std::isfinite(*time)) *time = 0.0;  // records are sorted by their spans
    }
    // The header states no number of samples.
    entry.sample_count = 0;
    QX_TRACE(3, "The file contains %d analog and %d binary channels,\n", header.analog_count, header.binary_count);
}

}  // namespace

Status pvl_prescan(std::string const& path, QueuedFile& entry) {
    File file;
    PeltaModelHeader header;
    if (Status const status = PeltaModelOpen(file, path, header); status != kOk) return status;
    take_header(header, entry);

    std::vector<std::uint32_t> table;
    Status status = PeltaModelReadSignalTable(file, header, table);
    if (status != kOk) return status;
    // The table has exactly as many positions as both counts together, so the two parts below are
    // in range and leave nothing over.
    std::span const positions{table};
    status = describe_signals<PeltaModelAnalogSignal>(file, "analog", positions.first(header.analog_count), 0,
                                                      entry.analog_descriptions);
    if (status != kOk) return status;
    status = describe_signals<PeltaModelBinarySignal>(file, "binary", positions.subspan(header.analog_count),
                                                      header.analog_count, entry.binary_descriptions);
    return status != kOk ? status : PeltaModelClose(file);
}

Status PeltaModelOpen(File& file, std::string const& path, PeltaModelHeader& header) {
    file = File{path, platform::OpenMode::kUpdate};
    if (!file.is_open()) return kPvlNotOpened;
    if (Status const status = PeltaModelReadHeader(file, header); status != kOk) return status;
    return file.seek(signal_table(header).end()) ? kOk : kPvlCutShort;
}

Status PeltaModelClose(File& file) { return file.close() ? kOk : kPvlNotClosed; }

Status PeltaModelReadHeader(File& file, PeltaModelHeader& header) {
    // Read into a local, so the caller's header stays untouched when the file is too short or has
    // another banner.
    FramedHeader framed;
    if (!file.seek(0) || !read_record(file, framed)) return kPvlCutShort;
    if (framed.banner != kBanner) return kPvlWrongBanner;
    header = std::move(framed.header);
    return kOk;
}

Status PeltaModelReadStateTable(File& file, PeltaModelHeader const& header, std::vector<RecordState>& states) {
    states.clear();
    if (!file.seek(state_table(header).offset)) return kPvlCutShort;
    while (states.size() < header.state_count) {
        // The state is appended before it is read, so after kPvlCutShort the last element is not
        // valid. Places never filled are read like the others and come back as zeros.
        if (!read_record(file, states.emplace_back())) return kPvlCutShort;
    }
    return kOk;
}

Status PeltaModelReadSignalTable(File& file, PeltaModelHeader const& header, std::vector<std::uint32_t>& positions) {
    Table const table = signal_table(header);
    positions.assign(table.places, 0);
    return file.seek(table.offset) && read_array(file, std::span{positions}) ? kOk : kPvlCutShort;
}

Status PeltaModelReadAnalogSignal(File& file, PeltaModelAnalogSignal& signal) { return read(file, signal); }
Status PeltaModelReadBinarySignal(File& file, PeltaModelBinarySignal& signal) { return read(file, signal); }
Status PeltaModelReadRecord(File& file, PeltaModelRecord71& record) { return read(file, record); }
Status PeltaModelReadRecord(File& file, PeltaModelRecord43& record) { return read(file, record); }
Status PeltaModelReadRecord(File& file, PeltaModelRecord17& record) {
    return read_record(file, record) ? kOk : kPvlNotWritten;
}

Status PeltaModelCreate(File& file, std::string const& path, PeltaModelHeader const& header) {
    // The file is first written empty and then opened for update. If the first step fails, an
    // unopened File takes its place, so the one test below catches both failures.
    file = platform::write_file(path, {}) ? File{path, platform::OpenMode::kUpdate} : File{};
    if (!file.is_open()) return kPvlNotCreated;
    if (Status const status = PeltaModelWriteHeader(file, header); status != kOk) return status;
    // The zeros mark all places as free and put the file where the first signal belongs. The
    // tables cannot grow later, because signals follow them directly; the counts in the header
    // must therefore be final here.
    return file.write(std::string(state_table(header).size() + signal_table(header).size(), '\0')) ? kOk
                                                                                                   : kPvlNotWritten;
}

// Leaves the file behind the header, where creation goes on with the tables. A caller that
// rewrites the header later must seek before appending another signal.
Status PeltaModelWriteHeader(File& file, PeltaModelHeader const& header) {
    return file.seek(0) ? write(file, FramedHeader{.header = header}) : kPvlNotWritten;
}

Status PeltaModelWriteState(File& file, PeltaModelHeader const& header, RecordState const& state) {
    // Unequal times also mean that at least one of them is not zero, so a written state can never
    // look like a free place.
    if (state.t1 == state.t2) return kPvlEmptyState;
    return fill_first_free_place(file, state_table(header), [&] { return write_record(file, state); });
}

// Listed analog signals must all be written before the first listed binary one: places are taken
// in order, and readers treat the first `analog_count` of them as analog.
Status PeltaModelWriteAnalogSignal(File& file, PeltaModelHeader const& header, PeltaModelAnalogSignal const& signal,
                                   bool listed) {
    return write_signal(file, header, signal, listed);
}

Status PeltaModelWriteBinarySignal(File& file, PeltaModelHeader const& header, PeltaModelBinarySignal const& signal,
                                   bool listed) {
    return write_signal(file, header, signal, listed);
}

// No table points to these records, so whoever reads them back must know where they are.
Status PeltaModelWriteRecord(File& file, PeltaModelRecord71 const& record) { return write(file, record); }
Status PeltaModelWriteRecord(File& file, PeltaModelRecord43 const& record) { return write(file, record); }
Status PeltaModelWriteRecord(File& file, PeltaModelRecord17 const& record) { return write(file, record); }

}  // namespace qxeva
