// The texts that the reports show for each element state.
#include <algorithm>
#include <string>

#include "elements/event_texts.hpp"
#include "eva/state_codes.hpp"
#include "eva/state_names.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"

namespace qxeva {
namespace {

// Passed to quality_add for a fault state: the larger one when the fault lies on the feeder
// itself, the smaller one when it lies away from it.
constexpr float kOwnFaultBonus = 0.25F;
constexpr float kDistantFaultBonus = 0.15F;

// Pairs a detector flag with its phrase. The order of a table is the order in which its phrases
// appear in the details.
struct Detection {
    DetectorFlags flag;
    char const* phrase;
};

/// Named only in a fault state.
constexpr Detection kFaultDetections[] = {
    {DetectorFlags::kCtSaturation, "{|CT saturation|}"},
    {DetectorFlags::kPrimaryFaultArc, "{|Primary fault arc|}"},
    {DetectorFlags::kSelfExtinguishingFault, "{|Short SEF|}"},
    {DetectorFlags::kHighResistanceFault, "{|High-res. fault|}"},
};

// Named for a feeder whatever its state code, since feeder_details adds them after its switch.
constexpr Detection kFeederDetections[] = {
    {DetectorFlags::kAdcSaturation, "{|ADC saturation|}"},
    {DetectorFlags::kAdcBadValue, "{|Bad sample|}"},
    {DetectorFlags::kMissingSample, "{|Missing sample|}"},
    {DetectorFlags::kFerroresonance, "{|Ferroresonance|}"},
    {DetectorFlags::kInrush, "{|Inrush|}"},
    {DetectorFlags::kSecondaryFaultArc, "{|Secondary fault arc|}"},
};

/// Named for feeders and busbars alike.
constexpr Detection kSystemDetections[] = {
    {DetectorFlags::kPowerSystemCarrier, "{|Power system carrier|}"},
    {DetectorFlags::kModulationDecrease, "{|Modulation decrease|}"},
    {DetectorFlags::kModulationSwing, "{|Modulation swing|}"},
};

/// A comma-separated list of translated items.
class Details {
public:
    // An item may mix marked and finished text, such as a marked label followed by a type that is
    // already translated. The separator is added only when something precedes it, so the list
    // never starts with a comma.
    void add(std::string const& marked) {
        if (!text_.empty()) text_ += ", ";
        text_ += transl_expand(marked);
    }

    void add_detections(std::span<Detection const> detections, DetectorFlags found) {
        for (auto const& [flag, phrase] : detections) {
            if (has_any(found, flag)) add(phrase);
        }
    }

    // Adds nothing when the phase selection has no result, so that the type's default value is not
    // shown as a finding.
    void add_fault_type(QualityLevel level, FaultType type) {
        if (has_result(level)) add("{|Type|}:" + transl_text(fault_type_long_text(type)));
    }

    void add_shunt_shot(ChannelMask phases) { add("{|Shunt|}:" + phase_bits_text(phases)); }

