#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "frame/configuration.hpp"
#include "records/channels.hpp"

/// Micro-events are the single, time-stamped observations from which the operations of a breaker are pieced together.
namespace qxeva {

enum class MicroEventKind {
    kUndefined = 0,
    kOpeningCommand = 1,
    kClosingCommand = 2,
    kProtectionTrip = 3,
    kProtectionReclose = 4,
    kOpening = 5,  ///< Of an auxiliary contact.
    kClosing = 6,
    kCurrentRise = 7,
    kCurrentDrop = 8,
};

enum class MicroEventPhase { kUndefined = 0, kL1 = 1, kL2 = 2, kL3 = 3, kL1L2L3 = 4 };
inline constexpr std::size_t kMicroEventPhases = 5;

char const* micro_event_name(MicroEventKind kind);
char const* micro_event_name(MicroEventPhase phase);

struct MicroEvent {
    float time = 0.0F;  ///< Seconds on the common time axis.
    MicroEventKind kind = MicroEventKind::kUndefined;
    MicroEventPhase phase = MicroEventPhase::kUndefined;
    float rms_before = 0.0F;  ///< Of a current over one period, A.
    float rms_after = 0.0F;
};

/// The observations of one breaker. Those beyond `kMostMicroEvents` are dropped.
using MicroEvents = std::vector<MicroEvent>;
inline constexpr std::size_t kMostMicroEvents = 200;

/// True when a comes before b: by time, then by phase.
bool micro_event_compare(MicroEvent const& a, MicroEvent const& b);

/// A change of current is found by comparing one period with the short window that follows it.
struct CurrentScanSettings {
    float ShortWindowLength = 0.2F;       ///< Periods.
    float MaxRmsCurrentWhenOpen = 0.02F;  ///< Of the breaker's nominal current.
    float CurrentRisePeakToPeakToRms = 8.48F;
    float CurrentDropPeakToPeakToRms = 0.0896F;

    static CurrentScanSettings from(Configuration const& configuration);
};

/// A run of changes of a contact, faster than a circuit breaker can operate, that is not taken as operations.
struct Chatter {
    std::size_t changes = 0;
    double from = 0;  ///< s on the common time axis
    double span = 0;  ///< s from the first change of the run to its last
};

/// The runs of chatter of a contact that the breaker monitor reads; none for any other channel.
std::vector<Chatter> chatter_of(BinaryChannel const& channel);

/// Appends the commands, protection trips and recloses, or the contact changes, that the channel shows.
void collect_binary_events(BinaryChannel const& channel, MicroEvents& events);

/// Where the channel had more states than it keeps, the time on the common axis after which its changes are not
/// known: its last state may have ended anywhere after it.
std::optional<double> known_until(BinaryChannel const& channel);

/// Appends the instants at which a phase current stops, and those at which it starts.
void collect_current_events(AnalogChannel const& channel, CurrentScanSettings const& settings, float frequency,
                            float nominal_current, MicroEvents& events);

}  // namespace qxeva
