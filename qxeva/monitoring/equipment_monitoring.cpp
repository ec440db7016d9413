/*
 * Checks each circuit breaker of a record against the limits in its description and posts the
 * findings as facts. run_monitoring() creates one BreakerMonitor per breaker, which collects
 * micro-events from contacts and currents, sorts them and has them grouped into operations. Each
 * operation yields a fact of its own and an alarm for each limit it breaks, all under one group
 * number. Afterwards the breaker's condition contacts are reported separately. The GroupCounter
 * and the list of facts are shared by all breakers.
 */
#include "monitoring/equipment_monitoring.hpp"

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "frame/fault_points.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/text_pool.hpp"
#include "frame/translation.hpp"
#include "monitoring/breaker_operations.hpp"
#include "monitoring/status_codes.hpp"

namespace qxeva {
namespace {

constexpr float kMillisecondsPerSecond = 1000.0F;
constexpr float kKiloamperesPerAmpere = 0.001F;

// Says on which side of the limit the violation lies. It also selects the unit: kHighestCurrent is
// held in amperes, the other two in seconds.
enum class Bound { kLongest, kShortest, kHighestCurrent };

/// One limit of the description, and what it is held against.
struct LimitCheck {
    BreakerOperation operation;
    Bound bound;
    float PsdSwitchData::*limit;  ///< 0 or less: not checked.
    // The member pointers let one routine serve every row: the limit is read from the switch's
    // description, the measured value and its instant from the operation's times.
    std::optional<float> OperationTimes::*measured;
    std::optional<float> OperationTimes::*instant;  ///< When the limit was found broken.
    char const* subject;                            ///< For the trace.
    // Keeps its markers, since the table is fixed at compile time and the language is known only
    // at run time. describe_violation() translates it.
    char const* text;
};

using enum BreakerOperation;
using Times = OperationTimes;

// Minimum contact times are held against the first contact to move and maximum ones against the
// last, so the most extreme pole decides. The instant in each row belongs to the same pole. A
// further limit needs only a new row here, as long as one of the three bounds fits it.
constexpr LimitCheck kLimitChecks[] = {
    {kOpening, Bound::kLongest, &PsdSwitchData::maximum_break_time, &Times::operating_time, &Times::last_current_change,
     "Break time", "{|Break time is too long|}"},
    {kClosing, Bound::kLongest, &PsdSwitchData::maximum_make_time, &Times::operating_time, &Times::last_current_change,
     "Make time", "{|Make time is too long|}"},
    {kOpening, Bound::kShortest, &PsdSwitchData::minimum_aux_opening_time, &Times::shortest_contact_delay,
     &Times::first_contact, "Auxiliary contact time upon opening", "{|Opening time is too short (aux. contact)|}"},
    {kClosing, Bound::kShortest, &PsdSwitchData::minimum_aux_closing_time, &Times::shortest_contact_delay,
     &Times::first_contact, "Auxiliary contact time upon closing", "{|Closing time is too short (aux. contact)|}"},
    {kOpening, Bound::kLongest, &PsdSwitchData::maximum_aux_opening_time, &Times::longest_contact_delay,
     &Times::last_contact, "Auxiliary contact time upon opening", "{|Opening time is too long (aux. contact)|}"},
    {kClosing, Bound::kLongest, &PsdSwitchData::maximum_aux_closing_time, &Times::longest_contact_delay,
     &Times::last_contact, "Auxiliary contact time upon closing", "{|Closing time is too long (aux. contact)|}"},
    {kOpening, Bound::kHighestCurrent, &PsdSwitchData::maximum_breaking_current, &Times::largest_current,
     &Times::last_current_change, "Break current", "{|Interrupted current is too high|}"},
    {kClosing, Bound::kHighestCurrent, &PsdSwitchData::maximum_making_current, &Times::largest_current,
     &Times::last_current_change, "Make current", "{|Make current is too high|}"},
};

/// A contact with which a breaker reports on its own condition.
struct ConditionSignal {
    PsdBinarySignal signal;
    MessageFlags level;
    // Rise and drop are weighted apart: an alarm that appears counts 0.8, one that goes away 0.4.
    float rise_importance;
    float drop_importance;
    float quality;
};

constexpr ConditionSignal kConditionSignals[] = {
    {PsdBinarySignal::kEquipmentMonitoringNormal, MessageFlags::kNormal, 0.4F, 0.4F, 0.6F},
    {PsdBinarySignal::kEquipmentMonitoringAlarm, MessageFlags::kAlarm, 0.8F, 0.4F, 1.0F},
    {PsdBinarySignal::kEquipmentMonitoringFailure, MessageFlags::kFailure, 1.0F, 0.5F, 1.0F},
};

/// Numbers the groups of facts across runs. The last number used is kept in the settings file.
class GroupCounter {
public:
    explicit GroupCounter(Configuration& configuration) : configuration_{configuration} {}

