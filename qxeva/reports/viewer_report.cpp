/*
 * Writes the event as an INI-like text of sections and key=value lines, meant for a program to
 * read. report_viewer_ini puts out the general and time sections, then the analysis with a section
 * per reportable fault, the input records and the notes. Faults come from the results and records
 * from the queue; the clock comparison for a record comes from the feeder states of its station.
 * Names and notes go through write_text, which keeps them on one line, because a line break would
 * begin a new entry.
 */
#include <algorithm>
#include <numbers>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "reports/display.hpp"
#include "reports/report_file.hpp"
#include "reports/reports.hpp"

namespace qxeva {
namespace {

void write_text(TextWriter& out, char const* key, std::string_view text) {
    out.printf("%s=%s\n", key, on_one_line(text).c_str());
}

void write_location(TextWriter& out, FaultRecord const& fault) {
    FlResult const& location = fault.fl;
    // Negative currents, tolerances and resistances mark missing values and their keys are left
    // out, while the distance is written in any case.
    if (location.fault_current >= 0) out.printf("Current_kA=%6.4f\n", location.fault_current * kPerKilo);
    out.printf("Distance_km=%3.2f\n", location.distance);
    if (location.tolerance >= 0) out.printf("DistanceTolerance_km=%3.2f\n", location.tolerance);
    if (!fault.element.station.label.empty()) {
        write_text(out, "FromStationName", transl_expand(fault.element.station.name));
    }
    if (location.line_length > 0) {
        out.printf("RelativeDistance_pc=%3.2f\nLineLength_km=%3.2f\n", location.percent, location.line_length);
    }
    out.printf("FaultLocationQuality_pc=%1.0f\n", percent_of(location.quality));
    // Without costs_valid the loop does not run at all. Keys count from 1, so index 0 gives
    // FaultCurrent1_kA, and the current and voltage of a phase are left out independently.
    for (std::size_t phase = 0; location.costs_valid && phase < kPhases.size(); ++phase) {
        float const current = location.phase_currents[phase];
        float const voltage = location.phase_voltages[phase];
        if (current >= 0) out.printf("FaultCurrent%zu_kA=%6.4f\n", phase + 1, current * kPerKilo);
        if (voltage >= 0) out.printf("FaultVoltage%zu_kV=%6.4f\n", phase + 1, voltage * kPerKilo);
    }
    if (location.fault_resistance >= 0) out.printf("FaultResistance_Ohm=%3.1f\n", location.fault_resistance);
}

void write_costs(TextWriter& out, FlResult const& location) {
    // kNoCost is an upper mark: a cost that reaches it counts as absent, and its key is left out.
    if (location.sync_cost < kNoCost) out.printf("ResidualSyncCost_dB=%g\n", location.sync_cost);
    if (location.fl_cost < kNoCost) out.printf("ResidualCost_dB=%g\n", location.fl_cost);
    // The first point decides for the whole curve. If it holds no cost, neither the number of
    // points nor the pairs are written.
    if (location.cost_plot_db.front() >= kNoCost) return;
    // The viewer reads the file line by line, so the same two keys serve for every point.
    out.printf("ResidualCostPlot_NbPoints=%zu\n", kCostPlotPoints);
    for (std::size_t i = 0; i < kCostPlotPoints; ++i) {
        out.printf("ResidualCostPlot_x=%g\nResidualCostPlot_dB=%g\n", location.cost_plot_x[i],
                   location.cost_plot_db[i]);
    }
}

void write_fault(TextWriter& out, FaultRecord const& fault, int number) {
    out.printf("\n[Fault%d]\nMainFault=%d\nWeight=%5.3f\n", number, fault.main ? 1 : 0, fault.weight);
    out.printf("InitialTime=%6.4f\nFinalTime=%6.4f\nDuration=%6.4f\n", fault.from, fault.to, fault.duration);
    if (!fault.element.line.name.empty()) write_text(out, "Line", transl_expand(fault.element.line.name));
    if (std::string_view const type = fault_type_short_text(fault.fault_type); !type.empty()) {
        write_text(out, "Type", type);
        write_text(out, "TypeTranslated", fault_type_name(fault.fault_type));
    }
    write_location(out, fault);
    if (!fault.element.element_label.empty()) {
        write_text(out, "FaultedElementName", transl_expand(fault.element.element_name));
    }
    write_text(out, "FaultLocationAlgorithm", transl_expand(fault.fl.method));
    if (fault.fl.costs_valid) write_costs(out, fault.fl);
}

void write_analysis(TextWriter& out, EvaResults const& results) {
    // The %td below needs a ptrdiff_t. The conditional has the type of the count in both cases,
    // because the 0 is converted to it.
    auto const count = results.valid ? std::ranges::count_if(results.faults, has_location_to_report) : 0;
    out.printf("\n[EventAnalysis]\nValid=%d\nNumberOfFaults=%td\n", results.valid ? 1 : 0, count);
    if (!results.valid || results.faults.empty()) return;
    QX_TRACE(2, "%td of %zu fault records can be reported in the PELTA report\n", count, results.faults.size());
    // The loop applies the same test as the count, so the section numbers run from Fault1 to
    // NumberOfFaults without gaps.
    int number = 0;
    for (auto const& fault : results.faults) {
        if (has_location_to_report(fault)) write_fault(out, fault, ++number);
    }
}

bool is_synchronised(FeederState const& state) {
    // kNoSyncAngle is a lower mark, so an angle equal to it counts as none.
    return state.result.fl_valid && state.result.fl.sync_result_1 > kNoSyncAngle;
}

/// The station's first feeder on which a two-ended location has compared the two clocks, or null.
EvaFeeder const* synchronised_feeder(EvaElements const& elements, PsdStation const& station) {
    for (auto const& substation : elements.substations) {
        // Stations are compared by address, so the caller has to pass the object that the
        // substations point to, not a copy.
        if (substation.station != &station) continue;
        for (auto const* feeder : substation.feeders) {
            if (std::ranges::any_of(feeder->states, is_synchronised)) return feeder;
        }
    }
    return nullptr;
}

void write_fine_synchronisation(TextWriter& out, ReportContext const& context, PsdStation const& station) {
    auto const* feeder = synchronised_feeder(context.elements, station);
    // A null feeder ends the loop at once. The feeder's states are indexed by the state numbers of
    // the analysis, so there has to be an entry for each of them.
    for (StateIndex state = 0; feeder != nullptr && state < context.analysis.state_count(); ++state) {
        if (!is_synchronised(feeder->states[state])) continue;
        double const angle = wrap_half_open(feeder->states[state].result.fl.sync_result_1, std::numbers::pi_v<float>);
        double const omega = angular_frequency(context.analysis.system_state(state).mean_frequency());
        // Dividing the angle by the angular frequency gives seconds: a quarter turn, 1.571, at 50
        // Hz is 1.571 / 314.16 = 0.005 s. The pair of keys repeats for each synchronised state.
        out.printf("FineSynchronizationAngle=%g\nFineSynchronizationTimeOffset=%g\n", angle,
                   static_cast<float>(angle / omega));
    }
}

void write_record(TextWriter& out, QueuedFile const& record, int position) {
    out.printf("\n[Record%d]\n", position);
    write_text(out, "PathName", record.path);
    write_text(out, "DeviceName", record.device_name);
    out.printf("NbAnalogChannels=%u\nNbUsableAnalogChannels=%u\n", record.analog_count(),
               record.analog_channel_count());
    out.printf("NbBinaryChannels=%u\nNbUsableBinaryChannels=%u\n", record.binary_count(),
               record.binary_channel_count());
    out.printf("InitialTime=%g\nFinalTime=%g\n", record.times.first_sample_time + record.time_offset,
               record.times.last_sample_time + record.time_offset);
}

void write_input_files(TextWriter& out, ReportContext const& context) {
    constexpr std::ptrdiff_t kEndsOfLine = 2;
    auto const count = std::ranges::count(context.queue, 0, &QueuedFile::source_id);
    out.printf("\n[InputFiles]\nNumberOfRecords=%td\n", count);
    int position = 0;
    for (auto const& record : context.queue) {
        // Counts the skipped records too, so the section number is the place in the queue. Source
        // ids 0, 1, 0 give Record1 and Record3 with NumberOfRecords=2.
        ++position;
        if (record.source_id != 0) continue;
        write_record(out, record, position);
        if (record.device == nullptr || record.device->station == nullptr) continue;
        write_text(out, "StationName", record.device->station->name);
        // Comparing clocks takes two ends, so the synchronisation is left out with one record or
        // with more than two.
        if (context.results.valid && count == kEndsOfLine) {
            write_fine_synchronisation(out, context, *record.device->station);
        }
    }
}

/// What the diagnosis rests on where that is less than the records and the description hold; a section of its own,
/// which a reader that does not know it passes over.
void write_notes(TextWriter& out, EvaResults const& results) {
    if (results.notes.empty()) return;
    out.printf("\n[Notes]\nNumberOfNotes=%zu\n", results.notes.size());
    for (std::size_t k = 0; k < results.notes.size(); ++k) {
        // The index starts at 0 and the keys at 1, so the first note is Note1.
        write_text(out, str_printf("Note%zu", k + 1).c_str(), results.notes[k]);
    }
}

}  // namespace

Status report_viewer_ini(ReportContext const& context) {
    return write_report_file(context.files.viewer.path, [&](TextWriter& out) {
        // Uses write, not printf, so the percent signs that open the lines are plain characters.
        out.write(
            "% INI-like event diagnostic report file\n% produced by TALVEN QX\n"
            "% intended for automatic decoding by PELTA\n"
            "\n[General]\nContents=Event diagnostic report\nVersion=1.1\n");
        out.printf("\n[Time]\nReference=%s\nRelativeStartTime=%6.4f\nDuration=%6.4f\n",
                   reference_time_text(context.analysis.preprocessed.primary_record_times).c_str(),
                   context.results.start_time, context.results.total_duration);
        write_analysis(out, context.results);
        write_input_files(out, context);
        write_notes(out, context.results);
    });
}

}  // namespace qxeva
