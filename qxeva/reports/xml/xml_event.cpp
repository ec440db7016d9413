/*
 * Writes the EVENT block: the flags, the conclusion with the element it points to, and a FAULT for
 * each fault that has anything to report. The start tag of a FAULT is built piece by piece:
 * write_fault opens it, the helpers for times, detection, location and overcurrent add attributes,
 * and only then is it closed and followed by child elements. A helper called out of turn would
 * therefore break the markup. Quantities that are negative count as not known, and their
 * attributes are mostly left out instead of being written with a placeholder.
 */
#include "frame/markup.hpp"
#include "frame/strings.hpp"
#include "frame/translation.hpp"
#include "reports/display.hpp"
#include "reports/xml/xml_blocks.hpp"

namespace qxeva {
namespace {

// Each row becomes one attribute of FLAGS, in this order, so a new flag needs only a new row.
constexpr Keyword<FaultKind> kFlagAttributes[] = {
    {"Fault", FaultKind::kFault},
    {"LG_Fault", FaultKind::kPhaseToGroundFault},
    {"PhaseFault", FaultKind::kMultiplePhaseFault},
    {"GroundFault", FaultKind::kGroundFault},
    {"CB", FaultKind::kSeriesSwitching},
    {"Prot", FaultKind::kProtectionOperation},
    {"Shunt", FaultKind::kShuntSwitching},
    {"Overcurrent", FaultKind::kOvercurrent},
    {"Overload", FaultKind::kOverload},
    {"Discardable", FaultKind::kDiscardable},
    {"Important", FaultKind::kImportant},
};

// The rows point to members, not values, so that one table serves both PSD and FOCUS; the caller
// of write_surroundings picks the name or the label.
constexpr Keyword<NameAndLabel LocatedElement::*> kSurroundings[] = {
    {"Region", &LocatedElement::region},   {"Spot", &LocatedElement::spot},
    {"Owner", &LocatedElement::owner},     {"Operator", &LocatedElement::network_operator},
    {"Station", &LocatedElement::station}, {"Bay", &LocatedElement::bay},
    {"Line", &LocatedElement::line},       {"Network", &LocatedElement::network},
};

void write_flags(TextWriter& out, FaultKind flags) {
    // All holds the whole mask as a decimal number, including bits that have no row in the table;
    // the attributes after it are 0 or 1.
    out.printf("<FLAGS All=\"%d\"", static_cast<std::int32_t>(flags));
    for (auto const& [name, flag] : kFlagAttributes) html_fprintf(out, " %s=\"%d\"", name, has_any(flags, flag));
    out.write("/>\n");
}

void write_surroundings(TextWriter& out, LocatedElement const& element, std::string NameAndLabel::*text) {
    // Applies two member pointers in turn: the first picks the level, such as station, and the
    // second the text within it.
    for (auto const& [name, level] : kSurroundings) html_fprintf(out, " %s=\"%s\"", name, element.*level.*text);
}

/// PSD names the element for programs, and FOCUS labels it for people.
void write_element(TextWriter& out, LocatedElement const& element, bool with_type_code) {
    out.write("<PSD");
    write_surroundings(out, element, &NameAndLabel::name);
    // The numeric code is written for the conclusion's focus element but not for the element of a
    // fault. FOCUS carries the type as text in both cases.
    if (with_type_code) out.printf(" ElementType=\"%d\"", to_underlying(element.object_type));
    html_fprintf(out, " Element=\"%s\"/>\n<FOCUS", element.element_name);
    write_surroundings(out, element, &NameAndLabel::label);
    html_fprintf(out, " VoltageLevel=\"%s\" ElementType=\"%s\" Element=\"%s\"/>\n", element.voltage_level,
                 object_type_name(element.object_type), element.element_label);
}

void write_times(TextWriter& out, FaultRecord const& fault) {
    constexpr float kShortestInSeconds = 0.5F;
    out.printf(" InitialTime=\"%5.3f\" FinalTime=\"%5.3f\" Duration=\"%5.3f\"\n", fault.from, fault.to, fault.duration);
    // Short faults are given in milliseconds: 0.08 s reads as "80.0 ms" with its start and end,
    // while 0.5 s and longer go to fault_duration_text.
    html_fprintf(out, " TimeText=\"%s\"",
                 fault.duration >= kShortestInSeconds
                     ? fault_duration_text(fault)
                     : transl_sprintf("{|%3.1f ms (from t=%5.3f to %5.3f s)|}", milliseconds_of(fault.duration),
                                      fault.from, fault.to));
}

void write_detection(TextWriter& out, FaultRecord const& fault) {
    if (auto const& line = fault.element.line.label; !line.empty()) {
        html_fprintf(out, " EquipmentText=\"%s\"", transl_sprintf("%s ({|Line|})", line.c_str()));
    }
    out.printf(" DetectionQuality=\"%5.3f\"\n", fault.detection_quality);
    if (fault.fault_type != FaultType::kNone) {
        html_fprintf(out, " Type=\"%s\" TranslatedType=\"%s\"\n", fault_type_short_text(fault.fault_type),
                     fault_type_name(fault.fault_type));
    }
    // Zero is a valid current and is written; only a negative one leaves the attributes out.
    if (fault.local_current >= 0) {
        html_fprintf(out, " Current=\"%5.3f\" CurrentText=\"%s\"\n", fault.local_current * kPerKilo,
                     format_current_at_measurement(fault.local_current, fault.local_loop));
    }
}

/// " (27.3 % of 45.00 km)". The phrase has its percent sign twice.
std::string percentage_text(FlResult const& location) {
    std::string text = transl_sprintf(" ({|%3.1f %%%% of %4.2f km|})", location.percent, location.line_length);
    // printf turns the four signs of the phrase into two, and one of these is erased here. A text
    // with a single sign passes unchanged, as nothing doubled is found.
    if (auto const doubled = text.find("%%"); doubled != std::string::npos) text.erase(doubled, 1);
    return text;
}

/// The position in one piece, and again with a "|" wherever a reader may break the line.
void write_position_texts(TextWriter& out, FaultRecord const& fault) {
    constexpr std::size_t kLongestUnbroken = 32;
    std::string whole = str_printf("%3.2f", fault.fl.distance) + distance_unit_text(fault.fl);
    std::string broken = whole;
    if (std::string const station = from_station_text(fault); !station.empty()) {
        whole += station;
        // whole already includes the station here, so the limit applies to the joined text: 8
        // bytes of distance and 24 of station make 32 and stay together, one byte more brings a
        // break. The percentage below gets its break at any length.
        broken += (whole.size() > kLongestUnbroken ? "|" : "") + station;
    }
    if (fault.fl.line_length > 0) {
        std::string const percentage = percentage_text(fault.fl);
        whole += percentage;
        broken += '|' + percentage;
    }
    html_fprintf(out, R"( PositionText="%s" PositionTextWithLineBreaks="%s")", whole, broken);
}

void write_fault_branch(TextWriter& out, FlResult const& location) {
    if (location.fault_resistance >= 0) out.printf(" Resistance=\"%3.1f\"", location.fault_resistance);
    // An estimated location gets no fault current here, though its resistance and the current at
    // the remote end are still written when they are known.
    if (!location.estimated && location.fault_current >= 0) {
        std::string text = format_current_through_fault(location.fault_current);
        if (location.fault_resistance >= 0) text += str_printf(" - %3.1f Ohm", location.fault_resistance);
        html_fprintf(out, R"( FaultCurrent="%5.3f" FaultCurrentText="%s")", location.fault_current * kPerKilo, text);
    }
    if (location.remote_current >= 0) {
        html_fprintf(out, R"( RemoteCurrent="%5.3f" RemoteCurrentText="%s")", location.remote_current * kPerKilo,
                     format_current_at_remote_end(location.remote_current, location.remote_loop));
    }
}

std::string full_details(FaultRecord const& fault) {
    std::string text = fault_type_name(fault.fault_type);
    // Skips a negative value together with its separator, so the list has no gaps. Scaling to kA
    // keeps the sign, so an unknown current is still recognized after the multiplication.
    auto const add = [&text](double value, char const* unit) {
        if (value >= 0) text += str_printf("%s%5.3f %s", text.empty() ? "" : ", ", value, unit);
    };
    add(fault.fl.fault_current * kPerKilo, "kA");
    add(fault.duration, "s");
    add(fault.fl.distance, "km");
    return text;
}

void write_location(TextWriter& out, FaultRecord const& fault) {
    FlResult const& location = fault.fl;
    html_fprintf(out, " DistanceAlgorithmShortText=\"%s\" DistanceAlgorithmText=\"%s\"\n", location.method,
                 location.title);
    // Percent and line length have no test of their own and depend on the distance being known.
    if (location.distance >= 0) {
        out.printf(R"( Distance="%5.3f" DistancePercent="%3.1f" LineLength="%5.3f")", location.distance,
                   location.percent, location.line_length);
    }
    if (location.tolerance >= 0) out.printf(" DistanceTolerance=\"%5.3f\"", location.tolerance);
    write_position_texts(out, fault);
    out.printf(" DistanceQuality=\"%5.3f\"\n", location.quality);
    write_fault_branch(out, location);
    html_fprintf(out, " FullDetails=\"%s\"\n", full_details(fault));
}

void write_overcurrent(TextWriter& out, ChannelMask phases) {
    // A phase that is not involved keeps its place as a dash, so A and C together give "A-C".
    auto const letter = [phases](ChannelMask phase, char name) { return has_any(phases, phase) ? name : '-'; };
    out.printf(" Overcurrent=\"%c%c%c\"", letter(ChannelMask::kIA, 'A'), letter(ChannelMask::kIB, 'B'),
               letter(ChannelMask::kIC, 'C'));
}

void write_fault(TextWriter& out, FaultRecord const& fault) {
    html_fprintf(out, "<FAULT Main=\"%d\" ForReporting=\"1\" \n", fault.main);
    if (fault.duration >= 0) write_times(out, fault);
    write_detection(out, fault);
    // FL tells a reader whether the location attributes follow, as OVC does for the overcurrent
    // phases.
    html_fprintf(out, " FL=\"%d\"", has_location_to_report(fault));
    if (has_location_to_report(fault)) write_location(out, fault);
    html_fprintf(out, " OVC=\"%d\"", fault.ovc_valid);
    if (fault.ovc_valid) write_overcurrent(out, fault.ovc_phases);
    // The ">" ends the start tag. Further attributes belong above this line, child elements below
    // it.
    out.printf(" Importance=\"%5.3f\" Weight=\"%5.3f\">\n", fault.importance, fault.weight);
    write_element(out, fault.element, false);
    xml_fault_drawing(out, fault);
    out.write("</FAULT>\n");
}

}  // namespace

void xml_event(TextWriter& out, EvaResults const& results) {
    out.printf("<EVENT RelativeTime=\"%5.3f\">\n", results.important_start);
    write_flags(out, results.flags);
    html_fprintf(out, "<CONCLUSION Simplified=\"%s\" Focus=\"%s\" Text=\"%s\" Weight=\"%4.2f\" Importance=\"%4.2f\">\n",
                 results.simplified_conclusion, results.focus_text, results.conclusion, results.focus,
                 results.a_priori_importance);
    // Written while CONCLUSION is open, so PSD and FOCUS are its children, just as they are
    // children of FAULT in write_fault.
    write_element(out, results.focus_element, true);
    // What the answer rests on, where that is less than the records and the description hold. A reader that knows
    // only the conclusion's element context passes these over.
    for (std::string const& note : results.notes) html_fprintf(out, "<NOTE Text=\"%s\"/>\n", note);
    out.write("</CONCLUSION>\n");
    for (auto const& fault : results.faults) {
        if (has_anything_to_report(fault)) write_fault(out, fault);
    }
    out.write("</EVENT>\n");
}

}  // namespace qxeva
