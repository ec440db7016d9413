// What the algorithm of a table row is given, and what it hands back.
#pragma once

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"

namespace qxeva {

/// One run of one row on one element state.
template <typename Element>
struct RowCall {
    AnalysisContext const& context;
    Element& element;
    StateIndex state;
    ChannelMask required_mask;  ///< of the row; tells an algorithm that serves several rows its phase or loop
    char const* title;          ///< of the row; starts each trace line

    Options const& options() const { return context.options; }
    SystemState const& system_state() const { return context.system_state(state); }
    ComponentList const& components() const { return element.states[state].components; }
    auto& result() const { return element.states[state].result; }
};

using FeederCall = RowCall<EvaFeeder>;
using BusbarCall = RowCall<EvaBusbar>;
using SwitchgearCall = RowCall<EvaSwitchgear>;

// In every result below, `QualityLevel::kNone` means that the row has nothing to say.

struct FaultVerdict {
    QualityLevel level = QualityLevel::kNone;
    bool fault = false;
};

struct DirectionVerdict {
    QualityLevel level = QualityLevel::kNone;
    FaultDirection direction = FaultDirection::kUnset;
};

struct PhaseSelectionResult {
    QualityLevel level = QualityLevel::kNone;
    FaultType fault_type = FaultType::kNone;
};

/// A pole in neither set is not known.
struct BreakerPosition {
    QualityLevel level = QualityLevel::kNone;
    ChannelMask open = ChannelMask::kNone;
    ChannelMask closed = ChannelMask::kNone;
};

struct PolePosition {
    QualityLevel level = QualityLevel::kNone;
    bool open = false;
};

struct ShuntShot {
    QualityLevel level = QualityLevel::kNone;
    ChannelMask phases = ChannelMask::kNone;  ///< earthed by the shunt breaker
};

/// The single-ended location in one loop; a quality of 0 means none.
struct BasicLocation {
    float quality = 0;
    FaultLoop loop = FaultLoop::kL1E;
    float distance = 0;          ///< km
    float tolerance = 0;         ///< km
    bool estimated = false;      ///< resistance and current are apparent values
    float fault_resistance = 0;  ///< Ohm
    float fault_current = 0;     ///< A RMS
};

}  // namespace qxeva
