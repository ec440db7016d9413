/*
 * Runs the event analysis as a fixed chain of stages on one model. A first walk over all states
 * and substations classifies the elements, a stage for each substation then looks at its states
 * together, and a second walk locates the faults and runs the monitors. The later stages word the
 * statements, recognise the events and draw the conclusion. The stages hand nothing to each other
 * directly: they write into the shared elements, results and monitor events, and the next one
 * reads them there, so the order of the calls is part of the algorithm. Only the two walks report
 * a status, and a failing one ends the analysis.
 */
#include "eva/analysis_driver.hpp"

#include <string>
#include <vector>

#include "eva/conclusion.hpp"
#include "eva/currents_by_model.hpp"
#include "eva/fault_statements.hpp"
#include "eva/location_dispatch.hpp"
#include "eva/requalification.hpp"
#include "eva/sequences.hpp"
#include "eva/state_codes.hpp"
#include "eva/substation_qualification.hpp"
#include "eva/walkers.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "monitoring/state_monitors.hpp"

namespace qxeva {
namespace {

/// The requalification knows the habits of networks up to this voltage, in V.
constexpr float kHighestMediumVoltage = 30000;

/// "Feeder2" for index 1.
std::string numbered(char const* name, std::size_t index) { return name + std::to_string(index + 1); }

/// Visits each element in a context of its own, which is worth its cost only in a detailed trace.
template <typename Element, typename Visit>
void for_each(std::vector<Element*> const& elements, char const* name, Visit visit, char const* suffix = "") {
    // The entries are dereferenced unchecked, so a list may not hold a null pointer. The suffix
    // tells two rounds over the same elements apart: with "Basics" the first feeder's context is
    // called "Feeder1Basics", in the later round "Feeder1".
    for (std::size_t i = 0; i < elements.size(); ++i) {
        MessageContext const step{numbered(name, i) + suffix, tracing(2)};
        visit(*elements[i]);
    }
}

// The letters before the object id tell the kinds of element apart, as ids are printed without
// their type: a feeder with id 7 in substation North appears as "North - F7" and its name.
void trace_element(EvaSubstation const& substation, char const* letters, EvaElement const& element) {
    QX_TRACE(2, "%s - %s%u: %s\n", substation.name.c_str(), letters, element.head.object_id, element.name.c_str());
}

// Prints whatever bits it is given, so the caller first cuts the mask down to the kind that the
// heading names.
void trace_measured(char const* heading, ChannelMask mask) {
    QX_TRACE(2, "%s: %s\n", heading, channel_mask_text(mask).c_str());
}

// Leaves before the flush when level 1 is off, so that an untraced run does not pay for it.
void trace_heading(char const* heading) {
    if (!tracing(1)) return;
    QX_TRACE(1, "%s\n", heading);
    trace_flush();
}

// Keeps references only, so the four objects must outlive it. Its public methods are steps of one
// run and rely on what the earlier ones have left in the elements and results; eva_run_diagnostic
// gives the order.
class Driver {
public:
    Driver(AnalysisContext const& context, EvaElements& elements, EvaResults& results, MonitorEventList& monitor_events)
        : context_{context}, elements_{elements}, results_{results}, monitor_events_{monitor_events} {}

    /// Every element state by itself, and then beside its neighbours.
    Status first_pass() {
        trace_heading("EVA State qualification without fault location");
        // The direction step comes last, when all feeders of the substation have been through
        // detection for this state. The visit itself returns kOk in every case, so nothing in it
        // cuts this pass short.
        return run_pass("Q1_State", "{|1st pass|}", [&](EvaSubstation& substation, StateIndex state) {
            qualify_busbars_and_switchgear(substation, state);
            qualify_feeders(substation, state);
            MessageContext const step{"SubstQualif"};
            eva_wischer_direction(substation, state);
            return kOk;
        });
    }

