#include "session/answer_notes.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include <qxeva.h>

#include "elements/dead_channels.hpp"
#include "elements/element_model.hpp"
#include "eva/located_element.hpp"
#include "frame/detector_flags.hpp"
#include "frame/messages.hpp"
#include "frame/record_names.hpp"
#include "frame/strings.hpp"
#include "frame/text_pool.hpp"
#include "frame/translation.hpp"
#include "monitoring/micro_events.hpp"
#include "mvfl/mvfl.hpp"
#include "numerics/angles.hpp"
#include "platform/paths.hpp"
#include "preproc/status_codes.hpp"
#include "preproc/system_states.hpp"
#include "psd/lookup.hpp"
#include "reports/display.hpp"

namespace qxeva {
namespace {

/// A note is one line wherever it goes, since the host's record joins the notes with line feeds; a name in it
/// cannot begin a line of its own.
void add(std::vector<std::string>& notes, std::string_view note) {
    QX_TRACE(1, "Note on the answer: %s\n", std::string{note}.c_str());
    notes.push_back(on_one_line(note));
}

/// The label as it stands where it already begins with the word for its kind that `with_word` puts before a name, as
/// "Feeder A_L1" or "Station A" do; else the label after that word: no note names an element's kind twice.
template <class WithWord>
std::string once_named(std::string const& label, WithWord const& with_word) {
    return platform::starts_with_ignoring_case(label, with_word("")) ? label : with_word(label.c_str());
}

/// A feeder as the notes name it.
std::string feeder_named(EvaFeeder const& feeder) {
    return once_named(feeder.name, [](char const* name) { return transl_sprintf("{|Feeder %s|}", name); });
}

/// A station as the notes name it, by its label.
std::string station_named(std::string const& label) {
    return once_named(label, [](char const* name) { return transl_sprintf("{|station %s|}", name); });
}

/// A note within what a translated text holds is whole in every output.
constexpr std::size_t kLongestNote = kLongestTranslation;

/// The items joined by the separator, as many whole ones as the rest of the note leaves room for, and then the number
/// of the others: a note is never cut inside a name. `note` makes the note with the list in its place.
template <class Note>
std::string with_list(std::vector<std::string> const& items, std::string_view separator, Note const& note) {
    std::size_t const room = kLongestNote - std::min(kLongestNote, note(std::string{}).size());
    std::string list;
    for (std::string const& item : items) list += (list.empty() ? "" : std::string{separator}) + item;
    if (list.size() <= room) return note(list);
    list.clear();
    std::size_t kept = 0;
    for (std::string const& item : items) {
        std::string const tail = transl_sprintf("{|... and %zu more|}", items.size() - kept - 1);
        std::size_t const length = list.size() + (kept == 0 ? 0 : separator.size()) + item.size() + 1 + tail.size();
        if (length > room) break;
        list += (kept++ == 0 ? "" : std::string{separator}) + item;
    }
    std::string const tail = transl_sprintf("{|... and %zu more|}", items.size() - kept);
    return note(list.empty() ? tail : list + " " + tail);
}

using qxeva::record_name;
std::string record_name(QueuedFile const& record) { return record_name(record.path); }

/// The host tells these notes by their beginning, which is the same in every language.
void note_left_out(LeftOutRecord const& record, std::vector<std::string>& notes) {
    auto const* const message = record.reason != kOk ? textpool_get_message(record.reason) : nullptr;
    std::string why = message != nullptr ? message->text.in(transl_language())
                                         : transl_text("none of its channels could be analysed");
    if (std::string const detail = said_beside_name(record.path, record.detail); !detail.empty()) {
        why += " (" + detail + ")";
    }
    add(notes, QX_NOTE_LEFT_OUT + record_name(record.path) + ": " + why);
}

void note_samples_limit(QueuedFile const& record, std::vector<std::string>& notes) {
    if (record.analysed_sample_count >= record.sample_count) return;
    add(notes, transl_sprintf("{|Record %s: only samples 1 to %d of %d were analysed, from t=%.3f to %.3f s.|}",
                              record_name(record).c_str(), record.analysed_sample_count, record.sample_count,
                              common_time(record, 0), common_time(record, record.analysed_sample_count)));
}

/// Every state of a record that is no longer than the shortest one kept is left out, and with it the whole record.
void note_shortest_state(QueuedFile const& record, float shortest, std::vector<std::string>& notes) {
    double const length = record.analysed_sample_count * record.times.sample_interval;
    // A record too short to tell a change in says so in a note of its own.
    if (length > shortest || record.changes_seen_from >= 0) return;
    add(notes, transl_sprintf("{|Record %s holds %.3f s, no more than the shortest state that is analysed "
                              "(MinStateDuration=%g s): none of its states was analysed.|}",
                              record_name(record).c_str(), length, static_cast<double>(shortest)));
}

void note_states_ran_out(QueuedFile const& record, PstConfig const& pst, std::vector<std::string>& notes) {
    if (record.states_ran_out_at < 0) return;
    add(notes,
        transl_sprintf("{|Record %s: its %d system states ran out at t=%.3f s; no later transient was taken.|}",
                       record_name(record).c_str(), pst.MaxNbStates, common_time(record, record.states_ran_out_at)));
}

void note_changes_unseen(QueuedFile const& record, std::vector<std::string>& notes) {
    if (record.changes_seen_from < 0) return;
    double const dt = record.times.sample_interval;
    double const length = record.analysed_sample_count * dt;
    if (record.changes_seen_from > record.changes_seen_to) {
        add(notes, transl_sprintf("{|Record %s holds only %.1f ms, in which no change can be told from its start or "
                                  "end: it was analysed as one state.|}",
                                  record_name(record).c_str(), length * 1000));
        return;
    }
    add(notes, transl_sprintf("{|Record %s holds only %.1f ms: no change within %.1f ms of its start or %.1f ms of its "
                              "end can be found.|}",
                              record_name(record).c_str(), length * 1000, record.changes_seen_from * dt * 1000,
                              (record.analysed_sample_count - record.changes_seen_to) * dt * 1000));
}

void note_change_at_end(QueuedFile const& record, std::vector<std::string>& notes) {
    auto const change = change_before_end(record);
    if (!change) return;
    double const end = common_time(record, record.analysed_sample_count);
    add(notes, transl_sprintf("{|Record %s ends %.1f ms after a change at t=%.3f s, within the change's first cycle: "
                              "what followed it is too short to analyse or locate.|}",
                              record_name(record).c_str(), (end - *change) * 1000, *change));
}

void note_transient_alignment(QueuedFile const& record, std::vector<std::string>& notes) {
    if (!record.transients_aligned_with) return;
    add(notes, transl_sprintf("{|Records %s and %s were aligned on their transients alone, %.3f s away from where "
                              "their trigger times put them.|}",
                              record_name(*record.transients_aligned_with).c_str(), record_name(record).c_str(),
                              std::abs(record.transients_off_triggers)));
}

/// Recorders' clocks may be off by a wrong time zone or a missed change of the date, but records of one event whose
/// clocks lie further apart than a day are more likely of two events.
void note_far_apart(QueuedFile const& primary, QueuedFile const& record, std::vector<std::string>& notes) {
    constexpr double kSecondsPerDay = 86400.0;
    double const apart = std::abs(record.times.start_instant() - primary.times.start_instant());
    if (&record == &primary || apart <= kSecondsPerDay) return;
    add(notes, transl_sprintf("{|Records %s and %s start %.1f days apart by their clocks, yet were analysed as one "
                              "event.|}",
                              record_name(primary).c_str(), record_name(record).c_str(), apart / kSecondsPerDay));
}

void note_changes_left_out(QueuedFile const& record, std::vector<std::string>& notes) {
    for (BinaryChannel const& channel : record.binary_channels) {
        if (channel.changes_over_cap > 0) {
            add(notes, transl_sprintf("{|Channel %s of record %s holds more than %d states: its %zu changes from "
                                      "t=%.3f s on were left out, and no time is measured from its last state.|}",
                                      channel.label.c_str(), record_name(record).c_str(),
                                      static_cast<int>(channel.raw_changes.size()), channel.changes_over_cap,
                                      common_origin(record) + channel.over_cap_from));
        }
        if (channel.changes_left_out == 0) continue;
        add(notes, transl_sprintf("{|Channel %s of record %s: %zu states from t=%.3f s on were left out as "
                                  "implausible.|}",
                                  channel.label.c_str(), record_name(record).c_str(), channel.changes_left_out,
                                  channel.left_out_from));
    }
}

void note_moved_channels(QueuedFile const& record, std::vector<std::string>& notes) {
    if (record.moved_channels.empty()) return;
    MovedChannel const& first = record.moved_channels.front();
    std::string const name = record_name(record);
    std::string const which = transl_sprintf(
        "{|channel %s is named \"%s\", which the description gives channel %s, "
        "and was taken as \"%s\"|}",
        first.key_id.c_str(), first.name.c_str(), first.other_key.c_str(), first.taken_as.c_str());
    if (record.moved_channels.size() == 1) {
        add(notes, transl_sprintf("{|Record %s: a channel has moved against the description and was taken as its "
                                  "number says: %s.|}",
                                  name.c_str(), which.c_str()));
        return;
    }
    add(notes, transl_sprintf("{|Record %s: %zu of its channels have moved against the description and were taken as "
                              "their numbers say; %s.|}",
                              name.c_str(), record.moved_channels.size(), which.c_str()));
}

void note_missing_channels(QueuedFile const& record, std::vector<std::string>& notes) {
    if (record.missing_channels.empty()) return;
    std::string const name = record_name(record);
    add(notes, with_list(record.missing_channels, ", ", [&](std::string const& list) {
            return transl_sprintf(
                "{|Record %s lacks channels that the description gives its recorder, and the "
                "analysis went without them: %s.|}",
                name.c_str(), list.c_str());
        }));
}

/// A waveform cut at the converter's limit, or beyond the range that the record declares, gives phasors that are
/// less sure, and a location that may be off.
void note_out_of_range(QueuedFile const& record, std::vector<std::string>& notes) {
    for (AnalogChannel const& channel : record.analog_channels) {
        DetectorFlags found = DetectorFlags::kNone;
        for (auto const& summary : channel.state_summaries) found |= summary.detector_flags;
        if (has_any(found, DetectorFlags::kAdcSaturation)) {
            add(notes,
                transl_sprintf("{|Channel %s of record %s reaches the limit of its measuring range: its waveform "
                               "may be clipped, and what was measured on it is less sure.|}",
                               channel.label.c_str(), record_name(record).c_str()));
        }
        if (has_any(found, DetectorFlags::kAdcBadValue)) {
            add(notes, transl_sprintf("{|Channel %s of record %s holds values beyond its declared measuring range, and "
                                      "what was measured on it is less sure.|}",
                                      channel.label.c_str(), record_name(record).c_str()));
        }
    }
}

/// Where in its data file a damage lies: a BINARY file has no lines.
std::string damage_place(DataDamage const& damage) {
    return damage.line > 0
               ? transl_sprintf("{|line %zu of its data file|}", damage.line)
               : transl_sprintf("{|the sample numbered %lld in its data file|}", static_cast<long long>(damage.number));
}

/// What a reader found damaged in a record's data file and what it made of it; and, where the damage lies within the
/// fault that the answer rests on, that it does, since the answer then rests on samples that are not the recorder's.
void note_data_damage(QueuedFile const& record, EvaResults& results) {
    std::string const name = record_name(record);
    FaultRecord const* const fault = results.faults.empty() ? nullptr : &results.faults.front();
    for (DataDamage const& damage : record.data_damage) {
        std::string note;
        double at = 0;  // the sample where it lies, from 0
        switch (damage.kind) {
            case DataDamage::Kind::kShort:
                note = damage.line > 0 ? transl_sprintf(
                                             "{|Record %s: its data file ends inside line %zu, which was left out, and "
                                             "holds only %zu of the %zu samples announced: it was analysed to sample "
                                             "%zu.|}",
                                             name.c_str(), damage.line, damage.count, damage.of, damage.count)
                                       : transl_sprintf(
                                             "{|Record %s: its data file holds only %zu of the %zu samples announced, "
                                             "and it was analysed to sample %zu.|}",
                                             name.c_str(), damage.count, damage.of, damage.count);
                at = static_cast<double>(damage.count);
                break;
            case DataDamage::Kind::kLong:
                note = damage.number > 0
                           ? transl_sprintf(
                                 "{|Record %s: the numbers of its samples run to %lld where %zu samples "
                                 "are announced, and those after sample %zu were left out.|}",
                                 name.c_str(), static_cast<long long>(damage.number), damage.of, damage.of)
                           : transl_sprintf(
                                 "{|Record %s: its data file holds %zu samples where %zu are announced, "
                                 "and those after sample %zu were left out.|}",
                                 name.c_str(), damage.count, damage.of, damage.of);
                at = -1;
                break;
            case DataDamage::Kind::kNoSample:
                note = damage.count >= damage.of
                           ? transl_sprintf(
                                 "{|Record %s: %s is no sample (\"%s\"), and sample %zu was read as "
                                 "missing, each channel repeating the sample before it.|}",
                                 name.c_str(), damage_place(damage).c_str(), damage.text.c_str(), damage.sample)
                       : damage.count == 1
                           ? transl_sprintf(
                                 "{|Record %s: %s holds a field that is no number (\"%s\"), read as missing in "
                                 "sample %zu, repeating the sample before it.|}",
                                 name.c_str(), damage_place(damage).c_str(), damage.text.c_str(), damage.sample)
                           : transl_sprintf(
                                 "{|Record %s: %s holds %zu fields that are no numbers (\"%s\"), read as "
                                 "missing in sample %zu, each repeating the sample before it.|}",
                                 name.c_str(), damage_place(damage).c_str(), damage.count, damage.text.c_str(),
                                 damage.sample);
                at = static_cast<double>(damage.sample - 1);
                break;
            case DataDamage::Kind::kNumberSkips:
                note = damage.count == 1
                           ? transl_sprintf(
                                 "{|Record %s: by the numbers of its samples, sample %zu is missing before "
                                 "%s; it was placed there as a missing sample, each channel repeating the "
                                 "sample before it.|}",
                                 name.c_str(), damage.sample, damage_place(damage).c_str())
                           : transl_sprintf(
                                 "{|Record %s: by the numbers of its samples, %zu samples from sample %zu on "
                                 "are missing before %s; they were placed there as missing samples, each "
                                 "channel repeating the sample before them.|}",
                                 name.c_str(), damage.count, damage.sample, damage_place(damage).c_str());
                at = static_cast<double>(damage.sample - 1);
                break;
            case DataDamage::Kind::kNumberBack:
                note = damage.count == 1
                           ? transl_sprintf(
                                 "{|Record %s: %s numbers its sample %lld after sample %zu, a place already "
                                 "taken, and was left out.|}",
                                 name.c_str(), damage_place(damage).c_str(), static_cast<long long>(damage.number),
                                 damage.sample - 1)
                           : transl_sprintf(
                                 "{|Record %s: %s numbers its sample %lld after sample %zu, a place already "
                                 "taken, and the %zu rows from it on that do so were left out.|}",
                                 name.c_str(), damage_place(damage).c_str(), static_cast<long long>(damage.number),
                                 damage.sample - 1, damage.count);
                at = static_cast<double>(damage.sample - 1);
                break;
            case DataDamage::Kind::kNumberWrong:
                note = transl_sprintf(
                    "{|Record %s: %s numbers its sample %lld between samples that count on; it was "
                    "taken as sample %zu.|}",
                    name.c_str(), damage_place(damage).c_str(), static_cast<long long>(damage.number), damage.sample);
                at = static_cast<double>(damage.sample - 1);
                break;
            case DataDamage::Kind::kNumbersStop:
                note = damage.line > 0 ? transl_sprintf(
                                             "{|Record %s: the numbers of its samples count no more from line %zu of "
                                             "its data file on, whose rows from there on are taken as damaged: it was "
                                             "analysed to sample %zu of %zu.|}",
                                             name.c_str(), damage.line, damage.count, damage.of)
                                       : transl_sprintf(
                                             "{|Record %s: the numbers of its samples count no more from sample %zu of "
                                             "its data file on, so that its samples from the one before it on are out "
                                             "of step: it was analysed to sample %zu of %zu.|}",
                                             name.c_str(), damage.sample, damage.count, damage.of);
                at = static_cast<double>(damage.count);
                break;
            case DataDamage::Kind::kStampsSkip:
                note = transl_sprintf(
                    "{|Record %s: by the time stamps of its samples, sample %zu is missing before %s; it was placed "
                    "there as a missing sample, each channel repeating the sample before it.|}",
                    name.c_str(), damage.sample, damage_place(damage).c_str());
                at = static_cast<double>(damage.sample - 1);
                break;
            case DataDamage::Kind::kLongByStamps:
                note = transl_sprintf(
                    "{|Record %s: with the samples that its time stamps show missing, it runs to %zu samples where "
                    "%zu are announced, and those after sample %zu were left out.|}",
                    name.c_str(), damage.count, damage.of, damage.of);
                at = -1;
                break;
        }
        if (damage.more > 0) note += " " + transl_sprintf("{|The same is found in %zu more places.|}", damage.more);
        double const t = common_time(record, at);
        double const interval = record.times.sample_interval;
        if (at >= 0 && fault != nullptr && t >= fault->from - interval && t <= fault->to + interval) {
            note +=
                " " + transl_sprintf("{|This lies within the fault from t=%.3f to %.3f s that the answer rests on.|}",
                                     fault->from, fault->to);
        }
        add(results.notes, note);
    }
}

/// The breaker monitor reads the contacts of circuit breakers alone.
void note_chatter(EvaElements const& elements, std::vector<std::string>& notes) {
    for (EvaSwitchgear const& breaker : elements.switchgear) {
        if (breaker.switch_type != PsdSwitchType::kCircuitBreaker) continue;
        for (BinaryChannel const* channel : breaker.binary_channels) {
            std::string const record = channel->owner_record ? record_name(*channel->owner_record) : "";
            for (Chatter const& run : chatter_of(*channel)) {
                add(notes, transl_sprintf("{|Channel %s of record %s chatters: its %zu changes within %.3f s from "
                                          "t=%.3f s were not taken as breaker operations.|}",
                                          channel->label.c_str(), record.c_str(), run.changes, run.span, run.from));
            }
        }
    }
}

void note_dead_currents(EvaElements const& elements, std::vector<std::string>& notes) {
    for (EvaFeeder const& feeder : elements.feeders) {
        for (int const phase : feeder.dead_currents) {
            add(notes, transl_sprintf("{|%s: its current of L%d records nothing although the other end of the "
                                      "line carries load, and was left out.|}",
                                      feeder_named(feeder).c_str(), phase));
        }
        // One that the other end cannot tell dead is still a doubt on whatever rests on the feeder's currents.
        for (ComponentPhase const phase : kPhases) {
            int const number = static_cast<int>(phase_index(phase)) + 1;
            if (std::ranges::count(feeder.dead_currents, number) > 0 || !has_flat_current(feeder, phase)) continue;
            add(notes, transl_sprintf("{|%s: its current of L%d records nothing in any state, while another "
                                      "phase carries current.|}",
                                      feeder_named(feeder).c_str(), number));
        }
    }
}

/// The records whose channels are registered on the feeder.
std::vector<QueuedFile const*> records_of(EvaElements const& elements, EvaFeeder const& feeder) {
    std::vector<QueuedFile const*> records;
    for (auto const& channel : elements.global_channels) {
        if (channel->object_feeder != feeder.psd_feeder || !channel->owner_record) continue;
        if (std::ranges::count(records, channel->owner_record) == 0) records.push_back(channel->owner_record);
    }
    return records;
}

/// Whether the answer's location was made at one end alone while a doubt lies on a record that it did not use: the
/// doubted record was then not needed, or not usable, and the crew should know that one end decided.
bool located_beside_a_doubt(EvaElements const& elements, Preprocessed const& preprocessed, FaultRecord const& fault) {
    auto const located = records_of(elements, *fault.feeder);
    bool const record_doubted = std::ranges::any_of(preprocessed.usable_records, [&](QueuedFile const* record) {
        return (!record->moved_channels.empty() || !record->missing_channels.empty()) &&
               std::ranges::count(located, record) == 0;
    });
    bool const feeder_doubted = std::ranges::any_of(elements.feeders, [&](EvaFeeder const& feeder) {
        return !feeder.dead_currents.empty() && &feeder != fault.feeder;
    });
    return record_doubted || feeder_doubted;
}

/// Whether the description gives a recorder at the station.
bool has_recorder_at(Psd const& psd, PsdStation const* station) {
    return std::ranges::any_of(psd.devices, [station](PsdDevice const& device) {
        return device.station == station && device.transients_recorder_function;
    });
}

/// A record left out that may have been the other end's: one of a recorder at that station, or one whose recorder is
/// not known where the description gives one there. A copy of a kept record, or a record of another station, never
/// was.
LeftOutRecord const* left_out_of(Psd const& psd, Preprocessed const& preprocessed, PsdStation const* station) {
    if (station == nullptr || !has_recorder_at(psd, station)) return nullptr;
    for (LeftOutRecord const& record : preprocessed.scan_left_out) {
        if (record.device == nullptr || record.device->station == station) return &record;
    }
    return nullptr;
}

/// Why a location from one end did without the line's other end where records of the event were given beside the
/// located end's own; empty where nothing tells. A short record of the other end says so in a note of its own.
std::string why_other_end_unused(Psd const& psd, EvaElements const& elements, Preprocessed const& preprocessed,
                                 FaultRecord const& fault, std::string const& other_station) {
    PsdFeeder const* const remote = fault.feeder->remote_feeder;
    if (remote == nullptr) return {};
    auto const other = std::ranges::find(elements.feeders, remote, &EvaFeeder::psd_feeder);
    if (other == elements.feeders.end() || records_of(elements, *other).empty()) {
        PsdStation const* const station = remote->node->station;
        if (LeftOutRecord const* const record = left_out_of(psd, preprocessed, station)) {
            std::string const name = record_name(record->path);
            return record->device != nullptr ? transl_sprintf("{|record %s of %s was left out|}", name.c_str(),
                                                              station_named(other_station).c_str())
                                             : transl_sprintf("{|record %s, which may be of %s, was left out|}",
                                                              name.c_str(), station_named(other_station).c_str());
        }
        if (!has_recorder_at(psd, station))
            return transl_sprintf("{|the description gives no recorder at %s|}", station_named(other_station).c_str());
        return transl_sprintf("{|no record of %s was given|}", station_named(other_station).c_str());
    }
    if (!other->dead_currents.empty()) {
        return transl_sprintf("{|the current of L%d at %s records nothing|}", other->dead_currents.front(),
                              station_named(other_station).c_str());
    }
    if (fault.first_state < 0 || fault.first_state >= std::ssize(other->states) ||
        fault.first_state >= std::ssize(fault.feeder->states))
        return {};
    FeederState const& state = other->states[fault.first_state];
    if (state.result.short_part || fault.feeder->states[fault.first_state].result.short_part) return {};
    ChannelMask const missing = ChannelMask::kThreePhaseSet & ~state.components.mask;
    if (missing != ChannelMask::kNone) {
        return transl_sprintf("{|the record of %s left no usable %s in the fault|}",
                              station_named(other_station).c_str(),
                              std::string{str_trim(channel_mask_text(missing))}.c_str());
    }
    return transl_sprintf("{|the phasors of both ends fitted no fault on the line together|}");
}

/// Only the lines under a located fault matter to the answer.
void note_assumed_lengths(EvaResults& results) {
    std::vector<EvaFeeder const*> noted;
    for (FaultRecord const& fault : results.faults) {
        EvaFeeder const* const feeder = fault.feeder;
        if (!fault.fl_reportable || !feeder || !feeder->length_assumed || std::ranges::count(noted, feeder) > 0)
            continue;
        noted.push_back(feeder);
        add(results.notes, transl_sprintf("{|%s: no length is described; %.1f km was assumed for its fault "
                                          "distances.|}",
                                          feeder_named(*feeder).c_str(), feeder->length));
    }
}

/// The station at the end of the line where the fault was held.
std::string station_at(FaultRecord const& fault, HeldAt end) {
    if (end == HeldAt::kLocalEnd) return fault.element.station.label;
    PsdFeeder const* const remote = fault.feeder ? fault.feeder->remote_feeder : nullptr;
    return remote ? located_feeder(*remote).station.label : std::string{};
}

/// What the location did with a short part of a fault, and why, in two sentences: what the record holds, and what
/// was done with it. The span is the part that the record holds from the change that began it; where the record shows
/// no change, its own length. Where the record's own notes give its length or the change in its last cycle, what was
/// done with it is all that is said. `located` tells whether the answer has a location.
std::string short_part_note(ShortRecordPart const& part, bool located) {
    std::string const name = record_name(part.record);
    if (part.left_out && part.after_end_change) {
        return located ? transl_sprintf("{|The fault was located without record %s.|}", name.c_str())
                       : transl_sprintf("{|The fault was not located on record %s.|}", name.c_str());
    }
    std::string const held =
        part.change_found ? transl_sprintf("{|Record %s holds only %.1f ms of the fault from t=%.3f s.|}", name.c_str(),
                                           part.length * 1000, part.from)
        : part.length_noted
            ? transl_sprintf("{|The phasors of record %s may mix the fault with what came before it.|}", name.c_str())
            : transl_sprintf(
                  "{|Record %s holds only %.1f ms, and no change can be told in its first "
                  "cycle, so its phasors may mix the fault with what came before it.|}",
                  name.c_str(), part.length * 1000);
    std::string done;
    if (part.beside_longer_end) {
        done = located ? transl_sprintf(
                             "{|Its phasors leave %.0f%% of a signal unexplained and the other end's record "
                             "holds more of the fault, so the fault was located without it.|}",
                             part.unexplained * 100)
                       : transl_sprintf(
                             "{|Its phasors leave %.0f%% of a signal unexplained and the other end's record "
                             "holds more of the fault, so the fault was not located on it.|}",
                             part.unexplained * 100);
    } else if (!part.left_out) {
        done = transl_sprintf("{|Its phasors leave %.0f%% of a signal unexplained, so the location may be off.|}",
                              part.unexplained * 100);
    } else if (part.unexplained > 0) {
        // Long enough for phasors, but they did not fit it.
        done = transl_sprintf(
            "{|Its phasors leave %.0f%% of a signal unexplained, so the fault was not located on "
            "it.|}",
            part.unexplained * 100);
    } else {
        done = transl_expand(located ? "{|That is too little for its phasors, so the fault was located without it.|}"
                                     : "{|That is too little for its phasors, so the fault was not located on it.|}");
    }
    return held + " " + done;
}

}  // namespace

void note_description_cuts(Psd const& psd, std::vector<std::string>& notes) {
    for_each_table(psd, [&notes](auto const& table, PsdTableFacts const& facts) {
        if (table.refused() == 0) return;
        add(notes, transl_sprintf("{|The description holds only the first %zu %s; %zu more were left out.|}",
                                  table.capacity(), facts.name, table.refused()));
    });
    // The prefix is not translated, so that a host can tell these notes from the others.
    for (std::string const& file : psd.files_refused) {
        add(notes, QX_NOTE_DESCRIPTION_INCOMPLETE +
                       transl_sprintf("{|the file %s was refused, and what it holds is missing.|}",
                                      platform::file_name(file).c_str()));
    }
}

void note_left_out_records(std::span<LeftOutRecord const> refused, RecordQueue const& queue,
                           Preprocessed const& preprocessed, std::vector<std::string>& notes) {
    for (LeftOutRecord const& record : refused) note_left_out(record, notes);
    for (LeftOutRecord const& record : preprocessed.scan_left_out) note_left_out(record, notes);
    for (QueuedFile const& record : queue) {
        if (record.kind != QueuedFileKind::DFQ_BIN) {
            note_left_out({record.path, kRecordWithoutSamples}, notes);
        } else if (record.record_states.empty()) {
            note_left_out({record.path, record.left_out_for}, notes);
        }
    }
}

namespace {

/// The network as the notes name it: with its file and line where a table described it.
std::string network_name(PsdNetwork const& network) {
    constexpr std::string_view kLine = " / line ";
    std::string_view const at = network.described_at;
    auto const split = at.rfind(kLine);
    if (split == std::string_view::npos) return network.name;
    return transl_sprintf("{|%s (%s, line %s)|}", network.name.c_str(),
                          name_as_text(platform::file_name(std::string{at.substr(0, split)})).c_str(),
                          std::string{at.substr(split + kLine.size())}.c_str());
}

}  // namespace

void note_records_against_description(std::span<RecordsAgainstNetwork const> found, std::vector<std::string>& notes) {
    for (RecordsAgainstNetwork const& seen : found) {
        std::string const name = network_name(*seen.network);
        std::string const record = record_name(*seen.record);
        switch (seen.kind) {
            case RecordsShow::kFrequencyTaken:
                // A frequency that the description gave and that was replaced is said as given, beside what it became.
                add(notes,
                    seen.given > 0
                        ? transl_sprintf("{|Network %s is described at %g Hz, which was replaced by %g Hz, while "
                                         "record %s runs at %.2f Hz: %g Hz was analysed with.|}",
                                         name.c_str(), seen.given, seen.described, record.c_str(), seen.measured,
                                         seen.fitting)
                        : transl_sprintf("{|Network %s is described at %g Hz, while record %s runs at %.2f Hz: "
                                         "%g Hz was analysed with.|}",
                                         name.c_str(), seen.described, record.c_str(), seen.measured, seen.fitting));
                break;
            case RecordsShow::kPhaseValueTaken:
                add(notes, transl_sprintf("{|Network %s: its nominal voltage of %g kV is that of one phase, as record "
                                          "%s shows %.1f kV on each phase before the fault; %.0f kV between phases "
                                          "was analysed with.|}",
                                          name.c_str(), seen.described, record.c_str(), seen.measured, seen.fitting));
                break;
            case RecordsShow::kOtherNetworksLevel:
                add(notes,
                    transl_sprintf("{|Network %s: its nominal voltage of %g kV does not fit record %s, which "
                                   "shows %.1f kV on a phase before the fault, as a network of %.0f kV does: the "
                                   "description may be another network's, and what rests on it may be off.|}",
                                   name.c_str(), seen.described, record.c_str(), seen.measured, seen.fitting));
                break;
        }
    }
}

void note_record_cuts(Preprocessed const& preprocessed, Options const& options, std::vector<std::string>& notes) {
    PstConfig const& pst = options.pst;
    for (QueuedFile const* record : preprocessed.usable_records) {
        if (record->record_states.empty()) continue;
        note_samples_limit(*record, notes);
        note_shortest_state(*record, options.pre_processing.MinStateDuration, notes);
        note_changes_unseen(*record, notes);
        note_states_ran_out(*record, pst, notes);
        note_change_at_end(*record, notes);
        note_transient_alignment(*record, notes);
        note_far_apart(*preprocessed.usable_records.front(), *record, notes);
    }
}

void note_analysis_cuts(Preprocessed const& preprocessed, EvaResults& results) {
    for (QueuedFile const* record : preprocessed.usable_records) note_changes_left_out(*record, results.notes);
    note_assumed_lengths(results);
}

void note_record_doubts(Psd const& psd, EvaElements const& elements, Preprocessed const& preprocessed, bool monitored,
                        EvaResults& results) {
    for (QueuedFile const* record : preprocessed.usable_records) {
        note_data_damage(*record, results);
        note_moved_channels(*record, results.notes);
        note_missing_channels(*record, results.notes);
        note_out_of_range(*record, results.notes);
    }
    if (monitored) note_chatter(elements, results.notes);
    note_dead_currents(elements, results.notes);
    if (results.faults.empty() || !has_location_to_report(results.faults.front())) return;
    FaultRecord const& fault = results.faults.front();
    if (!fault.feeder || !fault.fl.estimated) return;
    std::size_t const given = preprocessed.usable_records.size() + preprocessed.scan_left_out.size();
    std::string const why =
        given >= 2 ? why_other_end_unused(psd, elements, preprocessed, fault, station_at(fault, HeldAt::kRemoteEnd))
                   : "";
    if (!why.empty()) {
        add(results.notes, transl_sprintf("{|The fault was located from %s alone: %s.|}",
                                          station_named(fault.element.station.label).c_str(), why.c_str()));
    } else if (located_beside_a_doubt(elements, preprocessed, fault)) {
        add(results.notes, transl_sprintf("{|The fault was located from %s alone.|}",
                                          station_named(fault.element.station.label).c_str()));
    }
}

void note_short_fault_part(EvaElements const& elements, EvaResults& results) {
    // A located answer is told about its own fault alone; one without a location about the first fault that was not
    // located for want of samples.
    std::vector<std::span<FeederState const>> candidates;
    if (!results.faults.empty() && results.faults.front().feeder) {
        FaultRecord const& fault = results.faults.front();
        std::span<FeederState const> const states = fault.feeder->states;
        if (fault.first_state >= 0 && fault.last_state < std::ssize(states) && fault.first_state <= fault.last_state)
            candidates.push_back(states.subspan(fault.first_state, fault.last_state - fault.first_state + 1));
    }
    if (results.faults.empty() || !has_location_to_report(results.faults.front())) {
        for (EvaFeeder const& feeder : elements.feeders) candidates.emplace_back(feeder.states);
    }
    bool const located = !results.faults.empty() && has_location_to_report(results.faults.front());
    for (auto const states : candidates) {
        for (FeederState const& state : states) {
            if (state.result.short_part) {
                add(results.notes, short_part_note(*state.result.short_part, located));
                return;
            }
        }
    }
}

/// From one end alone the other end's infeed is a typical source, not a measured one. Where the two infeeds differ in
/// angle by d from what the locator took, the fault's voltage drop Rf If tilts into the loop's reactance: seen from
/// this end the resistance is Rf |If| / |IL|, and the location moves by Rf |If| / |IL| tan d / x', x' being the faulted
/// loop's reactance per km. Only the other end's record shows that angle, so the location is told as possibly off
/// where a few degrees move it further than a crew searches around it.
constexpr double kInfeedAngleDegrees = 5.0;
constexpr double kNotedShiftKm = 2.0;

/// Ohm per km of the loop that a fault of this kind is measured on: phase and earth return, or two phases.
std::optional<double> loop_reactance_per_km(EvaFeeder const& feeder, LoopKind loop) {
    if (!(feeder.length > 0)) return std::nullopt;
    double const x = loop == LoopKind::kLineGround ? (2.0 * feeder.x1 + feeder.x0) / 3.0 : 2.0 * feeder.x1;
    if (!(x > 0)) return std::nullopt;
    return x / feeder.length;
}

/// The line section at that end of the feeder's route, where the route is of line sections.
PsdLineSection const* section_at(Psd const& psd, EvaFeeder const& feeder, HeldAt end) {
    if (feeder.path_branches.empty()) return nullptr;
    std::uint32_t const position =
        end == HeldAt::kLocalEnd ? feeder.path_branches.front() : feeder.path_branches.back();
    if (position >= psd.branches.size()) return nullptr;
    return PsdFindLineSectionById(psd, psd.branches[position].id);
}

/// The line that a note doubts, by its name, the section and where the description gives it; the feeder's name where
/// the route is not of line sections.
std::string doubted_line(Psd const& psd, EvaFeeder const& feeder, HeldAt end) {
    PsdLineSection const* const section = section_at(psd, feeder, end);
    if (section == nullptr) return feeder_named(feeder);
    std::string const where = section->described_at.empty() ? "" : " (" + name_as_text(section->described_at) + ")";
    PsdLine const* const line = section->branch->line;
    if (line == nullptr) return transl_sprintf("{|Line section %s%s|}", section->branch->name.c_str(), where.c_str());
    return transl_sprintf("{|Line %s, section %s%s|}", line->name.c_str(), section->branch->name.c_str(),
                          where.c_str());
}

void note_location_at_line_end(Psd const& psd, EvaResults& results) {
    if (results.faults.empty()) return;
    FaultRecord const& fault = results.faults.front();
    if (!has_location_to_report(fault) || !fault.feeder) return;
    FlResult const& location = fault.fl;
    HeldAt const at = location.line_end;
    if (at == HeldAt::kNowhere) return;
    // Which end: the crew goes to that station.
    std::string const station = station_at(fault, at);
    bool const far = at == HeldAt::kRemoteEnd;
    std::string const end = station.empty() ? transl_expand(far ? "{|the far end|}" : "{|the near end|}")
                                            : transl_sprintf("{|the end at %s|}", station.c_str());
    if (location.held_at != HeldAt::kNowhere) {
        // The locator found no point of the line that explains the measurement: the line's data are to be checked.
        std::string const line = doubted_line(psd, *fault.feeder, at);
        add(results.notes,
            transl_sprintf(far ? "{|%s: the fault fitted no point of the line as described and lies beyond %s, where "
                                 "its location was held (%.3f km of %.2f km). The line's described length or "
                                 "constants may be wrong.|}"
                               : "{|%s: the fault fitted no point of the line as described and lies behind %s, where "
                                 "its location was held (%.3f km of %.2f km). The line's described length or "
                                 "constants may be wrong.|}",
                           line.c_str(), end.c_str(), location.distance, location.line_length));
        return;
    }
    // The locator fitted the fault at the end: a fault at the station, or a fit that went astray where the loop's
    // reactance puts the fault elsewhere on the line.
    char const* const name = fault.feeder->name.c_str();
    std::optional<float> const reactance = location.end_reactance_km;
    double const length = location.line_length;
    constexpr double kShownKm = 0.05;  // half the last digit of the reactance's distance in the note
    bool const elsewhere = reactance && std::abs(*reactance - (far ? length : 0.0)) >= kShownKm;
    if (elsewhere) {
        add(results.notes,
            transl_sprintf("{|%s: the fault was located at %s, where its location was held (%.3f km of %.2f km), "
                           "while the faulted loop's reactance puts it at %.1f km. It may lie at that station, or "
                           "the location may be off.|}",
                           name, end.c_str(), location.distance, length, *reactance));
        return;
    }
    if (reactance) {
        add(results.notes, transl_sprintf("{|%s: the fault was located at %s, where its location was held (%.3f km of "
                                          "%.2f km), and the faulted loop's reactance puts it there too: it may lie "
                                          "at that station.|}",
                                          name, end.c_str(), location.distance, length));
        return;
    }
    add(results.notes, transl_sprintf("{|%s: the fault was located at %s, where its location was held (%.3f km of "
                                      "%.2f km): it may lie at that station, or the location may be off.|}",
                                      name, end.c_str(), location.distance, length));
}

void note_fault_resistance_seen_from_one_end(EvaResults& results) {
    if (results.faults.empty()) return;
    FaultRecord const& fault = results.faults.front();
    FlResult const& location = fault.fl;
    if (!has_location_to_report(fault) || !fault.feeder || !location.estimated || location.nodes_valid ||
        location.held_at != HeldAt::kNowhere || fault.local_loop == LoopKind::kThreePhase)
        return;
    double const rf = location.fault_resistance;
    double const i_fault = location.fault_current;
    double const i_local = fault.local_current;
    auto const x_per_km = loop_reactance_per_km(*fault.feeder, fault.local_loop);
    if (!(rf > 0) || !(i_fault > 0) || !(i_local > 0) || !x_per_km) return;
    double const seen = rf * i_fault / i_local;  // Ohm
    double const shift = seen * std::tan(to_radians(kInfeedAngleDegrees)) / *x_per_km;
    if (!(shift > kNotedShiftKm)) return;
    add(results.notes,
        transl_sprintf("{|%s: seen from %s, %.1f Ohm of fault resistance appears as %.1f Ohm through the "
                       "other end's infeed, beside %.1f Ohm of loop reactance: %.0f degrees between the ends' infeeds "
                       "would move the location %.1f km.|}",
                       fault.feeder->name.c_str(), station_named(fault.element.station.label).c_str(), rf, seen,
                       *x_per_km * location.distance, kInfeedAngleDegrees, shift));
}

void note_faulted_section(EvaResults& results) {
    if (results.faults.empty()) return;
    FaultRecord const& fault = results.faults.front();
    FlResult const& location = fault.fl;
    if (!has_location_to_report(fault) || !fault.feeder || !location.nodes_valid || location.node_from.empty() ||
        location.node_to.empty())
        return;
    // A single-ended measurement cannot tell like branches apart, so every section that ranks with the located one is
    // named; the crew would otherwise be sent down one of them on a guess.
    std::vector<NodePair> sections = mvfl_sections_as_likely_as_the_best(*fault.feeder, fault.first_state);
    if (sections.empty() || sections.front() != NodePair{location.node_from, location.node_to})
        sections = {{location.node_from, location.node_to}};
    std::vector<std::string> between;
    for (auto const& [from, to] : sections)
        between.push_back(transl_sprintf("{|between node %s and node %s|}", from.c_str(), to.c_str()));
    add(results.notes, with_list(between, " " + transl_expand("{|or|}") + " ", [&](std::string const& list) {
            return transl_sprintf("{|%s: the fault lies on the section %s.|}", fault.feeder->name.c_str(),
                                  list.c_str());
        }));
}

}  // namespace qxeva
