/*
 * Tries to locate a fault on one medium-voltage feeder in one system state. A chain of gates comes
 * first: kind of feeder, radial layout, configuration, load current before the fault. Then a
 * search section by section runs if the network forms a usable tree, and a global load model can
 * stand in when that search is ruled out or fails. The steps share the feeder's entry for the
 * state, where the outcome is read back for the quality estimate; the caller gets no status, just
 * traces and messages.
 */
#include <optional>

#include "eva/description_path.hpp"
#include "eva/locators.hpp"
#include "frame/messages.hpp"
#include "mvfl/mvfl.hpp"

namespace qxeva {
namespace {

/// The switches are taken in their normal positions; no other hypothesis is tried.
constexpr int kTopologicalHypothesis = 0;

// The tests go from the nature of the feeder to the configuration, and the first one that fails is
// the single reason traced.
bool is_activated(AnalysisContext const& context, EvaFeeder const& feeder) {
    QX_TRACE(3, "Checking activation rules for MV fault locators\n");
    if (feeder.kind != FeederKind::kDistribution) {
        QX_TRACE(2, "Not a distribution feeder -> no MVFL\n");
    } else if (!is_radial(feeder)) {
        QX_TRACE(2, "Not a radial or loop (normally open) feeder -> no MVFL\n");
    } else if (!context.options.session.RunMvfl) {
        QX_TRACE(2, "The MVFL is not active (see the configuration file) -> no MVFL\n");
    } else {
        return true;
    }
    return false;
}

// The reference is read again after the estimate, so the flag stored in the state decides, not the
// return value of the estimator.
bool find_load_current(EvaFeeder& feeder, StateIndex state) {
    FeederStateResult const& result = feeder.states[state].result;
    if (result.prefault_valid) return true;
    QX_TRACE(2, "No prefault state available, try to estimate the load current anyway \n");
    if (!mvfl_estimate_load_current(feeder, state))
        QX_TRACE(2, "Impossible to use the phase current to estimate the load current ->no MVFL \n");
    return result.prefault_valid;
}

/// Builds the state's model of the feeder and returns its root, if it is a tree with a single source.
std::optional<std::uint32_t> build_radial_topology(AnalysisContext const& context, EvaFeeder& feeder,
                                                   StateIndex state) {
    char const* const name = feeder.name.c_str();
    // If the build is skipped, these values stay as they are and the traces about sources and
    // loops below keep quiet; `built` alone then refuses the topology.
    int sources = 1;
    int loops = 0;
    bool built = false;
    if (feeder.topo_nodes.size() < 2) {
        QX_TRACE(2, "Less than two EVA_PSD nodes -> MVFL does not use a detailed network topology\n");
    } else if (Status const status = eva_build_dynamic_feeder(context, feeder, state, sources, loops); status != kOk) {
        msg_number_printf(status, MsgLevel::kUnspecified,
                          "Building the dynamic description of feeder %s during state %i", name, state + 1);
    } else {
        QX_TRACE(2, "The dynamic feeder description has been loaded.\n");
        built = true;
    }

    // The root is looked up even when the build was skipped or failed, so that the trace names
    // each obstacle and not merely the first.
    auto const root = mvfl_find_feeder_root(feeder, state);
    if (!root)
        QX_TRACE(2, "Cannot find the EVA_PSD root for this feeder -> MVFL does not use a detailed network topology\n");
    if (sources != 1)
        QX_TRACE(2, "more than one feeding feeder for the topological hypothesis number %i , of the feeder %s \n",
                 kTopologicalHypothesis, name);
    if (loops != 0)
        QX_TRACE(2, "The feeder %s is not radial for the topological hypothesis number %i \n", name,
                 kTopologicalHypothesis);
    // An empty root passes through here too, so the caller sees one kind of refusal whatever the
    // cause.
    return built && sources == 1 && loops == 0 ? root : std::nullopt;
}

// False sends the caller on to the load model. The order is fixed: the search yields candidates,
// the selection fills the solutions, and the first of these becomes the result of the state.
bool locate_on_topology(EvaFeeder& feeder, StateIndex state, std::uint32_t root) {
    MessageContext const step{"MvflWithDetailedTopology"};
    FeederState const& faulted = feeder.states[state];
    QX_TRACE(2, "Running MVFL with detailed network topology\n");
    if (!mvfl_run_fault_location_section_by_section(feeder, state, root)) {
        QX_TRACE(2,
                 " ...failed ('mvfl_run_fault_location_section_by_section()' does not find a solution) -> run "
                 "MV_locator with a global load model instead\n");
        return false;
    }
    mvfl_select_solutions(feeder, state, feeder.nominal_voltage, faulted.result.fl.tolerance);
    // Bound by reference, after the selection has run; an empty list counts as a failure even
    // though the search itself reported success.
    auto const& solutions = faulted.dynamic_feeder.solutions;
    if (solutions.empty()) {
        QX_TRACE(2, " ...standard MVFL failed (no faulted branches have been recognized)\n");
        return false;
    }
    mvfl_write_results_to_feeder_condition(solutions.front(), feeder, state);
    QX_TRACE(2, "  ...standard MVFL succeeded.\n");
    if (tracing(2)) fl_result_print(faulted.result.fl);

    MessageContext const image{"Image"};
    QX_TRACE(2, "MVFL recognized %zu faulted sections; preparing graphical output.\n", solutions.size());
    // The location is already stored by now, so a failed drawing is reported but does not turn the
    // result into a failure.
    if (Status const status = mvfl_prepare_image(feeder, state); status != kOk) {
        msg_number(status, MsgLevel::kUnspecified, "Preparing the drawing of the feeder");
    }
    return true;
}

// Returns nothing, because the caller judges by the validity flags in the state's result.
void locate_with_load_model(EvaFeeder& feeder, StateIndex state) {
    MessageContext const step{"MvflWithLoadModel"};
    QX_TRACE(2, "Running MVFL using a global load model\n");
    bool const located = mvfl_locate_with_load_model(feeder, state);
    QX_TRACE(2, "  ...MVFL with global load model %s.\n", located ? "succeeded" : "failed");
    if (located && tracing(2)) fl_result_print(feeder.states[state].result.fl);
}

}  // namespace

void run_medium_voltage_location(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder) {
    MessageContext const step{"MVFL"};
    if (!is_activated(context, feeder) || !find_load_current(feeder, state)) return;

    auto const root = build_radial_topology(context, feeder, state);
    PsdLineSection const* const unmeasured = section_without_length(context.psd, feeder.topo_branches);
    if (unmeasured) {
        QX_TRACE(2, "Line section %s has no length -> MVFL does not use a detailed network topology\n",
                 name_of(unmeasured->branch));
    }
    // `root` is tested for holding a value, not for being nonzero, so a root with index 0 is
    // accepted.
    bool const located = root && !unmeasured && locate_on_topology(feeder, state, *root);
    if (!located && context.options.session.RunMvflWithLoadModel) locate_with_load_model(feeder, state);

    // Tested on the stored result instead of `located`, which knows nothing of what the load model
    // achieved.
    FeederStateResult const& result = feeder.states[state].result;
    if (result.fl_valid && result.fl.nodes_valid) {
        MessageContext const rating{"FaultLocationQuality"};
        mvfl_estimate_quality(context, feeder, state);
    }
}

}  // namespace qxeva
