/*
 * Turns a session's diagnosis into the plain C record that the host receives. results_of() starts
 * from the empty record, returns it unchanged when the diagnosis is not valid, and otherwise fills
 * in times, the first fault and the texts. The helpers return an optional text, and host_text()
 * makes it a malloc block or, when there is none, a null pointer. Fetching results is not a pure
 * read: it also copies the text report into the client's directory and may send a warning to the
 * host's callback.
 */
#include "session/host_results.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "platform/strings.hpp"
#include "reports/display.hpp"
#include "session/output_names.hpp"
#include "session/session.hpp"
#include "session/status_codes.hpp"

namespace qxeva {
namespace {

/// Frees the text unless it is released to the host.
using HostText = std::unique_ptr<char, decltype(&std::free)>;

// No text gives a null pointer, whereas an empty text gives a block holding just the terminator,
// so the host can tell the two apart. malloc is needed because the host releases the block with
// free().
HostText host_text(std::optional<std::string_view> text) {
    if (!text) return {nullptr, std::free};
    HostText block{static_cast<char*>(std::malloc(text->size() + 1)), std::free};
    if (!block) throw std::bad_alloc{};
    platform::copy_to_field({block.get(), text->size() + 1}, *text);
    return block;
}

// The fields keep the conventions of std::tm: months count from 0 and years from 1900, so 5 March
// 2021 has month 2 and year 121.
QxCalendarTime calendar_time(std::tm const& t) {
    return {t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon, t.tm_year, t.tm_wday, t.tm_yday, t.tm_isdst};
}

// Translates the conductors of a fault type bit by bit. A type whose conductors are kEarth and kIA
// gives QX_PHASE_EARTH | QX_PHASE_L1.
std::uint32_t host_phases(FaultType type) {
    auto const bit_for = [type](ChannelMask conductor, std::uint32_t bit) {
        return has_any(conductors_of(type), conductor) ? bit : 0;
    };
    return bit_for(ChannelMask::kEarth, QX_PHASE_EARTH) | bit_for(ChannelMask::kIA, QX_PHASE_L1) |
           bit_for(ChannelMask::kIB, QX_PHASE_L2) | bit_for(ChannelMask::kIC, QX_PHASE_L3);
}

/// A distance is given only where the conclusion and the reports say that the fault was located: a location too poor
/// to report leaves the summary at "not located", and a crew is not sent to it.
void fill_fault(FaultRecord const& fault, DiagnosticResults& record) {
    // Set before the location is checked, so the host learns the faulted phases even when no
    // distance can be given. The other fields then keep what empty_results() put there.
    record.phases = host_phases(fault.fl.fault_type);
    if (!has_location_to_report(fault)) return;
    record.faultDistance = fault.fl.distance;
    record.faultDistanceUncertainty = fault.fl.tolerance;
    record.faultResistance = fault.fl.fault_resistance;
}

std::optional<std::string> copy_text_report(QxSession const& session) {
    // Without a client directory or a written report there is nothing to copy, which is no error:
    // the host gets a null pointer and no warning.
    if (session.client_directory().empty() || session.GetTextReportPath().empty()) return std::nullopt;
    std::string copy =
        platform::join_path(session.client_directory(), session_file_stem(session.GetSessionNumber()) + ".txt");
    // A failed copy costs the host only this one text. The warning names the file, and the rest of
    // the diagnosis is still delivered.
    if (!platform::copy_file(session.GetTextReportPath(), copy)) {
        // No copy is named that is not there, or not whole.
        session.ReportError("Reporting", QX_SEVERITY_WARNING, kReportCopyNotWritten,
                            "The copy of the text report cannot be written",
                            platform::native_path(copy) + ": " + std::strerror(errno));
        return std::nullopt;
    }
    return platform::first_spelling_on_disk(copy);
}

// Joins the identifiers with '~' and skips records without one: "A", "" and "B" give "A~B". An
// empty queue gives an empty text, not a null pointer.
std::string joined_record_uids(RecordQueue const& queue) {
    constexpr std::size_t kEnough = 60350;
    QX_TRACE(3, "TalvenRecordUIDs for KADEL P:\n");
    std::string uids;
    for (auto const& file : queue) {
        if (file.record_uid.empty()) continue;
        QX_TRACE(3, "  %s\n", file.record_uid.c_str());
        if (!uids.empty()) uids += '~';
        uids += file.record_uid;
        // Checked after appending, so an identifier is never cut but the text may pass the limit.
        // At 60340 characters, a '~' and an identifier of 20 make 60361, and the loop ends with
        // that one included.
        if (uids.size() > kEnough) break;
    }
    return uids;
}

/// The station that a reported distance counts from; empty without a location or a station.
std::string distance_origin(EvaResults const& results) {
    // Must use the same fault and the same test as results_of() and fill_fault(), or the note
    // would name a station for a distance that the record does not give.
    if (results.faults.empty() || !has_location_to_report(results.faults.front())) return {};
    return results.faults.front().element.station.label;
}

/// One line each, the distance's station first; nothing when there is no note.
std::optional<std::string> joined_notes(EvaResults const& results) {
    std::string joined;
    if (std::string const origin = distance_origin(results); !origin.empty())
        joined += QX_NOTE_DISTANCE_FROM + platform::on_one_line(origin) + '\n';
    for (std::string const& note : results.notes) joined += note + '\n';
    if (joined.empty()) return std::nullopt;
    return joined;
}

}  // namespace

// Zero would read as a fault right at the station, so a missing distance needs its own value.
DiagnosticResults empty_results() {
    DiagnosticResults record{};
    record.faultDistance = kNotAvailable;
    record.faultDistanceUncertainty = kNotAvailable;
    return record;
}

// Library hands this out when there is no session, or in test mode before a diagnosis is done.
// Only one text is allocated, so it can be released at once.
DiagnosticResults simulated_results() {
    DiagnosticResults record{};
    record.valid = 1;
    record.eventTime = calendar_time(platform::local_time(platform::now()));
    record.milliseconds = 123;
    record.observationStart = -0.1F;
    record.observationLength = 1.3F;
    record.phases = QX_PHASE_EARTH | QX_PHASE_L1;
    record.faultDistance = 13.333F;
    record.faultDistanceUncertainty = 0.4F;
    record.faultResistance = 2.5F;
    record.simplifiedConclusion = host_text("SIMULATED conclusion").release();
    return record;
}

DiagnosticResults results_of(QxSession const& session) {
    EvaResults const& results = session.get_diagnostic_results();
    DiagnosticResults record = empty_results();
    if (!results.valid) return record;

    record.valid = 1;
    record.eventTime = calendar_time(results.event_time.start);
    // Microseconds to whole milliseconds, rounded down: 123456 becomes 123.
    record.milliseconds = results.event_time.start_us / 1000;
    record.observationStart = results.start_time;
    record.observationLength = results.total_duration;
    if (!results.faults.empty()) fill_fault(results.faults.front(), record);

    // Every text is built while its owner can still free it, and released only after the last one
    // exists. Were each released at once, an exception from a later one would leak those already
    // in the record.
    auto conclusion = host_text(results.conclusion);
    auto simplified = host_text(results.simplified_conclusion);
    auto report_copy = host_text(copy_text_report(session));
    auto uids = host_text(joined_record_uids(session.queue()));
    auto notes = host_text(joined_notes(results));
    record.conclusion = conclusion.release();
    record.simplifiedConclusion = simplified.release();
    record.textReportCopy = report_copy.release();
    record.recordUids = uids.release();
    record.notes = notes.release();
    return record;
}

}  // namespace qxeva
