/*
 * Turns the elected state sequence and the collected flags into the texts and the focus that a
 * person reads. conclude_by_sequences picks a substation, by the main fault if that is reportable
 * and otherwise by the greatest focus, copies the figures of its elected sequence into the results
 * and names the busbar or feeder concerned. conclude_by_flags then words the flags, so it has to
 * run after the steps that raise them, and it may replace a "Nothing special" or drop the focus.
 * Both share EvaResults, in which flags are only ever added here.
 */
#include "eva/conclusion.hpp"

#include <algorithm>

#include "eva/fault_statements.hpp"
#include "eva/located_element.hpp"
#include "eva/rules.hpp"
#include "eva/sequences.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"

namespace qxeva {
namespace {

constexpr char const* kNothingSpecial = "{|Nothing special|}";

/// A protection signal that is active for longer, in seconds, is no disturbance of the input.
constexpr double kShortestOperation = 0.005;

// Translates before cutting, so that the limit applies to the text as it is read and no
// translation mark is cut in half.
std::string conclusion_text(std::string const& marked) { return cut(transl_expand(marked), kMaxConclusionLength); }

// Relies on the order of the enumerators: a signal counts when its code lies within one of two
// ranges, both ends included. A new enumerator placed inside a range becomes a protection signal
// without any change here.
bool is_protection_signal(PsdBinarySignal signal) {
    using enum PsdBinarySignal;
    return (signal >= kProtectionGeneralStart && signal <= kProtectionAutorecloseThreePole) ||
           (signal >= kGlobalProtectionStart && signal <= kGlobalProtectionTrip);
}

// A channel with fewer than two entries never changed during the records, so a signal that stood
// active throughout raises nothing.
void flag_protection_signal(BinaryChannel const& channel, FaultKind& flags) {
    if (channel.changes.size() < 2 || !is_protection_signal(channel.information_code)) return;
    auto const set = [&](FaultKind flag, char const* name) {
        flags |= flag;
        QX_TRACE(3, "Setting %s flag, binary channel %s (code=%u) has %zu states.\n", name, channel.label.c_str(),
                 to_underlying(channel.information_code), channel.changes.size());
    };
    // Adds up the time of all active entries, since an inactive state contributes zero. Two pulses
    // of 0.003 s and 0.004 s give 0.007 s and pass the limit of 0.005 s, though neither would
    // alone.
    double active = 0;
    for (BinaryChange const& change : channel.changes) active += change.state * change.duration;
    if (active > kShortestOperation) set(FaultKind::kProtectionOperation, "PROTECTION OPERATION");
    // Depends on the signal's code and not on the active time added up above.
    if (channel.information_code == PsdBinarySignal::kGlobalEarthFaultDetection)
        set(FaultKind::kGroundFault, "GROUND FAULT");
}

// A substation without an elected sequence counts as focus 0. Of equals the first one wins, and
// the result is null when there is no substation or none has a focus above zero.
EvaSubstation* substation_with_greatest_focus(EvaElements& elements) {
    QX_TRACE(2, "Selection of the best RNA based upon the RNA focus, because no fault is reportable.\n");
    auto const focus = [](EvaSubstation const& s) { return s.elected_sequence ? s.elected_sequence->focus : 0; };
    auto const best = std::ranges::max_element(elements.substations, {}, focus);
    // The test against end has to come first, because with no substations there is nothing to
    // dereference.
    return best != elements.substations.end() && focus(*best) > 0 ? &*best : nullptr;
}

// Replaces the substation's elected sequence by one of the faulty feeder that spans the state in
// which the fault begins. Both ends count: a sequence over states 2 to 4 takes a fault that starts
// in state 4.
void elect_sequence_around(FaultRecord const& fault, EvaSubstation& substation, int index) {
    EvaFeeder& feeder = *substation.feeders[index];
    auto sequence = std::ranges::find_if(feeder.rna, [&](RnaSequence const& s) {
        return s.first_state <= fault.first_state && fault.first_state <= s.last_state;
    });
    // Without such a sequence the first one with a positive focus serves, which need not be the
    // one with the greatest.
    if (sequence == feeder.rna.end())
        sequence = std::ranges::find_if(feeder.rna, [](RnaSequence const& s) { return s.focus > 0; });
    // The substation then keeps whatever sequence was elected before, or none, and
    // conclude_by_sequences copes with either.
    if (sequence == feeder.rna.end()) return;
    elect_sequence(substation, ElementType::kFeeder, index, *sequence);
    QX_TRACE(2, "Best RNA found for the main fault:\n  Substation: %s\n  Feeder:%s\n", substation.name.c_str(),
             feeder.name.c_str());
    QX_TRACE(2, "  FEEDER RNA sequence [%d] (%s) elected, %s\n", sequence->rule_index,
             FEEDER_RULES[sequence->rule_index].title, sequence_figures(*sequence).c_str());
}

// Finds the feeder by its pointer and hands on its index, because a sequence refers to its element
// by index. Null when the feeder belongs to none of the substations.
EvaSubstation* substation_of_main_fault(EvaElements& elements, FaultRecord const& fault) {
    QX_TRACE(2, "Selection of the best RNA based upon the main fault, which is reportable.\n");
    for (EvaSubstation& substation : elements.substations) {
        auto const feeder = std::ranges::find(substation.feeders, fault.feeder);
        if (feeder == substation.feeders.end()) continue;
        elect_sequence_around(fault, substation, static_cast<int>(feeder - substation.feeders.begin()));
        return &substation;
    }
    return nullptr;
}

// Looks at the first fault only, so the list must already have the main one in front. For a
// reportable fault there is no fallback to the greatest focus, even if its substation is not
// found.
EvaSubstation const* choose_substation(EvaElements& elements, EvaResults const& results) {
    FaultRecord const* const main = results.faults.empty() ? nullptr : &results.faults.front();
    bool const reportable = main && main->feeder && (main->fl_reportable || main->ovc_reportable);
    return reportable ? substation_of_main_fault(elements, *main) : substation_with_greatest_focus(elements);
}

/// Makes the weightiest statement about the focus feeder the main one and puts it first, so that the answer, the
/// simplified conclusion and every report tell of the fault that the conclusion is about. The others keep their order,
/// and which of them repeat a location is decided again in it.
void elect_main_fault(SessionOptions const& options, EvaFeeder const& feeder, EvaResults& results) {
    std::vector<FaultRecord>& faults = results.faults;
    if (faults.empty()) return;
    MessageContext const step{"Faults"};
    // Cleared before the search, because the match may come later in the list; if the first one
    // matches, the loop marks it again.
    faults.front().main = false;
    for (std::size_t i = 0; i < faults.size(); ++i) {
        LocatedElement const& element = faults[i].element;
        QX_TRACE(4, "  current fault: element_type=%d, element_id=%u\n", to_underlying(element.object_type),
                 element.object_id);
        // The first match is taken as the weightiest for this feeder, which relies on the list
        // being sorted by falling weight.
        if (ElementHead{element.object_type, element.object_id} != feeder.head) continue;
        faults[i].main = true;
        QX_TRACE(2, "Fault #%zu has been elected as the main fault because it is associated to feeder %s\n", i + 1,
                 feeder.name.c_str());
        if (i == 0) {
            QX_TRACE(2, "  -> no change, this is actually the best fault result available.\n");
        } else {
            // Must be traced before the rotation, after which index i holds another statement.
            QX_TRACE(
                2, "  -> CHANGE! The best fault has a weight of %3.1f%%, the new main fault has a weight of %3.1f%%.\n",
                faults.front().weight * 100, faults[i].weight * 100);
            // Moves one entry to the front and shifts those before it back by one: with i = 2, A B
            // C D becomes C A B D. A plain swap would put A behind B.
            std::rotate(faults.begin(), faults.begin() + static_cast<std::ptrdiff_t>(i),
                        faults.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            mark_reportable_statements(options, results);
        }
        return;
    }
}

/// What feeder and busbar sequences alike tell about the event.
template <typename Element>
void describe_sequence(AnalysisContext const& context, Element const& element, char const* kind,
                       RnaSequence const& sequence, EvaResults& results) {
    // The caller has to set the focus element first; it is only read here.
    LocatedElement const& focus = results.focus_element;
    QX_TRACE(4, "Focus %s: %s (%s)\n", kind, focus.element_label.c_str(), focus.element_name.c_str());
    // Needs at least one state in top_states, since front() of an empty range is undefined.
    results.important_start = static_cast<float>(context.system_state(sequence.top_states.front()).t1);
    QX_TRACE(2, "Important start time of the diagnostic set to %5.3f s.\n", results.important_start);
    // Writes from the start of state_details without growing it, so it must have room for as many
    // entries as top_states.
    std::ranges::transform(sequence.top_states, results.state_details.begin(),
                           [&](StateIndex state) { return element.states[state].result.details; });

    // A fault on the element itself takes precedence. A fault elsewhere counts as not located only
    // while there is no fault statement at all; with one, neither flag is set here.
    if (has_any(sequence.event_class, EventClass::kFaultOnElement)) {
        results.flags |= FaultKind::kFault;
        QX_TRACE(2, "Setting sequence FAULT flag (located) due to best %s RNA.\n", kind);
    } else if (has_any(sequence.event_class, EventClass::kFaultInSystem | EventClass::kFaultBeyondFeeder) &&
               results.faults.empty()) {
        results.flags |= FaultKind::kFaultNotLocated;
        QX_TRACE(2, "Setting sequence FAULT flag (not located) due to best %s RNA.\n", kind);
    }
}

// Builds on results.conclusion, which must be set by then. The whole text is cut again, because
// the name in front may push it over the limit.
void conclude_for_element(std::string const& name, char const* kind, EvaResults& results) {
    results.element_conclusion = conclusion_text(name + ": " + results.conclusion);
    QX_TRACE(2, "Diagnostic conclusion from %s: %s\n", kind, results.element_conclusion.c_str());
}

// Any element type other than busbar or feeder leaves the focus empty. Only a feeder can change
// which fault is the main one.
void focus_on_element(AnalysisContext const& context, EvaSubstation const& substation, RnaSequence const& sequence,
                      EvaResults& results) {
    if (sequence.element_type == ElementType::kBusbar) {
        EvaBusbar const& busbar = *substation.busbars[sequence.element_index];
        results.focus_element = located_busbar(*busbar.psd_busbar);
        describe_sequence(context, busbar, "busbar", sequence, results);
        conclude_for_element(busbar.name, "busbar", results);
    } else if (sequence.element_type == ElementType::kFeeder) {
        EvaFeeder const& feeder = *substation.feeders[sequence.element_index];
        results.focus_element = located_feeder(*feeder.psd_feeder);
        describe_sequence(context, feeder, "feeder", sequence, results);
        elect_main_fault(context.options.session, feeder, results);
        conclude_for_element(results.focus_element.element_name, "feeder", results);
    }
}

// The most specific kind wins when several flags are set: kMultiplePhaseFault together with
// kGroundFault, but without kFaultLocation, gives "Multiple phase fault, not located".
char const* fault_phrase(FaultKind flags) {
    bool const located = has_any(flags, FaultKind::kFaultLocation);
    if (has_any(flags, FaultKind::kMultiplePhaseFault))
        return located ? "{|Located multiple phase fault|}" : "{|Multiple phase fault, not located|}";
    if (has_any(flags, FaultKind::kPhaseToGroundFault))
        return located ? "{|Located phase to ground fault|}" : "{|Phase to ground fault, not located|}";
    if (has_any(flags, FaultKind::kGroundFault))
        return located ? "{|Located ground fault|}" : "{|Ground fault, not located|}";
    return located ? "{|Located fault|}" : "{|Fault, not located|}";
}

/// The most serious thing that the flags tell, and what went with it; marked for translation.
FlagsConclusion marked_conclusion(FaultKind flags) {
    using enum FaultKind;
    auto const has = [flags](FaultKind flag) { return has_any(flags, flag); };
    auto const with = [&](FaultKind flag, char const* phrase) { return std::string{has(flag) ? phrase : ""}; };
    // Autoreclosing implies that the breaker operated, so the breaker is mentioned only without
    // it.
    std::string const operations = with(kProtectionOperation, "{|, prot.|}") +
                                   (has(kAutoreclosing) ? "" : with(kSeriesSwitching, "{|, breaker|}"));
    std::string const and_binary = with(kBinaryChange, ", {|Binary signal change|}");

    // From here the first flag that is set decides, so the order of these tests is the ranking.
    // With kFault, kFaultLocation, kAutoreclosing, kSeriesSwitching and kProtectionOperation the
    // text reads "Located fault, AR, prot.".
    if (has(kFault))
        return {fault_phrase(flags) + with(kOvercurrent, ", {|Overcurrent|}") + with(kAutoreclosing, "{|, AR|}") +
                with(kShuntSwitching, "{|, shunt|}") + operations};
    if (has(kFaultNotLocated)) return {"{|Fault, not located|}" + operations};
    if (has(kAutoreclosing)) return {"{|Autoreclosing|}" + with(kOverload, ", {|Overload|}") + and_binary};
    if (has(kOvercurrent)) return {"{|Overcurrent|}"};
    // The second member, true here and in the last two returns, makes conclude_by_flags drop the
    // focus element.
    if (has(kOverload)) return {"{|Overload|}" + and_binary, true};
    if (has(kVoltageDrop)) return {"{|Voltage drop|}" + and_binary};
    if (has(kBinaryChange))
        return {"{|Binary signal change|}" + with(kAnalogChange, ", {|Analog signal change|}"), true};
    return {has(kAnalogChange) ? "{|Analog signal change|}" : kNothingSpecial, true};
}

}  // namespace

void flag_protection_operations(EvaElements const& elements, FaultKind& flags) {
    for (EvaSubstation const& substation : elements.substations) {
        for (EvaFeeder const* feeder : substation.feeders) {
            for (BinaryChannel const* channel : feeder->binary_channels) flag_protection_signal(*channel, flags);
        }
    }
}

// An early return leaves the results as they were, so they become valid here only when an elected
// sequence was found.
void conclude_by_sequences(AnalysisContext const& context, EvaElements& elements, EvaResults& results) {
    MessageContext const step{"ByRNA"};
    QX_TRACE(2, "Looking for best RNA at network level\n");
    EvaSubstation const* const substation = choose_substation(elements, results);
    if (!substation || !substation->elected_sequence) {
        QX_TRACE(2, "No valid best substation found!\n");
        return;
    }
    QX_TRACE(2, "Best substation is S%td.\n", substation - elements.substations.data() + 1);

    RnaSequence const& sequence = *substation->elected_sequence;
    results.valid = true;
    // The index means something only in the table of the elected element's type; busbar and feeder
    // rules are numbered separately.
    results.conclusion = conclusion_text(rules_of(substation->elected_element_type)[sequence.rule_index].title);
    results.a_priori_importance = sequence.a_priori_importance;
    results.likelihood = sequence.likelihood;
    results.focus = sequence.focus;
    results.event_class = sequence.event_class;
    // Added to the flags, not assigned, so that what earlier steps found still reaches the
    // simplified conclusion.
    results.flags |= sequence.fault_kind;
    // Reset before the branch, so that a discardable sequence does not leave an older focus
    // behind.
    results.focus_element = {};
    if (has_any(sequence.fault_kind, FaultKind::kDiscardable)) {
        QX_TRACE(2, "The main diagnostic sequence is discardable: replacing \"%s\" with \"Nothing special\"\n",
                 results.conclusion.c_str());
        results.element_conclusion = results.conclusion = conclusion_text(kNothingSpecial);
        QX_TRACE(2, "Diagnostic conclusion for discardable sequence: %s\n", results.element_conclusion.c_str());
    } else {
        QX_TRACE(2, "Non-discardable main diagnostic sequence: \"%s\"\n", results.conclusion.c_str());
        focus_on_element(context, *substation, sequence, results);
    }
}

FlagsConclusion eva_flags_conclusion(FaultKind flags) {
    FlagsConclusion conclusion = marked_conclusion(flags);
    conclusion.text = conclusion_text(conclusion.text);
    return conclusion;
}

// Run it after conclude_by_sequences, whose conclusion it compares and may overwrite.
void conclude_by_flags(AnalysisContext const& context, EvaResults& results) {
    MessageContext const step{"ByFlags"};
    FlagsConclusion const conclusion = eva_flags_conclusion(results.flags);
    results.simplified_conclusion = conclusion.text;
    results.valid = true;
    QX_TRACE(2, "Simplified conclusion from sequence flags: %s\n", conclusion.text.c_str());
    // With one state, an analog change is one that the records show where no state of its own could begin, such as in
    // a record's last cycle; the notes name it, and the event is not "Nothing special".
    if (context.state_count() == 1 && has_any(results.flags, FaultKind::kAnalogChange) &&
        results.conclusion == conclusion_text(kNothingSpecial)) {
        // The comparison above works because both sides went through conclusion_text. With
        // kAnalogChange as the only telling flag, "Nothing special" becomes "Analog signal
        // change".
        results.conclusion = results.element_conclusion = conclusion.text;
        QX_TRACE(2, "The records show a change that no state holds: the conclusion is \"%s\"\n",
                 results.conclusion.c_str());
    }
    // Only the focus element goes; the conclusion texts stay, even where they name it.
    if (conclusion.focus_discarded) {
        QX_TRACE(2, "The focus element has been discarded while building the simplified conclusion.\n");
        results.focus_element = {};
    }
}

}  // namespace qxeva