    /// A number that cannot be written back is used all the same, and said once, for a later run draws it again.
    int draw() {
        // Reloaded before every draw, so the number builds on the current settings and not on an
        // earlier reading.
        configuration_.reload();
        int const last = configuration_.GetIniInt(kKey, 0);
        // Without a stored number the first group is 1. After the largest int the count starts
        // again at 1, as adding to it would overflow.
        int const group = last < std::numeric_limits<int>::max() ? last + 1 : 1;
        if (!configuration_.WriteIniInt(kKey, group) && !said_) {
            said_ = true;
            SettingKey const key = kKey;
            msg_number_printf(kGroupCounterNotWritten, MsgLevel::kUnspecified,
                              "%s: [%s] %s=%d cannot be written (%s); a later run may number its facts %d again",
                              configuration_.path().c_str(), key.section, key.name, group,
                              configuration_.profile().error().c_str(), group);
        }
        return group;
    }

private:
    static constexpr LookedUpKey kKey{"Monitoring", "LastGroupOfTalvenFacts"};

    Configuration& configuration_;
    bool said_ = false;
};

// Takes seconds and stores milliseconds: 0.0534 s becomes the value 53.4 and the text "53.4 ms".
// The value, unit and text must change together, because describe_violation() reads the value and
// unit back.
void set_time_value(MessageListEntry& fact, float seconds) {
    fact.value = seconds * kMillisecondsPerSecond;
    fact.unit = "ms";
    fact.value_text = str_printf("%3.1f ms", fact.value);
}

// Takes amperes and stores kiloamperes: 12500 A becomes "12.500 kA".
void set_current_value(MessageListEntry& fact, float amperes) {
    fact.value = amperes * kKiloamperesPerAmpere;
    fact.unit = "kA";
    fact.value_text = str_printf("%5.3f kA", fact.value);
}

// Joins what was measured, for example "Break time: 53.4 ms, Aux. contact delay: 48.0 ms" in
// English. The text is empty when neither delay is known, as after withhold_times_past_the_cap().
// Only the labels are marked as phrases, so the numbers stay out of the lookup in the pool.
std::string operation_details(BreakerOperation type, OperationTimes const& times) {
    std::string details;
    if (times.operating_time) {
        float const time = *times.operating_time * kMillisecondsPerSecond;
        details = type == kOpening ? transl_sprintf("{|Break time:|} %3.1f ms", time)
                                   : transl_sprintf("{|Make time:|} %3.1f ms", time);
    }
    if (times.longest_contact_delay) {
        if (!details.empty()) details += ", ";
        details +=
            transl_sprintf("{|Aux. contact delay:|} %3.1f ms", *times.longest_contact_delay * kMillisecondsPerSecond);
    }
    return details;
}

/// Turns `fact`, which holds what all facts of the operation share, into the alarm about a broken limit.
void describe_violation(LimitCheck const& check, float measured, float limit, MessageListEntry& fact) {
    if (check.bound == Bound::kHighestCurrent) {
        // Comes before the trace, which prints the converted value. The limit is then brought to
        // kiloamperes too, so that both figures share the fact's unit.
        set_current_value(fact, measured);
        limit *= kKiloamperesPerAmpere;
        QX_TRACE(2, "%s (%5.3f kA) is higher than max. threshold (%5.3f kA)\n", check.subject, fact.value, limit);
    } else {
        // Traced in seconds, so this has to run before the limit is converted to milliseconds.
        QX_TRACE(2, "%s (%6.4f s) is %s threshold (%6.4f s)\n", check.subject, measured,
                 check.bound == Bound::kLongest ? "longer than max." : "shorter than min.", limit);
        set_time_value(fact, measured);
        limit *= kMillisecondsPerSecond;
    }
    fact.flags |= MessageFlags::kAlarm;
    fact.text = transl_expand(check.text);
    fact.details = str_printf("%3.1f > %3.1f %s", fact.value, limit, fact.unit.c_str());
}

// Monitors one breaker for one run. It holds references and plain pointers to the elements, the
// counter and the list, owns none of them, and must not outlive them.
class BreakerMonitor {
public:
    // Collects the channels registered on this breaker by type and id and sorts them by kind. The
    // binary ones found here serve only the condition signals; the contacts that yield
    // micro-events come from breaker_.binary_channels.
    BreakerMonitor(EvaSwitchgear const& breaker, EvaElements const& elements, GroupCounter& groups, MessageList& facts)
        : breaker_{breaker}, groups_{groups}, facts_{facts} {
        for (auto const& channel : elements.global_channels) {
            if (ElementHead{channel->object_type, channel->object_id} != breaker.head) continue;
            if (auto const* analog = dynamic_cast<AnalogChannel const*>(channel.get())) analog_.push_back(analog);
            if (auto const* binary = dynamic_cast<BinaryChannel const*>(channel.get())) binary_.push_back(binary);
        }
    }

