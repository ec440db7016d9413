/*
 * Renders given samples as the text of a COMTRADE configuration and its data, and runs a queued
 * record through the converter. `cfg` and `dat` read the same members, so the format and sample
 * count that one announces are what the other writes.
 */
#include "support/comtrade_record.hpp"

#include "frame/strings.hpp"
#include "platform/bytes.hpp"
#include "platform/paths.hpp"
#include "records/comtrade_conversion.hpp"

namespace qxeva::test {
namespace {

// The first channel sets the count; at least one channel must exist, and the others must be as
// long.
std::size_t sample_count(ComtradeRecord const& record) {
    return record.analog.empty() ? record.digital.front().size() : record.analog.front().size();
}

std::string binary_data(ComtradeRecord const& record) {
    platform::ByteWriter data;
    for (std::uint32_t i = 0; i < sample_count(record); ++i) {
        data.write(i + 1);
        data.write(i * 1000);
        // Keeps the low 16 bits: 40000 would be stored as -25536, while the ASCII form writes the
        // full number.
        for (auto const& channel : record.analog) data.write(static_cast<std::int16_t>(channel[i]));
        // Sixteen digital channels share a word, lowest bit first. 17 channels need (17 + 15) / 16
        // = 2 words, and the one with index 16 lands in bit 0 of the second.
        std::vector<std::uint16_t> words((record.digital.size() + 15) / 16);
        for (std::size_t k = 0; k < record.digital.size(); ++k) words[k / 16] |= record.digital[k][i] << (k % 16);
        for (std::uint16_t const word : words) data.write(word);
    }
    return data.bytes();
}

}  // namespace

std::string ComtradeRecord::cfg() const {
    bool const old = revision_year == 1991;
    std::string text;
    auto const line = [&](std::string const& fields) { text += fields + line_end; };
    line(old ? "S,R1" : "S,R1," + std::to_string(revision_year));
    line(str_printf("%zu,%zuA,%zuD", analog.size() + digital.size(), analog.size(), digital.size()));
    for (std::size_t k = 1; k <= analog.size(); ++k)
        line(str_printf("%zu,A%zu,,,", k, k) + scaling + (old ? "" : ratio));
    for (std::size_t k = 1; k <= digital.size(); ++k) line(str_printf("%zu,D%zu,%s0", k, k, old ? "" : ",,"));
    line("50");
    line("1");
    line(str_printf("1000,%zu", sample_count(*this)));
    // The second time stamp is 10 ms after the first and falls into the next year. The 1991 layout
    // puts the month first and shortens the year.
    line(old ? "12/31/21,23:59:59.995000" : "31/12/2021,23:59:59.995000");
    line(old ? "01/01/22,00:00:00.005000" : "01/01/2022,00:00:00.005000");
    line(binary ? "BINARY" : "ASCII");
    if (!old) line("1");
    return text;
}

std::string ComtradeRecord::dat() const {
    if (binary) return binary_data(*this);
    std::string text;
    for (std::size_t i = 0; i < sample_count(*this); ++i) {
        text += std::to_string(i + 1) + ',' + std::to_string(i * 1000);
        for (auto const& channel : analog) text += ',' + std::to_string(channel[i]);
        for (auto const& channel : digital) text += ',' + std::to_string(channel[i]);
        text += line_end;
    }
    return text;
}

// Appends without clearing, so a second call would link each channel twice.
void link_all_channels(QueuedFile& record) {
    for (auto const& description : record.analog_descriptions) {
        record.analog_channels.emplace_back().channel_number = static_cast<int>(description.index);
    }
    for (auto const& description : record.binary_descriptions) {
        record.binary_channels.emplace_back().channel_number = static_cast<int>(description.index);
    }
}

int convert(QueuedFile& record, std::string const& bin_path, std::uint32_t sample_limit) {
    PsdDevice recorder;
    // The sole device in the description carries the record's own key.
    recorder.key_type = record.device_key_type;
    recorder.key_id = record.device_key_id;
    Psd psd;
    psd.devices.append(recorder);

    record.bin_path = bin_path;
    Status const status =
        comtrade_to_record(record, psd, platform::sibling_path(record.path, ".CFG"), record.path, sample_limit);
    record.device = nullptr;  // it ends with the description
    return status;
}

}  // namespace qxeva::test