    /// What takes all states of a substation to see.
    void analyse_substations() {
        for (std::size_t i = 0; i < elements_.substations.size(); ++i) {
            EvaSubstation& substation = elements_.substations[i];
            {
                // The inner braces end this context and the ones nested in it before the phase
                // selection further down, whose messages therefore do not appear under "Q2_Subs".
                MessageContext const step{numbered("Q2_Subs", i)};
                QX_TRACE(0, "S%u: %s\n", substation.station->id, substation.name.c_str());
                report_substation(transl_expand("EVA - {|State qualification|}\n{|Substation-level analysis|}"), i);
                // Requalification compares neighbours, so a single feeder gives it nothing to work
                // on. The voltage limit is inclusive: a 30000 V substation with two feeders is
                // requalified, one of 110000 V is not, whatever its number of feeders.
                if (substation.nominal_voltage <= kHighestMediumVoltage && substation.feeders.size() > 1) {
                    MessageContext const requalification{"FeederRequalification"};
                    requalify_states(substation);
                }
                MessageContext const currents{"CurrentsByModel"};
                msg_progress(transl_sprintf(
                    "EVA - {|Substation-level analysis|}\n{|Substation|} %zu (%s)\n{|Compute currents by model|}",
                    i + 1, substation.name.c_str()));
                // Done for every substation, also for those that skip the requalification, and
                // ahead of the phase selection, which picks its states by the currents_by_model
                // flag.
                subst_missing_currents(substation);
            }
            for (EvaFeeder* feeder : substation.feeders) select_phases_of_modelled_currents(*feeder);
        }
    }

    /// Locates the faults, which may change a state's code once more, and runs the monitors.
    Status second_pass() {
        // Location goes first because the codes and texts made after it must reflect its outcome.
        // If it fails, the classification and the monitors are skipped for this substation and the
        // whole pass ends.
        return run_pass("Q3_State", "{|2nd pass|}", [&](EvaSubstation& substation, StateIndex state) {
            if (Status const status = locate_faults(substation, state); status != kOk) return status;
            {
                MessageContext const step{"Classification"};
                for_each(substation.busbars, "Busbar",
                         [&](EvaBusbar& busbar) { eva_busbar_state_code(state, busbar); });
                for_each(substation.feeders, "Feeder",
                         [&](EvaFeeder& feeder) { eva_feeder_state_text(state, feeder); });
            }
            // Placed after the classification, so that the monitors see the codes of this state as
            // they stand after the location.
            MessageContext const step{"Monitors"};
            run_monitors(context_, state, substation, results_.flags, monitor_events_);
            return kOk;
        });
    }

    // Here the substation is the outer loop and the state the inner one, the reverse of the
    // passes, since every state has its final code by now. A feeder's state string is made just
    // before its fault statement is added.
    void make_statements() {
        MessageContext const step{"Conclusions"};
        for (std::size_t i = 0; i < elements_.substations.size(); ++i) {
            EvaSubstation const& substation = elements_.substations[i];
            MessageContext const in_substation{numbered("Substation", i)};
            msg_progress(transl_sprintf("EVA - {|Substation-level analysis|}\n{|Substation|} %zu", i + 1));
            for (StateIndex state = 0; state < context_.state_count(); ++state) {
                MessageContext const in_state{numbered("State", state)};
                for_each(substation.busbars, "Busbar",
                         [&](EvaBusbar& busbar) { eva_busbar_state_string(state, busbar); });
                for_each(substation.feeders, "Feeder", [&](EvaFeeder& feeder) {
                    eva_feeder_state_string(context_, state, feeder);
                    add_fault_statement(context_, state, feeder, results_);
                });
            }
        }
        // Sorting waits until the last substation is done, because statements are added in the
        // order of substations, states and feeders.
        eva_sort_fault_statements(results_);
    }