    void run(CurrentScanSettings const& settings, float frequency) {
        MicroEvents events;
        QX_TRACE(2, "Processing binary channels associated to CB\n");
        for (auto const* channel : breaker_.binary_channels) {
            collect_binary_events(*channel, events);
            if (auto const until = known_until(*channel))
                known_until_ = std::min(known_until_.value_or(*until), *until);
        }
        QX_TRACE(2, "Processing analog channels associated to CB\n");
        for (auto const* channel : analog_) {
            collect_current_events(*channel, settings, frequency, breaker_.nominal_current, events);
        }
        // Events arrive channel by channel, but follow_breaker_operations() needs them in time
        // order. The stable sort keeps events that compare equal in the order of collection,
        // contacts before currents.
        std::ranges::stable_sort(events, micro_event_compare);
        follow_breaker_operations(events, [&](CircuitBreakerEvent const& operation) { evaluate(operation); });
        report_condition_signals();
    }

private:
    // Fills in what every fact of this breaker has in common. The caller must have set importance
    // and quality, as the weight is computed from them here. Flags are added and not replaced, so
    // an alarm stays an alarm. The breaker must have a psd_switch.
    void post(MessageListEntry fact) {
        fact.purpose = MessagePurpose::kEquipmentMonitoring;
        fact.flags |= MessageFlags::kEvent;
        fact.element_type = PsdObjectType::kSwitch;
        fact.element_id = breaker_.psd_switch->branch_id;
        fact.element = name_of(breaker_.psd_switch->branch);
        fact.focus_element = label_of(breaker_.psd_switch->branch);
        fact.weight = quality_scale(fact.importance, fact.quality);
        // The trace reads the group and text, so it has to come before the fact is moved into the
        // list.
        QX_TRACE(2, "Posting Talven Fact: group=%d, text=\"%s\"\n", fact.group, fact.text.c_str());
        msglist_add(facts_, std::move(fact));
    }

    /// A time measured past the point where a contact's changes are no longer known may run from a command or to a
    /// contact change that was never kept, so the operation is reported without its times.
    void withhold_times_past_the_cap(OperationTimes& times) const {
        if (!known_until_) return;
        // An instant exactly at the cap already counts as past it.
        auto const past = [this](std::optional<float> instant) { return instant && *instant >= *known_until_; };
        // The first contact needs no test of its own, for it is never later than the last one.
        // With a cap of 9.5 s, a command at 9.48 s and a last contact at 9.52 s, the times are
        // withheld.
        if (!past(times.command) && !past(times.last_current_change) && !past(times.last_contact)) return;
        QX_TRACE(2,
                 "A contact of the breaker is known only up to t=%5.3f s: the times of this operation are withheld\n",
                 *known_until_);
        // Only the delays are cleared. check_limit() then skips the time limits, while the current
        // limits are still checked and start() still places the fact in time.
        times.operating_time.reset();
        times.shortest_contact_delay.reset();
        times.longest_contact_delay.reset();
    }

    void evaluate(CircuitBreakerEvent const& operation) {
        OperationTimes times{operation};
        // Must precede the trace, the details and the limit checks, which all read the delays.
        withhold_times_past_the_cap(times);
        trace_operation(operation, times);
        // Drawn once per operation, the group number ties the alarms to the operation they belong
        // to. Text, details and value are set on a copy, so no alarm inherits them from the
        // operation's fact.
        MessageListEntry const shared{.message_class = MessageClass::kSingle,
                                      .relative_time = times.start(),
                                      .group = groups_.draw(),
                                      .code = to_underlying(operation.type),
                                      .importance = 1.0F,
                                      .quality = 1.0F};
        MessageListEntry fact = shared;
        fact.text = operation_text(operation.type);
        fact.details = operation_details(operation.type, times);
        if (times.largest_current) set_current_value(fact, *times.largest_current);
        post(std::move(fact));

        for (auto const& check : kLimitChecks) {
            if (check.operation == operation.type) check_limit(check, times, shared);
        }
    }

