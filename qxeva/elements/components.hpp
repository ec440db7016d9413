// The measured and derived quantities of one element in one system state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "elements/channel_mask.hpp"
#include "frame/detector_flags.hpp"
#include "numerics/three_phase.hpp"
#include "records/channel_states.hpp"

namespace qxeva {

struct AnalogChannel;
struct QueuedFile;

/// The phasors of the element model are peak values.
inline constexpr double kPeakToRms = 0.707106781;
inline constexpr double kRmsToPeak = 1.414213562;
/// From a phase-to-phase voltage to the phase-to-earth voltage of a balanced system.
inline constexpr double kLineToPhase = 0.577350269;

/// The RMS value of a peak phasor.
inline double rms_of(Complex phasor) { return phasor.abs() * kPeakToRms; }

/// Where a component comes from.
enum class ComponentOrigin : std::uint32_t {
    kNone = 0,
    kPrivate = 1,    ///< measured by a channel of the element itself
    kInherited = 2,  ///< copied from another element
    kDerived = 4,    ///< computed from other components
    kByModel = 8,
    kGuess = 16,
};
template <>
inline constexpr bool kIsFlagSet<ComponentOrigin> = true;

enum class ComponentKind : std::uint32_t { kOther = 0, kVoltage = 1, kCurrent = 2 };

enum class ComponentType : std::uint32_t { kPhasor = 2, kRms = 4 };

/// The harmonic number of a quantity's main phasor.
inline constexpr int kFundamental = 1;
/// Asks `component_find` for the RMS value in place of a phasor.
inline constexpr int kRmsValue = -1;

/// One quantity of one element state, in primary volts or amperes.
struct Component {
    ComponentOrigin origin = ComponentOrigin::kNone;
    AnalogChannel const* channel = nullptr;  ///< the channel that measured it; null when it was computed
    int record_state = 0;                    ///< the state of that channel's record
    ComponentKind kind = ComponentKind::kOther;
    ComponentPhase phase = ComponentPhase::kOther;
    ComponentType type = ComponentType::kPhasor;
    int harmonic = kFundamental;  ///< 0 for an RMS value
    float omega = 0;              ///< rad/s
    float damping = 0;            ///< 1/s
    float re = 0;                 ///< of the peak phasor; or the RMS value itself
    float im = 0;
    float uncertainty = 0;  ///< error of the main phasor's amplitude
    DetectorFlags detector_flags{};

    Complex phasor() const { return {re, im}; }
    void set_phasor(Complex value) {
        re = static_cast<float>(value.re);
        im = static_cast<float>(value.im);
    }
    bool is_main_phasor() const { return type == ComponentType::kPhasor && harmonic == kFundamental; }
    bool is_own_measurement() const { return origin == ComponentOrigin::kPrivate && channel != nullptr; }
};

struct ComponentList {
    /// The activation key: the main phasors that may be used. A measurement found implausible leaves the mask but
    /// stays in the list.
    ChannelMask mask = ChannelMask::kNone;
    std::vector<Component> components{};
};

/// The bit of a voltage or current.
constexpr ChannelMask channel_bit(ComponentKind kind, ComponentPhase phase) {
    if (kind == ComponentKind::kVoltage) return voltage_bit(phase);
    return kind == ComponentKind::kCurrent ? current_bit(phase) : ChannelMask::kNone;
}

/// Appends to the list and leaves its mask alone. Pointers from `component_find` do not survive this.
void add_one_component(ComponentList& list, Component const& component);

/// Appends a copy, marked as inherited, of every component of that quantity, and updates the target's mask.
void component_inherit(ComponentPhase phase, ComponentKind kind, ComponentList const& source, ComponentList& target);

/// True when a measurement of the list comes from a channel of the record.
bool draws_on(ComponentList const& list, QueuedFile const& record);

/// The main phasors in the list, whatever its `mask` says.
ChannelMask component_mask_compute(ComponentList const& list);

/// Rebuilds the mask from the components, which also brings back invalidated measurements.
void component_mask_update(ComponentList& list);

/// Takes measurements out of use.
inline void component_mask_clear(ComponentList& list, ChannelMask bits) { list.mask &= ~bits; }

/// The union of the detector flags of all components.
DetectorFlags component_detector_flags(ComponentList const& list);

// The lookups ignore the mask, take the first match, and look for a residual quantity under the neutral.

/// The phasor of that harmonic, or the RMS value for `kRmsValue`; null when there is none.
Component const* component_find(ComponentList const& list, ComponentKind kind, ComponentPhase phase,
                                int harmonic = kFundamental);
Component* component_find(ComponentList& list, ComponentKind kind, ComponentPhase phase, int harmonic = kFundamental);

/// The peak phasor.
std::optional<Complex> component_get_phasor(ComponentList const& list, ComponentKind kind, ComponentPhase phase,
                                            int harmonic = kFundamental);

/// The main phasors of L1, L2 and L3; nothing unless all three are there.
std::optional<CVec3> component_get_phasors(ComponentList const& list, ComponentKind kind);

/// The detector flags of the main phasor.
std::optional<DetectorFlags> component_get_channel_bits(ComponentList const& list, ComponentKind kind,
                                                        ComponentPhase phase);

/// The amplitude error of the main phasor.
std::optional<float> component_get_variance(ComponentList const& list, ComponentKind kind, ComponentPhase phase);

/// The measured RMS value, or else that of the main phasor.
std::optional<float> component_get_rms(ComponentList const& list, ComponentKind kind, ComponentPhase phase);

/// The sample statistics behind a main phasor that the element measures itself.
std::optional<SignalStatistics> component_get_channel_record(ComponentList const& list, ComponentKind kind,
                                                             ComponentPhase phase);

/// The resolution (one raw step) of the channel behind a main phasor that the element measures itself.
std::optional<float> component_get_channel_limit(ComponentList const& list, ComponentKind kind, ComponentPhase phase);

/// "PRIVATE,DERIVED".
std::string origin_flags_text(ComponentOrigin origin);

}  // namespace qxeva