    // Goes through the model's flat lists first, so every feeder and busbar has been handled
    // before the first substation is. The index passed along with a feeder or busbar is its
    // position in those lists, not its object id.
    void recognise_events() {
        MessageContext const step{"EV_R"};
        std::string const progress = transl_expand("EVA - {|Event recognition|}");
        msg_progress(progress);
        trace_heading("EVA Event recognition");
        for (int k = 0; k < std::ssize(elements_.feeders); ++k) {
            MessageContext const in_feeder{numbered("RnaAnalysisFeeder", k)};
            QX_TRACE(2, "Feeder name: %s \n", elements_.feeders[k].name.c_str());
            eva_feeder_introns_exons(elements_.feeders[k], k);
        }
        for (int i = 0; i < std::ssize(elements_.busbars); ++i) {
            MessageContext const in_busbar{numbered("RnaAnalysisBusbar", i)};
            QX_TRACE(2, "Busbar name %s \n", elements_.busbars[i].name.c_str());
            eva_busbar_introns_exons(elements_.busbars[i], i);
        }
        for (std::size_t i = 0; i < elements_.substations.size(); ++i) {
            EvaSubstation& substation = elements_.substations[i];
            MessageContext const in_substation{numbered("S", i)};
            QX_TRACE(2, "Processing substation %s \n", substation.name.c_str());
            report_substation(progress, i);
            eva_rna_analysis(substation, eva_substation_states(context_.psd, substation));
            eva_best_substation_rna(substation);
        }
    }

    // A chain on results_: the statements are marked and worded before the main one is sought, and
    // the main one is flagged only after the sequences have had their say. Moving a call changes
    // what the following ones find.
    void conclude() {
        MessageContext const step{"Conclusion"};
        mark_reportable_statements(context_.options.session, results_);
        eva_word_withheld_locations(context_.options.session, elements_, results_);
        start_at_main_statement(results_);
        conclude_by_sequences(context_, elements_, results_);
        flag_main_statement(results_);
        conclude_by_flags(context_, results_);
        find_focus(context_, results_);
    }

private:
    // The index counts from zero and is shown from one: index 0 of three substations reads "1 of
    // 3". The casts are needed because %d expects an int, which a size_t is not. The activity is
    // put in front unchanged, so it has to be translated already.
    void report_substation(std::string const& activity, std::size_t index) const {
        msg_progress(activity + transl_sprintf("\n{|Substation|} {|%d of %d: %s|}", static_cast<int>(index + 1),
                                               static_cast<int>(elements_.substations.size()),
                                               elements_.substations[index].name.c_str()));
    }

    /// Takes the states in order and, in each, all substations, since a locator looks at both ends of its line.
    template <typename Visit>
    Status run_pass(char const* name, char const* title, Visit visit) {
        for (StateIndex state = 0; state < context_.state_count(); ++state) {
            MessageContext const in_state{numbered(name, state)};
            std::string const progress = transl_sprintf("EVA - {|State qualification|}\n%s\n{|State %d of %d|}", title,
                                                        state + 1, context_.state_count());
            msg_progress(progress);
            // Only reports, and changes no times. With a span of 0.02 s, a state from 0.10 s to
            // 0.15 s is mentioned and one that ends at 0.11 s is not.
            if (SystemState const& times = context_.system_state(state);
                times.t2 > times.t1 + context_.options.eva.BinaryTransitionTimeSpan) {
                QX_TRACE(2, "Time span has been increased to %g s on this state\n", times.duration());
            }
            for (std::size_t i = 0; i < elements_.substations.size(); ++i) {
                EvaSubstation& substation = elements_.substations[i];
                MessageContext const in_substation{numbered("Substation", i)};
                QX_TRACE(2, "S%u: %s\n", substation.station->id, substation.name.c_str());
                report_substation(progress, i);
                // The first status other than kOk leaves both loops at once, so the remaining
                // substations and states are not visited in this pass.
                if (Status const status = visit(substation, state); status != kOk) return status;
            }
        }
        return kOk;
    }