    // The fact is taken by value, so each violation changes its own copy and the shared one stays
    // as it was for the next check.
    void check_limit(LimitCheck const& check, OperationTimes const& times, MessageListEntry fact) {
        float const limit = breaker_.psd_switch->*check.limit;
        auto const measured = times.*check.measured;
        // Written as a negated comparison so that a limit that is not a number is skipped too,
        // along with 0 and negative ones.
        if (!measured || !(limit > 0.0F)) return;
        // A value exactly at the limit is accepted: with a maximum of 0.050 s, 0.050 s passes and
        // 0.060 s raises the alarm.
        if (!(check.bound == Bound::kShortest ? *measured < limit : *measured > limit)) return;
        // Moves the alarm from the start of the operation to the moment that the limit was found
        // broken.
        if (auto const instant = times.*check.instant) fact.relative_time = instant;
        describe_violation(check, *measured, limit, fact);
        post(std::move(fact));
    }

    /// Every change of such a contact is a fact, and all of one breaker form one group.
    void report_condition_signals() {
        QX_TRACE(2, "Processing additional equipment monitoring codes\n");
        std::optional<int> group;
        for (auto const* channel : binary_) {
            auto const* meaning =
                std::ranges::find(kConditionSignals, channel->information_code, &ConditionSignal::signal);
            // Channels with any other information code are no condition signals and are passed
            // over.
            if (meaning == std::end(kConditionSignals)) continue;
            auto const code = static_cast<int>(meaning->signal);
            // The first entry has no earlier state to differ from, so it posts nothing; a channel
            // with one entry or none yields no facts.
            for (std::size_t j = 1; j < channel->changes.size(); ++j) {
                bool const rise = channel->changes[j].state == 1;
                // Drawn at the first change, so a breaker whose condition contacts never change
                // uses up no number.
                if (!group) group = groups_.draw();
                post({.message_class = rise ? MessageClass::kRise : MessageClass::kDrop,
                      .relative_time = static_cast<float>(channel->changes[j].start),
                      .flags = meaning->level,
                      .group = *group,
                      .code = code,
                      .text = channel->label,
                      .details = textpool_get_code_text("ENUM_BINARY_CODES", code, transl_language()).value_or(""),
                      .importance = rise ? meaning->rise_importance : meaning->drop_importance,
                      .quality = meaning->quality});
            }
        }
    }

    EvaSwitchgear const& breaker_;
    // The earliest time at which a contact of the breaker stops being known; empty when no contact
    // has such a cap. run() must set it before the operations are evaluated.
    std::optional<double> known_until_;
    GroupCounter& groups_;
    MessageList& facts_;
    std::vector<AnalogChannel const*> analog_;  ///< Registered on the breaker.
    std::vector<BinaryChannel const*> binary_;
};

}  // namespace

// Running out of memory is turned into a status; other exceptions pass on to the caller. Facts
// added before that point are not taken back here.
Status run_monitoring(AnalysisContext const& context, Configuration& configuration, EvaElements const& elements,
                      MessageList& facts) {
    try {
        pass_fault_point(FaultPoint::kEquipmentMonitoring);
        auto const settings = CurrentScanSettings::from(configuration);
        // Only the first system state is consulted; without any state the frequency is passed on
        // as 0.
        float const frequency = context.state_count() > 0 ? context.system_state(0).f1 : 0.0F;
        // One counter serves all breakers, so a settings file that cannot be written is reported
        // once and not per breaker.
        GroupCounter groups{configuration};
        int number = 0;
        for (auto const& switchgear : elements.switchgear) {
            if (switchgear.switch_type != PsdSwitchType::kCircuitBreaker) continue;
            // Counts only circuit breakers: a disconnector followed by two breakers gives CB1 and
            // CB2.
            MessageContext const breaker_context{str_printf("CB%d", ++number)};
            QX_TRACE(2, "Analysis of CB %d (%s)\n", number, switchgear.name.c_str());
            BreakerMonitor{switchgear, elements, groups, facts}.run(settings, frequency);
        }
    } catch (std::bad_alloc const&) {
        // A fact that cannot be appended would be lost without a word, so memory that runs out anywhere in here ends
        // the monitoring, and with it the run, as a working buffer that cannot be had does.
        return kMonitoringOutOfMemory;
    }
    return kOk;
}

}  // namespace qxeva
