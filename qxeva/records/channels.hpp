#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "psd/records.hpp"
#include "records/channel_states.hpp"
#include "records/shared_array.hpp"

namespace qxeva {

struct QueuedFile;

/// A recorded channel that is tied to the power-system description. The record holds one for each useful channel;
/// the element model registers copies, which share the samples and the per-state arrays with it.
struct Channel {
    static constexpr std::uint32_t kNoObject = 0xFFFFFFFF;
    static constexpr PsdObjectType kNotRegistered{0xFFFF};

    // Set by the record scan.
    int channel_number = -1;  ///< Position in the record file, from 0; binary channels follow the analog ones.
    std::string label;
    PsdPhase phase{};
    PsdChannelKeyType key_type{};
    std::string key_id;
    std::string device_name;  ///< Of the recorder, in the description.
    std::uint32_t measured_object_id = kNoObject;
    std::string measured_object_name;  ///< For a watched device: the name of the channel's own recorder.
    PsdObjectType measured_object_type{};
    std::uint16_t measured_object_kind = 0;  ///< The `PsdNodeKind` or `PsdBranchKind`; the object type for a device.

    // Set by the registration: `owner_record` also in the record's own channel, the others only in the copies.
    QueuedFile const* owner_record = nullptr;
    PsdObjectType object_type = kNotRegistered;  ///< Of the element on which this copy is registered.
    std::uint32_t object_id = kNoObject;
    PsdBusbar const* object_busbar = nullptr;
    PsdFeeder const* object_feeder = nullptr;
    PsdSwitch const* object_switch = nullptr;
    bool first_of_element = false;  ///< No channel was registered on the same element before.
    double start_time = 0.0;        ///< The record's span, seconds on the common time axis.
    double end_time = 0.0;

    virtual ~Channel() = default;

    [[nodiscard]] virtual bool IsAnalog() const = 0;
    /// True once pre-processing has found the channel's states.
    [[nodiscard]] virtual bool HasStateData() const = 0;

protected:
    Channel() = default;
    Channel(Channel const&) = default;
    Channel(Channel&&) = default;
    Channel& operator=(Channel const&) = default;
    Channel& operator=(Channel&&) = default;
};

struct AnalogChannel final : Channel {
    // From the description.
    PsdAnalogChannel const* psd_channel = nullptr;
    PsdQuantity quantity{};
    float base_frequency = 0.0F;
    int harmonic = -1;
    double scale_factor = 0.0;  ///< From the record's units to primary units. It is not applied to `samples`.
    double time_skew = 0.0;     ///< Seconds by which the channel is sampled late.
    float time_skew_f32 = 0.0F;

    // The raw range that the record's configuration declares.
    std::int32_t adc_min = 0;
    std::int32_t adc_max = 0;

    // Set when the samples are read, which is done for voltages and currents only. All in the record's units.
    bool scaled = false;
    double factor = 0.0;  ///< The value of one raw step.
    float factor_f32 = 0.0F;
    bool range_from_properties = false;
    std::int32_t raw_min = 0;  ///< The extremes of the raw samples and 0.
    std::int32_t raw_max = 0;
    double range_min = 0.0;  ///< `adc_min` and `adc_max`, scaled.
    double range_max = 0.0;
    double value_min = 0.0;  ///< `raw_min` and `raw_max`, scaled.
    double value_max = 0.0;
    float step = 0.0F;   ///< The resolution.
    float range = 0.0F;  ///< The largest magnitude of the measuring range.
    SharedArray<float> samples;
    double channel_dt = 0.0;  ///< Sampling interval, seconds.
    double channel_t0 = 0.0;  ///< Time of the first sample, seconds on the common time axis.

    // One entry for each record state, also in a channel without samples. The last two have one more, left empty.
    SharedArray<ChannelStateEstimate> state_estimates;
    SharedArray<ChannelStateSummary> state_summaries;
    SharedArray<std::vector<PhasorComponent>> phasor_components;

    [[nodiscard]] bool IsAnalog() const override { return true; }
    [[nodiscard]] bool HasStateData() const override { return !state_estimates.empty(); }

    [[nodiscard]] bool is_voltage() const { return quantity == PsdQuantity::kVoltage; }
    [[nodiscard]] bool is_current() const { return quantity == PsdQuantity::kCurrent; }
    [[nodiscard]] int nb_samples() const { return static_cast<int>(samples.size()); }
    /// A sample of a larger magnitude has saturated the converter.
    [[nodiscard]] float saturation_level() const { return range - kSaturationSteps * step; }
    /// No converter gives a sample of this magnitude or more.
    [[nodiscard]] float impossible_level() const { return range + kSaturationSteps * step; }

private:
    static constexpr float kSaturationSteps = 1.5F;
};

struct BinaryChannel final : Channel {
    PsdBinaryChannel const* psd_channel = nullptr;
    PsdBinarySignal information_code{};        ///< Undefined: the channel is not processed.
    PsdDevice const* object_device = nullptr;  ///< In a copy that is registered on a device.
    SharedArray<BinaryState> raw_changes;      ///< The states as pre-processing found them; at most 100.
    SharedArray<BinaryChange> changes;         ///< The same on the common time axis; built by the registration.
    std::size_t changes_left_out = 0;          ///< By the registration, from the first that made no sense.
    double left_out_from = 0;                  ///< The start of the first of them, s on the common time axis.
    /// By the pre-processing, which keeps a channel's first 100 states: the last one kept is known only up to here.
    std::size_t changes_over_cap = 0;
    double over_cap_from = 0;  ///< The time of the first of them, s from the record's first sample.

    [[nodiscard]] bool IsAnalog() const override { return false; }
    [[nodiscard]] bool HasStateData() const override { return !raw_changes.empty(); }
};

}  // namespace qxeva