    // The length limit is applied once, to the finished list, and not to the single items.
    [[nodiscard]] std::string text() const { return cut(text_, kMaxStateDetailsLength); }

private:
    std::string text_;
};

// Translates the assembled text as a whole, because the code name still carries its marks. Without
// flags the comma goes too: a plain fault state is built as "[{|Fault state|}]".
std::string state_string(char const* code_name, StateFlags flags) {
    std::string const flags_text = state_flags_text(flags);
    std::string const text = std::string{"["} + code_name + (flags_text.empty() ? "" : ",") + flags_text + "]";
    return cut(transl_expand(text), kMaxStateStringLength);
}

// The caller has already decided that the location may be shown. A negative tolerance, percentage,
// quality or resistance means that the figure is not known, and its part is left out. A distance
// of 12.5 with a tolerance of 0.3 reads "12.50 +/-0.30 km" before translation.
void add_location(Details& details, FlResult const& fl) {
    std::string place = fl.tolerance < 0 ? transl_sprintf("{|%4.2f km|} ", fl.distance)
                                         : transl_sprintf("{|%4.2f +/-%4.2f km|} ", fl.distance, fl.tolerance);
    // A percentage says something only with a line length to refer to: 25 on a line of 50 km reads
    // "25.0 % of 50.00 km".
    if (fl.percent >= 0 && fl.line_length > 0) {
        place += transl_sprintf(" ({|%3.1f %% of %4.2f km|})", fl.percent, fl.line_length);
    }
    details.add(place);
    // The quality is a fraction, shown in percent: 0.85 becomes "85%".
    if (fl.quality >= 0) details.add(str_printf("{|quality|}: %1.0f%%", fl.quality * 100));
    // An apostrophe marks an estimated resistance, "Rf'=" instead of "Rf=".
    if (fl.fault_resistance >= 0)
        details.add(str_printf("Rf%s=%.2f Ohm", fl.estimated ? "'" : "", fl.fault_resistance));
    if (!fl.node_from.empty() && !fl.node_to.empty()) {
        details.add(transl_sprintf("{|Fault between node %s and %s|}", fl.node_from.c_str(), fl.node_to.c_str()));
    }
}

/// `reported` is false where the fault's statement weighs too little for its location to be reported: a distance in
/// the state's details would then be read as the answer that the conclusion withholds.
void add_fault(Details& details, FeederStateResult const& result, float minimum_quality, bool reported) {
    if (has_result(result.dir_level)) details.add(result.is_forward() ? "{|Forward|}" : "{|Backward|}");
    details.add_fault_type(result.ps_level, result.ps_fault_type);
    if (!result.fl_valid) {
        details.add("{|No fault location|}");
    } else if (result.fl.quality <= minimum_quality) {
        // Exactly one of the four outcomes is worded. The quality is tested before `reported`, so
        // a poor location stays dubious when the details are worded again. The limit itself does
        // not suffice: with a minimum of 0.5, a quality of 0.5 is dubious.
        details.add("{|Dubious fault location!|}");
    } else if (!reported) {
        details.add("{|Fault location not reported|}");
    } else {
        add_location(details, result.fl);
    }
    if (LocalFaultCurrent const& local = result.local_current; has_result(local.level)) {
        constexpr char const* kByLoopKind[] = {"{|If'LG|}", "{|If'LL|}", "{|If'LLL|}"};
        // The value of the loop kind picks the label, so the labels must follow the order of that
        // enumeration. The factor turns amperes into kiloamperes: 12340 gives "12.340 kA".
        details.add(str_printf("%s=%.3f kA", kByLoopKind[to_underlying(local.kind)], local.current * 0.001));
    }
    if (result.overcurrent) details.add("{|Overcurrent|}");
}

// Says nothing without a verdict on the breaker, as "Closed" would otherwise be claimed merely
// because no open pole is known.
void add_breaker(Details& details, FeederStateResult const& result) {
    if (!has_result(result.breaker_level)) return;
    details.add(result.has_open_poles() ? "{|Open|}:" + phase_bits_text(result.breaker_open) : "{|Closed|}");
}

// Builds the whole text anew from the state and changes nothing in it, so it can be called again
// for the same state with another `location_reported`.
std::string feeder_details(FeederState const& state, float minimum_quality, bool location_reported = true) {
    FeederStateResult const& result = state.result;
    Details details;
    switch (state.state_code) {
        case FeederStateCode::kInvalid:
            if (result.fuse_failure == FuseFailure::kYes) details.add("{|Fuse failure|}");
            break;
        case FeederStateCode::kFault: add_fault(details, result, minimum_quality, location_reported); break;
        case FeederStateCode::kClearedSound: add_breaker(details, result); break;
        case FeederStateCode::kClearedFault:
            add_breaker(details, result);
            details.add_fault_type(result.ps_level, result.ps_fault_type);
            break;
        // The remaining codes have no part of their own, but still get the shunt shot and the
        // detections below.
        default: break;
    }
    if (result.has_shunt_shot()) details.add_shunt_shot(result.shunt_phases);
    if (shows_fault(state.state_code)) details.add_detections(kFaultDetections, result.detector_flags);
    details.add_detections(kFeederDetections, result.detector_flags);
    details.add_detections(kSystemDetections, result.detector_flags);
    return details.text();
}

// Unlike for a feeder, a shunt shot is named only in a voltage drop; the system detections are
// named in every state.
std::string busbar_details(BusbarState const& state) {
    BusbarStateResult const& result = state.result;
    Details details;
    if (state.state_code == BusbarStateCode::kVoltageDrop) {
        details.add_fault_type(result.phase_selection_quality, result.phase_selection_type);
        if (result.has_shunt_shot()) details.add_shunt_shot(result.shunt_shot_phases);
    }
    details.add_detections(kSystemDetections, result.detector_flags);
    return details.text();
}

// Starts from the weight in the table and raises it for fault states. The flags are compared as a
// whole, so a fault with kFaulted and a further flag keeps the plain 0.4, and at most one of the
// two bonuses applies.
float feeder_importance(FeederState const& state) {
    float importance = state_code_name(state.state_code).weight;
    if (shows_fault(state.state_code)) {
        if (state.state_flags == StateFlags::kFaulted) quality_add(importance, kOwnFaultBonus);
        if (state.state_flags == StateFlags::kAway) quality_add(importance, kDistantFaultBonus);
    }
    return importance;
}

// Writes one trace line in several pieces. The early return saves building the flag names when
// nobody reads them.
void trace_state(char const* element, char const* code_name, StateFlags flags, std::string const& details) {
    if (!tracing(2)) return;
    QX_TRACE(2, "%s state: %s", element, code_name);
    if (flags != StateFlags::kNone) QX_TRACE(2, ", %s", eva_state_flags_name(flags).c_str());
    QX_TRACE(2, "\n");
    if (!details.empty()) QX_TRACE(2, "Details: %s\n", details.c_str());
}

}  // namespace

// The code and the flags of the state must be set before this runs. The importance is the plain
// weight from the table, without the bonuses that a feeder can get.
void eva_busbar_state_string(StateIndex state, EvaBusbar& busbar) {
    BusbarState& worded = busbar.states[state];
    auto const& [name, weight] = state_code_name(worded.state_code);
    worded.importance = weight;
    worded.quality_figure = busbar_state_quality(worded);
    worded.result.state_string = state_string(name, worded.state_flags);
    worded.result.details = busbar_details(worded);
    trace_state("Busbar", name, worded.state_flags, worded.result.details);
}

void eva_feeder_state_string(AnalysisContext const& context, StateIndex state, EvaFeeder& feeder) {
    FeederState& worded = feeder.states[state];
    FeederStateResult& result = worded.result;
    char const* const name = state_code_name(worded.state_code).name;
    worded.importance = feeder_importance(worded);
    worded.quality_figure = feeder_state_quality(worded);
    result.state_string = state_string(name, worded.state_flags);
    // Worded as if the location were reported, since the weight of the fault's statement is not
    // consulted here. eva_word_withheld_locations replaces the text later where needed.
    result.details = feeder_details(worded, context.options.session.MinimumFaultLocationQuality);
    trace_state("Feeder", name, worded.state_flags, result.details);
    if (tracing(2) && !result.explanation.empty()) trace_text(true, "Explanation:\n{\n" + result.explanation + "}\n");
}

// Replaces only the details; the state string, the importance and the quality figure stay as they
// are. A weight equal to the minimum counts as reported.
void eva_word_withheld_locations(SessionOptions const& options, EvaElements& elements, EvaResults const& results) {
    for (FaultRecord const& fault : results.faults) {
        if (!fault.fl_valid || !fault.feeder || fault.weight >= options.MinimumFaultWeight) continue;
        // Looks the record's feeder up by address, to reach the element whose text is to be
        // changed. A feeder that is not among these elements is skipped, as is a first state
        // outside its list.
        auto const feeder = std::ranges::find(elements.feeders, fault.feeder, [](EvaFeeder const& f) { return &f; });
        if (feeder == elements.feeders.end() || fault.first_state < 0 ||
            fault.first_state >= std::ssize(feeder->states))
            continue;
        FeederState& worded = feeder->states[fault.first_state];
        worded.result.details = feeder_details(worded, options.MinimumFaultLocationQuality, false);
    }
}

}  // namespace qxeva
