// Fault location on radial medium-voltage feeders that are measured at their head only.
//
// With a described topology the steps are: `eva_build_dynamic_feeder`, `mvfl_find_feeder_root`,
// `mvfl_run_fault_location_section_by_section`, `mvfl_select_solutions`, `mvfl_write_results_to_feeder_condition` and
// `mvfl_prepare_image`. Without one there is `mvfl_locate_with_load_model`. `mvfl_estimate_quality` rates either
// result. `state` is always the fault state, and a step that gives false has traced the reason.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"
#include "frame/status.hpp"

namespace qxeva {

/// Stands in for a missing prefault state: estimates the load currents from the healthy phases, writes them, marked as
/// guessed, into the feeder's first cleared sound state, and makes that the prefault state.
[[nodiscard]] bool mvfl_estimate_load_current(EvaFeeder& feeder, StateIndex state);

/// Builds the state's `dynamic_feeder` by a depth-first walk from the feeder's own node. Adds 1 to `feeding_count` for
/// each busbar or other feeder that the walk reaches, and 1 to `loop_count` for each branch that closes a ring.
[[nodiscard]] Status eva_build_dynamic_feeder(AnalysisContext const& context, EvaFeeder& feeder, StateIndex state,
                                              int& feeding_count, int& loop_count);

/// The id of the feeder's own node, if the state's `dynamic_feeder` holds it.
[[nodiscard]] std::optional<std::uint32_t> mvfl_find_feeder_root(EvaFeeder const& feeder, StateIndex state);

/// Searches a radial `dynamic_feeder` from its root and leaves the verdicts in its branches. True when the search ran
/// to its end, whether or not it found a fault. The state needs a prefault state.
[[nodiscard]] bool mvfl_run_fault_location_section_by_section(EvaFeeder& feeder, StateIndex state, std::uint32_t root);

/// Weighs the verdicts of the search and fills `dynamic_feeder.solutions`, the best first. `tolerance` is that of the
/// basic location in km, or -1; it says how far beyond the last section a fault is still believed.
void mvfl_select_solutions(EvaFeeder& feeder, StateIndex state, float nominal_voltage, float tolerance);

/// The start and end node of a section, by name.
using NodePair = std::pair<std::string, std::string>;

/// The sections of the state's solution list that the weighing ranks with the best: every kept one, or where none is
/// kept every far one. The best comes first. Identical branches from one junction give the same fault position and
/// weight, and then only the fault rates of the description put one of them first.
[[nodiscard]] std::vector<NodePair> mvfl_sections_as_likely_as_the_best(EvaFeeder const& feeder, StateIndex state);

/// Makes `solution` the state's fault location.
void mvfl_write_results_to_feeder_condition(DynamicBranch const& solution, EvaFeeder& feeder, StateIndex state);

/// Gives a position to the nodes of `dynamic_feeder` that lie on plain chains between positioned nodes.
/// `kOk` when every node has one afterwards.
[[nodiscard]] Status mvfl_prepare_image(EvaFeeder& feeder, StateIndex state);

/// Locates the fault on one uniform line with the whole load at its far end. True when it wrote the state's location.
[[nodiscard]] bool mvfl_locate_with_load_model(EvaFeeder& feeder, StateIndex state);

/// Rates the state's location, if the state's flags say "faulted" and nothing else.
void mvfl_estimate_quality(AnalysisContext const& context, EvaFeeder& feeder, StateIndex state);

}  // namespace qxeva