    // The substation is const, yet its lists hold pointers to modifiable elements, and the states
    // of those are written here. A busbar's code is derived right after its analysis, and all
    // busbars are done before the switchgear.
    void qualify_busbars_and_switchgear(EvaSubstation const& substation, StateIndex state) const {
        for_each(substation.busbars, "Busbar", [&](EvaBusbar& busbar) {
            trace_element(substation, "B", busbar);
            trace_measured("Voltages", busbar.states[state].components.mask & ChannelMask::kVoltages);
            eva_busbar_analysis(context_, state, busbar);
            eva_busbar_state_code(state, busbar);
        });
        for_each(substation.switchgear, "Switchgear", [&](EvaSwitchgear& switchgear) {
            trace_element(substation, "SW", switchgear);
            eva_switchgear_position(context_, state, switchgear);
        });
    }

    // Works in two rounds on purpose. All feeders get their basics first, then the waveform
    // detection is blocked where switching calls for it, and only then does fault detection start.
    // Merging the rounds would let the first feeder be judged before its neighbours have their
    // basics.
    void qualify_feeders(EvaSubstation& substation, StateIndex state) const {
        auto const basics = [&](EvaFeeder& feeder) {
            ChannelMask const measured = feeder.states[state].components.mask;
            trace_element(substation, "F", feeder);
            trace_measured("Voltages", measured & ChannelMask::kVoltages);
            trace_measured("Currents", measured & ChannelMask::kCurrents);
            eva_feeder_basics(context_, state, feeder, substation);
        };
        for_each(substation.feeders, "Feeder", basics, "Basics");
        block_waveform_detection_after_switching(substation, state);
        for_each(substation.feeders, "Feeder", [&](EvaFeeder& feeder) {
            trace_element(substation, "F", feeder);
            eva_feeder_fault_detection(context_, state, feeder);
            eva_feeder_state_text(state, feeder);
        });
    }

    // Touches only fault states whose currents come from the model; in all others the phases
    // selected in the first pass stay as they are.
    void select_phases_of_modelled_currents(EvaFeeder& feeder) const {
        for (StateIndex state = 0; state < context_.state_count(); ++state) {
            FeederStateResult const& result = feeder.states[state].result;
            if (result.currents_by_model && result.has_fault())
                eva_feeder_second_phase_selection(context_, state, feeder);
        }
    }

    // A loop of its own instead of for_each, because a failing location must be able to stop the
    // walk and hand its status up. The whole model is passed on, not just this substation, for the
    // sake of lines that end elsewhere.
    [[nodiscard]] Status locate_faults(EvaSubstation const& substation, StateIndex state) const {
        for (std::size_t k = 0; k < substation.feeders.size(); ++k) {
            MessageContext const step{numbered("Feeder", k), tracing(2)};
            trace_element(substation, "F", *substation.feeders[k]);
            if (Status const status = eva_fault_location(context_, elements_, state, *substation.feeders[k]);
                status != kOk)
                return status;
        }
        return kOk;
    }

    AnalysisContext const& context_;
    EvaElements& elements_;
    EvaResults& results_;
    MonitorEventList& monitor_events_;
};

}  // namespace

// When a pass fails, results and elements keep what has been written up to then, and the monitor
// events stay unsorted.
Status eva_run_diagnostic(AnalysisContext const& context, RecordQueue& queue, EvaElements& elements,
                          EvaResults& results, MonitorEventList& monitor_events) {
    Driver driver{context, elements, results, monitor_events};
    if (Status const status = driver.first_pass(); status != kOk) return status;
    driver.analyse_substations();
    // Must stand between the two: the substation stage still works with all currents, while the
    // fault location starts without the discarded ones.
    discard_dead_currents(elements);
    if (Status const status = driver.second_pass(); status != kOk) return status;
    driver.make_statements();
    // The monitors add their events during the second pass, so the list is complete from here on.
    monitor_events_sort(monitor_events);
    // Adds to the same flags that the monitors have written to, and has to be through before the
    // conclusion is drawn from them.
    flag_protection_operations(elements, results.flags);
    driver.recognise_events();
    trace_flush();
    driver.conclude();
    trace_flush();
    // Comes last because it carries the finished outcome back to the queued records.
    flag_records(elements, results, queue);
    trace_flush();
    msg_progress();
    return kOk;
}

}  // namespace qxeva
