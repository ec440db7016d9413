/*
 * Stores the names of a locator in a fault location result and writes the result to the trace as a
 * block of text. Negative figures stand for values that are not available, and costs use `kNoCost`
 * as their limit instead. The title and fault type come first; the rest depends on a distance
 * being present.
 */
#include "elements/fl_result.hpp"

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"

namespace qxeva {
namespace {

void print_distance(FlResult const& result) {
    bool const has_tolerance = result.tolerance >= 0;
    trace_printf(true, "  Distance: %3.2f", result.distance);
    trace_printf(has_tolerance, " +/- %3.2f", result.tolerance);
    trace_text(true, " km");
    // The length must be positive because the relative tolerance below divides by it.
    if (result.percent >= 0 && result.line_length > 0) {
        trace_printf(true, " (%2.1f%%", result.percent);
        trace_printf(has_tolerance, " +/- %2.1f%%", result.tolerance * 100.0 / result.line_length);
        trace_printf(true, " of %3.2f km)", result.line_length);
    }
    trace_printf(true, "  - quality: %3.1f%%\n", result.quality * 100.0);
}

void print_fault_branch(FlResult const& result) {
    bool const has_current = result.fault_current >= 0;
    bool const has_resistance = result.fault_resistance >= 0;
    if (!has_current && !has_resistance) return;
    // The prime after If and Rf marks both figures as estimated.
    char const* const prime = result.estimated ? "'" : "";
    trace_text(true, "  Fault branch: ");
    // The comma belongs to the current, so it appears only when a resistance follows. 1234 A
    // prints as 1.234 kA.
    trace_printf(has_current, "If%s=%5.3f kA%s", prime, result.fault_current * 0.001, has_resistance ? ", " : "");
    trace_printf(has_resistance, "Rf%s=%3.1f Ohm", prime, result.fault_resistance);
    trace_text(true, "\n");
}

char const* loop_kind_suffix(LoopKind kind) {
    switch (kind) {
        case LoopKind::kLineGround: return " L-G";
        case LoopKind::kLineLine: return " L-L";
        case LoopKind::kThreePhase: return " three phase";
        default: return "";
    }
}

// Runs only when `costs_valid` is set, so the remote-end current depends on that flag too.
void print_costs(FlResult const& result) {
    trace_printf(result.sync_cost < kNoCost, "  Residual synchronization cost: %3.1f dB\n", result.sync_cost);
    trace_printf(result.fl_cost < kNoCost, "  Residual FL cost: %3.1f dB\n", result.fl_cost);
    trace_printf(result.remote_current >= 0, "  Remote-end current: %5.3f kA%s\n", result.remote_current * 0.001,
                 loop_kind_suffix(result.remote_loop));
}

}  // namespace

// The marks are expanded before the cut, so the length limit applies to the translated text and no
// mark is cut in half.
void fl_result_set_locator(FlResult& result, std::string const& method, std::string const& title) {
    result.method = cut(transl_expand(method), FlResult::kMaxNameLength);
    result.title = cut(transl_expand(title), FlResult::kMaxNameLength);
}

void fl_result_print(FlResult const& result) {
    trace_printf(true, "FL conclusion of %s:\n", result.title.c_str());
    char const* const type = fault_type_long_text(result.fault_type);
    trace_printf(*type != '\0', "  Type: %s\n", type);
    // Without a distance the block ends here, and any costs or node names in the result stay
    // unprinted.
    if (result.distance < 0) return;
    print_distance(result);
    print_fault_branch(result);
    if (result.costs_valid) print_costs(result);
    trace_printf(result.nodes_valid && !result.node_from.empty() && !result.node_to.empty(),
                 "  Fault between node '%s' and node '%s'\n", result.node_from.c_str(), result.node_to.c_str());
}

}  // namespace qxeva
