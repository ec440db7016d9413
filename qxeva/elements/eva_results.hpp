// What one analysis concludes. Times are seconds on the common time axis; qualities and weights lie in [0, 1].
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "elements/event_vocabulary.hpp"
#include "elements/fl_result.hpp"
#include "psd/enums.hpp"
#include "records/record_times.hpp"

namespace qxeva {

struct EvaFeeder;

struct NameAndLabel {
    std::string name;
    std::string label;
};

/// An element of the description with the names of its surroundings.
struct LocatedElement {
    PsdObjectType object_type{};  ///< undefined: no element
    std::uint32_t object_id = 0;
    NameAndLabel region;
    NameAndLabel spot;
    NameAndLabel owner;             ///< the analysis leaves it empty
    NameAndLabel network_operator;  ///< the analysis leaves it empty
    NameAndLabel station;
    NameAndLabel bay;
    NameAndLabel line;
    NameAndLabel network;
    std::string voltage_level;
    std::string element_name;
    std::string element_label;

    bool is_set() const { return object_type != PsdObjectType{}; }
};

/// A fault statement: one feeder state in which a fault was found.
struct FaultRecord {
    bool main = false;
    int first_state = -1;
    int last_state = -1;
    float from = kNotAvailable;
    float to = kNotAvailable;
    float duration = kNotAvailable;
    LocatedElement element;
    EvaFeeder const* feeder = nullptr;
    float detection_quality = 0;
    FaultType fault_type = FaultType::kNone;  ///< of the phase selection
    float local_current = kNotAvailable;      ///< through the measuring point, A RMS
    LoopKind local_loop = LoopKind::kLineGround;
    bool fl_valid = false;
    bool fl_reportable = false;
    FlResult fl;
    bool ovc_valid = false;  ///< there is an overcurrent result
    bool ovc_reportable = false;
    ChannelMask ovc_phases = ChannelMask::kNone;
    float importance = 0;
    float weight = 0;
};

inline void fault_record_init(FaultRecord& record) { record = {}; }

inline constexpr std::size_t kMaxFaultStatements = 350;
/// Of each conclusion and of `focus_text`.
inline constexpr std::size_t kMaxConclusionLength = 127;

struct EvaResults {
    bool valid = false;  ///< a conclusion has been drawn

    // Written by the session before the analysis.
    RecordStart event_time{};  ///< of the primary record
    std::string time_text;
    float start_time = 0;      ///< of the first system state
    float total_duration = 0;  ///< of all system states

    // The elected sequence.
    float a_priori_importance = 0;
    float likelihood = 0;
    float focus = 0;
    EventClass event_class = EventClass::kUnknown;
    std::string conclusion;  ///< its title, translated
    LocatedElement focus_element;
    float important_start = 0;                             ///< of the important part of the event
    std::array<std::string, kMaxTopStates> state_details;  ///< the details of its most important states

    FaultKind flags = FaultKind::kNone;  ///< of the whole event; the session sets the two "change" bits beforehand
    std::string focus_text;              ///< station and element, "Multiple stations" or "?"
    std::string element_conclusion;      ///< "element: conclusion"
    std::string simplified_conclusion;   ///< built from the flags
    std::vector<FaultRecord> faults;     ///< `kMaxFaultStatements` at most, the weightiest first

    /// Where the answer rests on less than the records and the description hold: one plain sentence each, translated.
    std::vector<std::string> notes;
};

}  // namespace qxeva
