/*
 * Turns signals given as functions of time into COMTRADE records and takes them through
 * pre-processing. `add` describes the recorder in `psd` if its name is new, writes header and
 * samples into the temporary directory and queues the record. `run` works on the whole queue and
 * fills `result`, from which `phasor` reads, so the order is add, run, phasor. Header and samples
 * come from two separate functions, which have to agree on step, offset, rate, sample count and
 * channel order.
 */
#include "support/recording_bench.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "platform/bytes.hpp"
#include "psd/lookup.hpp"

namespace qxeva::test {
namespace {

double step_of(RecordedSignal const& signal) { return signal.quantity == PsdQuantity::kVoltage ? 1.0 : 0.25; }

int sample_count(Recording const& recording) {
    return static_cast<int>(std::lround(recording.duration * recording.rate));
}

std::string cfg_of(Recording const& recording) {
    std::size_t const analog = recording.analog.size();
    std::size_t const digital = recording.contacts.size();
    std::string cfg =
        str_printf("S,%s,1999\n%zu,%zuA,%zuD\n", recording.recorder.c_str(), analog + digital, analog, digital);
    for (std::size_t i = 0; i < analog; ++i) {
        auto const& signal = recording.analog[i];
        cfg += str_printf("%zu,A%zu,,,%s,%g,%g,0,-32767,32767,1,1,P\n", i + 1, i + 1,
                          signal.quantity == PsdQuantity::kVoltage ? "V" : "A", step_of(signal), recording.offset);
    }
    for (std::size_t i = 0; i < digital; ++i) cfg += str_printf("%zu,D%zu,,,0\n", i + 1, i + 1);
    // Serves as the stamp of the first sample and of the trigger. A start of 0.1 s and a clock
    // error of 0.02 s give 12:00:10.120000. The sum has to stay below 60, since nothing carries
    // into the minutes.
    std::string const stamp = str_printf("01/06/2024,12:00:%09.6f\n", 10 + recording.start + recording.clock_error);
    return cfg + str_printf("50\n1\n%g,%d\n", recording.rate, sample_count(recording)) + stamp + stamp + "BINARY\n1\n";
}

std::string dat_of(Recording const& recording) {
    std::minstd_rand random{1};  // NOLINT(cert-msc51-cpp): the same noise in every run
    platform::ByteWriter dat;
    for (int k = 0; k < sample_count(recording); ++k) {
        // The waveforms are asked at true time. The clock error enters the header's stamps only,
        // so it moves the record in time without changing its samples.
        double const time = recording.start + k / recording.rate;
        dat.write<std::uint32_t>(k + 1);
        dat.write<std::uint32_t>(0);
        for (auto const& signal : recording.analog) {
            // Lies between minus and plus `noise` steps. It is added before rounding, so even less
            // than half a step can tip a sample into the next one.
            double const noise =
                recording.noise * (2.0 * static_cast<double>(random()) / std::minstd_rand::max() - 1.0);
            // Inverts value = step * sample + offset: 100 A without offset becomes 400. The clamp
            // keeps to the range that the header declares, so such a current clips at 8191.75 A.
            double const raw = std::round((signal.value(time) - recording.offset) / step_of(signal) + noise);
            dat.write(static_cast<std::int16_t>(std::clamp(raw, -32767.0, 32767.0)));
        }
        // Contact i sits in bit i of a single 16-bit word, which limits a recording to 16
        // contacts. Without contacts the word is left out, because the header then announces no
        // digital channels.
        std::uint16_t contacts = 0;
        for (std::size_t i = 0; i < recording.contacts.size(); ++i)
            contacts |= recording.contacts[i](time) ? 1U << i : 0;
        if (!recording.contacts.empty()) dat.write(contacts);
    }
    return dat.bytes();
}

// Ids count from 1 within each table. The channel keeps the addresses of device and node, and the
// caller gets the table's element, to fill in what differs between analog and binary channels.
template <typename Described>
Described& append_channel(PsdTable<Described>& table, PsdDevice const& device, PsdChannelKeyType key_type, int number,
                          PsdNode const& node) {
    Described channel;
    channel.id = table.size() + 1;
    channel.device = &device;
    channel.key_type = key_type;
    channel.key_id = std::to_string(number);
    channel.label = device.name + "/" + channel.key_id;
    channel.monitored_node = &node;
    return table.append(channel);
}

}  // namespace

Waveform cosine(double rms, double degrees, double hertz) {
    return [=](double t) { return kSqrt2 * rms * std::cos(angular_frequency(hertz) * t + to_radians(degrees)); };
}

// At `time` itself `after` already holds.
Waveform switched(Waveform before, double time, Waveform after) {
    return [before = std::move(before), time, after = std::move(after)](double t) {
        return t < time ? before(t) : after(t);
    };
}

std::vector<RecordedSignal> sound_voltages(double hertz) {
    return {{PsdQuantity::kVoltage, PsdPhase::kL1Ground, cosine(11547, 0, hertz)},
            {PsdQuantity::kVoltage, PsdPhase::kL2Ground, cosine(11547, -120, hertz)},
            {PsdQuantity::kVoltage, PsdPhase::kL3Ground, cosine(11547, 120, hertz)}};
}

std::vector<RecordedSignal> cleared_fault() {
    auto signals = sound_voltages();
    double angle = 0;
    for (auto const phase : {PsdPhase::kL1, PsdPhase::kL2, PsdPhase::kL3}) {
        // The outer switch decides first: load current lagging its voltage by 20 degrees before
        // 0.2 s, then the inner one with 2 kA lagging by 70 degrees, and zero from 0.3 s.
        auto const fault = switched(cosine(2000, angle - 70), 0.3, cosine(0));
        signals.push_back({PsdQuantity::kCurrent, phase, switched(cosine(100, angle - 20), 0.2, fault)});
        angle -= 120;
    }
    return signals;
}

RecordingBench::RecordingBench() : network{psd.networks.append({})}, busbar{psd.nodes.append({})} {
    network.id = 1;
    network.nominal_voltage = 20e3F;
    network.nominal_frequency = 50;
    busbar.id = 1;
    busbar.name = "BB";
    busbar.node_kind = PsdNodeKind::kBusbar;
    busbar.network = &network;
    options.pst.detector_mask = DetectorFlags::kHighResistanceFault | DetectorFlags::kModulation;
}

void RecordingBench::describe(Recording const& recording) {
    // A second recording of the same recorder keeps the channels of the first, so it should have
    // the same signals in the same order.
    if (PsdFindDeviceByName(psd, recording.recorder) != nullptr) return;
    PsdDevice& device = psd.devices.append({});
    device.id = psd.devices.size();
    device.name = device.label = device.key_id = recording.recorder;
    device.key_type = PsdDeviceKeyType::kComtradeRecDevId;
    device.transients_recorder_function = true;
    // Runs on from the analog to the binary channels: after six signals the first contact gets the
    // key "7".
    int number = 0;
    for (auto const& signal : recording.analog) {
        auto& channel =
            append_channel(psd.analog_channels, device, PsdChannelKeyType::kComtradeAnalogNumber, ++number, busbar);
        channel.quantity = signal.quantity;
        channel.phase = signal.phase;
        channel.scale_factor = 1;
    }
    for (std::size_t i = 0; i < recording.contacts.size(); ++i) {
        append_channel(psd.binary_channels, device, PsdChannelKeyType::kComtradeBinaryNumber, ++number, busbar)
            .binary_signal = PsdBinarySignal::kBreakerTripCmd;
    }
}

QueuedFile& RecordingBench::add(Recording const& recording) {
    describe(recording);
    std::string const name = str_printf("record%zu", queue.size() + 1);
    // The header is written before the sample file is queued, so that it exists by then.
    directory.write(name + ".cfg", cfg_of(recording));
    if (dfq_queue_dat(queue, QueuedFileKind::DFQ_COMTRADE, directory.write(name + ".dat", dat_of(recording))) != kOk) {
        throw std::runtime_error{"the record was refused"};
    }
    return queue.back();
}

Status RecordingBench::run() {
    auto const note_file = [&](std::string const& path) { temporary_files.push_back(path); };
    return run_preprocessing({psd, options, messages, directory.path(), model_signal_path, note_file}, queue, result);
}

// `record` counts the usable records, not the queued files. The system state is first translated
// into the record's own state, and an index out of range throws where `at` is used.
Complex RecordingBench::phasor(int record, int channel, int state) const {
    QueuedFile const& file = *result.usable_records.at(record);
    auto const& components = file.analog_channels.at(channel).phasor_components[file.system_to_record_state.at(state)];
    return {components.at(0).re, components.at(0).im};
}

}  // namespace qxeva::test
