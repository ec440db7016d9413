// Every element algorithm is reached through a row of a constant table. A row says for which elements it is meant and
// which measurements it needs. The analysis walks the groups in the order in which they are declared here.
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>

#include "elements/row_applicability.hpp"
#include "eva_algorithms/row_call.hpp"

namespace qxeva {

template <typename Result>
struct FeederFunction {
    char const* title;
    FeederRowHead head;
    Result (*algorithm)(FeederCall const&);
};

template <typename Result>
struct BusbarFunction {
    char const* title;
    BusbarRowHead head;
    Result (*algorithm)(BusbarCall const&);
};

struct SwitchgearFunction {
    char const* title;
    ChannelMask phase_bit;
    PolePosition (*algorithm)(SwitchgearCall const&);
};

template <typename Result>
using FeederFunctionTable = std::span<FeederFunction<Result> const>;
template <typename Result>
using BusbarFunctionTable = std::span<BusbarFunction<Result> const>;

/// Rows with a `void` result write into the state themselves.
namespace feeder_rows {
FeederFunctionTable<ChannelMask> measurement_check();  ///< a row returns the measurements that it found wrong
FeederFunctionTable<void> pre_processing();
FeederFunctionTable<BreakerPosition> breaker_position();
FeederFunctionTable<FaultVerdict> generic_fault_detection();
FeederFunctionTable<FaultVerdict> specific_fault_detection();
FeederFunctionTable<DirectionVerdict> raw_fault_direction();
FeederFunctionTable<void> source_impedance();
FeederFunctionTable<PhaseSelectionResult> phase_selection();
FeederFunctionTable<DirectionVerdict> specific_fault_direction();
FeederFunctionTable<BasicLocation> basic_fault_location();
FeederFunctionTable<bool> fault_monitor();  ///< walked by the equipment monitoring; a row returns its detection
}  // namespace feeder_rows

namespace busbar_rows {
BusbarFunctionTable<ChannelMask> measurement_check();  ///< a row returns the measurements that it found wrong
BusbarFunctionTable<void> pre_processing();
BusbarFunctionTable<FaultVerdict> fault_detection();
BusbarFunctionTable<ShuntShot> shunt_shot_detection();
BusbarFunctionTable<PhaseSelectionResult> phase_selection();
}  // namespace busbar_rows

/// The position of the poles L1, L2 and L3.
std::span<SwitchgearFunction const> switchgear_rows();

/// The trace line of a row that does not apply.
void trace_row_skipped(char const* title);

inline bool row_applies(FeederProfile const& profile, FeederRowHead const& head) {
    return function_row_applicable_feeder(profile, head);
}

inline bool row_applies(BusbarProfile const& profile, BusbarRowHead const& head) {
    return function_row_applicable_bus(profile, head);
}

/// Runs every row of a feeder or busbar table that applies, in table order, and traces the others as skipped.
/// `fold` gets the result of each row; without it the results are dropped.
template <typename Row, typename Element, typename Profile, typename Fold = std::nullptr_t>
void run_rows(std::span<Row const> table, AnalysisContext const& context, Element& element, StateIndex state,
              Profile const& profile, [[maybe_unused]] Fold fold = nullptr) {
    for (Row const& row : table) {
        RowCall<Element> const call{context, element, state, row.head.required_mask, row.title};
        if (!row_applies(profile, row.head)) {
            trace_row_skipped(row.title);
        } else if constexpr (std::is_null_pointer_v<Fold>) {
            row.algorithm(call);
        } else {
            fold(row.algorithm(call));
        }
    }
}

/// The same for switchgear, with `fold(phase_bit, position)`.
template <typename Fold>
void run_switchgear_rows(AnalysisContext const& context, EvaSwitchgear& switchgear, StateIndex state, Fold fold) {
    for (auto const& row : switchgear_rows()) {
        if (has_all(switchgear.states[state].components.mask, row.phase_bit)) {
            fold(row.phase_bit, row.algorithm({context, switchgear, state, row.phase_bit, row.title}));
        } else {
            trace_row_skipped(row.title);
        }
    }
}

}  // namespace qxeva
