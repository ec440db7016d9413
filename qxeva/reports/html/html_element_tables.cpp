/*
 * Writes the HTML tables that have one row per busbar, feeder or switchgear, grouped by
 * substation. A Layout decides which kinds get rows. begin_table opens a table and leaves its
 * heading row unfinished, and write_rows fills the rows through a callback and closes the table.
 * Pages with a column per system state go through write_state_table, which adds the state heads
 * and calls the page's cell writer for each state of an element. The binary channels have a single
 * column and use the two steps directly. A callback must write whole cells, or the columns shift.
 */
#include <type_traits>
#include <utility>

#include "frame/display_names.hpp"
#include "frame/text_pool.hpp"
#include "frame/translation.hpp"
#include "reports/display.hpp"
#include "reports/html/html_pages.hpp"

namespace qxeva {
namespace {

// The table

/// Which elements have a row. Feeders always do.
enum class Rows { kFeeders, kBusbarsAndFeeders, kAll };

// Both the rowspan of the station cells and the rows themselves follow from this. A new value of
// Rows therefore needs has_busbars, has_switchgear, row_count and write_rows to stay in step.
struct Layout {
    Rows rows;
    char const* caption = nullptr;
    bool names_kind = true;  ///< else the column is headed "Feeder" and holds bare names

    // Tested against kFeeders because kAll takes in the busbars as well as the switchgear.
    [[nodiscard]] bool has_busbars() const { return rows != Rows::kFeeders; }
    [[nodiscard]] bool has_switchgear() const { return rows == Rows::kAll; }

    /// Of a substation, or of the whole model.
    template <class Lists>
    [[nodiscard]] std::size_t row_count(Lists const& lists) const {
        // Must count exactly the rows that write_rows writes, since the result becomes a rowspan.
        // With 2 busbars, 5 feeders and 3 switchgear it is 5 for kFeeders, 7 for
        // kBusbarsAndFeeders and 10 for kAll.
        return lists.feeders.size() + (has_busbars() ? lists.busbars.size() : 0) +
               (has_switchgear() ? lists.switchgear.size() : 0);
    }
};

/// Opens the table and its row of heads. False when there is nothing to show.
bool begin_table(TextWriter& out, EvaElements const& elements, Layout const& layout) {
    // Nothing has been written at this point, so a caller that gets false must write neither rows
    // nor the closing tag.
    if (elements.substations.empty() || layout.row_count(elements) == 0) return false;
    html_begin_table(out, layout.caption);
    // The row stays open here: the caller adds its own column heads and ends the row.
    html_fprintf(out, "<TR><TD><I>%s</I></TD><TD><I>%s</I></TD>", transl_text("Station"),
                 transl_expand(layout.names_kind ? "{|Element|}" : "{|Feeder|}"));
    return true;
}

/// Writes the rows and closes the table. `write_cells(element)` fills a row behind the element's name.
template <class WriteCells>
void write_rows(TextWriter& out, EvaElements const& elements, Layout const& layout, WriteCells write_cells) {
    for (auto const& substation : elements.substations) {
        // Made once per substation and handed to its first row. A substation without rows in this
        // layout has no row to carry the cell and does not appear.
        Markup station_cell =
            html_format("<th align=left valign=top rowspan=%d>%s<BR>%3.1f kV</th>", layout.row_count(substation),
                        substation.name, substation.nominal_voltage * kPerKilo);
        auto const write_kind = [&](auto const& list, char const* kind) {
            for (auto const* element : list) {
                Markup const kind_line = layout.names_kind ? html_format("%s<BR>", transl_expand(kind)) : Markup{};
                // The exchange gives the station cell to the first row, whichever kind that is,
                // and leaves it empty for the rest. Repeating it under the rowspan would push the
                // other cells one column to the right.
                html_fprintf(out, "<TR>%s<TD>%s%s</TD>\n", std::exchange(station_cell, {}), kind_line, element->name);
                write_cells(*element);
                out.write("</TR>\n");
            }
        };
        if (layout.has_busbars()) write_kind(substation.busbars, "{|Busbar|}");
        write_kind(substation.feeders, "{|Feeder|}");
        if (layout.has_switchgear()) write_kind(substation.switchgear, "{|Switchgear|}");
    }
    out.write("</TABLE>\n");
}

/// A table with a column for each system state. `write_cell(element, state)` takes the kinds that the layout lists.
template <class WriteCell>
void write_state_table(TextWriter& out, ReportContext const& context, Layout const& layout, WriteCell write_cell) {
    if (!begin_table(out, context.elements, layout)) return;
    out.write("\n");
    int number = 0;
    // The heads come from the system states but the cells from each element's own states, so the
    // columns line up only while both lists hold the same states in the same order. A duration of
    // 0.12 s is headed "120.0 ms".
    for (auto const& state : context.analysis.preprocessed.system_states) {
        out.printf("<TD align=center><I>%d<BR>%3.1f ms</I></TD>\n", ++number, milliseconds_of(state.duration()));
    }
    out.write("</TR>\n");
    write_rows(out, context.elements, layout, [&]<class Element>(Element const& element) {
        // Decided at compile time, so the code that reads `states` is not compiled for switchgear.
        if constexpr (!std::is_same_v<Element, EvaSwitchgear>) {
            for (auto const& state : element.states) {
                // write_rows compiles its callback for busbars even when the layout leaves them
                // out at run time. A cell writer that takes only EvaFeeder and FeederState cannot
                // be called for a busbar, and this test drops that call where it would otherwise
                // not compile.
                if constexpr (std::is_invocable_v<WriteCell, Element const&, decltype(state)>) {
                    write_cell(element, state);
                }
            }
        }
    });
}

// The conditions page uses the image, the phasor and RMS pages the colour.
struct Look {
    char const* image;
    char const* colour;
};

template <class State>
Look look_of(State const& state) {
    // Indexed by the number of the DisplayClass, so the order must follow that enumeration:
    // kRemarkable is 2 and gets the blue entry, kFaulted is 4 and gets the red one. A new class
    // needs an entry here, or the index runs past the end.
    constexpr Look kByClass[] = {
        {"l_none.gif", "gray"},     {"l_white.gif", "black"}, {"l_blue.gif", "blue"},
        {"l_yellow.gif", "purple"}, {"l_red2.gif", "red"},
    };
    return kByClass[to_underlying(display_class_of(state))];
}

// Phasors and RMS values

constexpr std::array kPhasesAndNeutral{ComponentPhase::kL1, ComponentPhase::kL2, ComponentPhase::kL3,
                                       ComponentPhase::kNeutral};

/// The lines of one kind of quantity in a cell.
struct Quantities {
    ComponentKind kind;
    std::span<ComponentPhase const> phases;
    // Applied to the value and its uncertainty alike, and must agree with the unit written in the
    // formats: 63500 V times 0.001 prints as 63.5kV.
    double unit_factor;
    char const* phasor_format;  ///< name, modulus, angle, uncertainty
    char const* rms_format;     ///< name, value

    // The casts keep the number and change only the type, so the component enumerations and the
    // measured ones must number the same things alike.
    [[nodiscard]] std::string name(ComponentPhase phase) const {
        return make_measurement_name(static_cast<MeasuredQuantity>(kind), static_cast<MeasuredPhase>(phase));
    }
};

// Octal 260 is the degree sign in ISO 8859-1, the character set the pages declare.
constexpr Quantities kOfBusbar[] = {
    {ComponentKind::kVoltage, kPhases, kPerKilo, "<u>%s</u>=%3.1fkV %6.1f\260 ~%3.1f", "%s=%4.2fkV"},
};
// The order here is the order of the lines in a cell: the three phase currents and the neutral,
// then the voltages.
constexpr Quantities kOfFeeder[] = {
    {ComponentKind::kCurrent, kPhasesAndNeutral, 1, "<u>%s</u>=%7.3fA %6.1f\260  ~%5.3f", "%s=%3.1fA"},
    {ComponentKind::kVoltage, kPhases, kPerKilo, "<u>%s</u>=%4.2fkV %6.1f\260 ~%4.2f", "%s=%4.2fkV"},
};

// Only the type of the state matters: the overload lets one generic cell writer serve busbars and
// feeders.
std::span<Quantities const> quantities_of(BusbarState const& /*state*/) { return kOfBusbar; }
std::span<Quantities const> quantities_of(FeederState const& /*state*/) { return kOfFeeder; }

// An estimate is marked twice, by its class for the style sheet and by a question mark that shows
// without one.
void write_value_line(TextWriter& out, char const* colour, bool is_estimate, Markup const& value) {
    html_fprintf(out, "<FONT class=\"%s\" color=%s>%s%s</FONT><BR>\n", is_estimate ? "estimate" : "measurement", colour,
                 is_estimate ? "?" : "", value);
}

void write_phasor(TextWriter& out, ComponentList const& list, Quantities const& what, ComponentPhase phase,
                  char const* colour) {
    // A component that is not in the list gives no line at all, so cells can differ in height.
    auto const* component = component_find(list, what.kind, phase);
    if (component == nullptr) return;
    // Either origin is enough to mark the value as an estimate.
    write_value_line(out, colour, has_any(component->origin, ComponentOrigin::kByModel | ComponentOrigin::kGuess),
                     html_format(what.phasor_format, what.name(phase), rms_of(component->phasor()) * what.unit_factor,
                                 degrees_of(component->phasor()), component->uncertainty * what.unit_factor));
}

// Keeps the same signature as write_phasor, because write_value_table takes either of them as a
// pointer of this type. RMS values are not marked as estimates.
void write_rms(TextWriter& out, ComponentList const& list, Quantities const& what, ComponentPhase phase,
               char const* colour) {
    if (auto const value = component_get_rms(list, what.kind, phase)) {
        write_value_line(out, colour, false, html_format(what.rms_format, what.name(phase), *value * what.unit_factor));
    }
}

void write_value_table(TextWriter& out, ReportContext const& context, char const* caption,
                       decltype(write_rms) write_line) {
    write_state_table(out, context, {Rows::kBusbarsAndFeeders, caption},
                      [&](auto const& /*element*/, auto const& state) {
                          // The cell is written even when no line goes into it, which keeps the
                          // later states under their heads.
                          out.write("<TD>");
                          for (auto const& what : quantities_of(state)) {
                              for (auto const phase : what.phases) {
                                  write_line(out, state.components, what, phase, look_of(state).colour);
                              }
                          }
                          out.write("</TD>\n");
                      });
}

// Binary channels

void write_binary_channels(TextWriter& out, ChannelList const& channels, bool marks_activity) {
    auto const count = static_cast<int>(channels.size());
    html_fprintf(out, "<TD>%s",
                 count > 1 ? transl_sprintf("{|%d binary measurements|}", count)
                           : transl_expand(count == 1 ? "{|1 binary measurement|}" : "{|No binary measurements|}"));
    for (auto const* channel : channels) {
        auto const code = static_cast<std::int32_t>(channel->information_code);
        // A channel with two entries in `changes` is bold, one with a single entry or none is not.
        // Switchgear passes false for `marks_activity`, so its channels stay plain.
        bool const is_bold = marks_activity && channel->changes.size() > 1;
        // A code without a text in the pool still prints its number, with nothing behind the
        // colon.
        html_fprintf(out, "<BR>  %s (%d: %s)\n", html_format(is_bold ? "<B>%s</B>" : "%s", channel->label), code,
                     textpool_get_code_text("ENUM_BINARY_CODES", code, transl_language()).value_or(""));
    }
    out.write("</TD>\n");
}

// Zero sequence

void write_u0(TextWriter& out, EvaElement const& element, std::optional<CVec3> const& sequence_voltages) {
    constexpr double kLeastPercentShown = 0.75;
    if (!sequence_voltages) return;
    Complex const u0 = (*sequence_voltages)[0];
    out.printf("<u>U0</u>=%4.2fkV", u0.abs() * kPerKilo);
    double const percent = percent_of(u0.abs(), element.phase_voltage());
    // With a phase voltage of 63500 V, a U0 of 500 V is 0.79 % and adds "(0.8%)", while 400 V is
    // 0.63 % and adds nothing. A phase voltage of 0 gives 0 % and so no bracket either.
    if (percent >= kLeastPercentShown) out.printf(" (%3.1f%%)", percent);
    out.printf(" %3.1f\260", degrees_of(u0));
}

/// The residual current, and how it compares with what a sound feeder would carry.
void write_3i0(TextWriter& out, Complex measured, std::optional<UncertainPhasor> const& expected) {
    constexpr double kLeastExpectedShown = 5;
    constexpr double kLeastMeasuredCompared = 1.5;
    constexpr double kHalfTurn = 180;
    out.printf("<u>3I0</u>=%4.2fA %3.1f\260", measured.abs(), degrees_of(measured));
    if (!expected) return;
    double const modulus = expected->value.abs();
    double const angle = degrees_of(expected->value);
    // An expected current is worth comparing only above 5 A and above its own uncertainty. This
    // also keeps the division below from meeting a modulus of 0.
    if (modulus <= kLeastExpectedShown || modulus <= expected->uncertainty) return;
    html_fprintf(out, "<BR><SMALL><u>3I0th</u>=%4.2fA %3.1f\260</SMALL>", modulus, angle);
    // The expected current is already written by now; a small measured one loses only the
    // comparison.
    if (measured.abs() < kLeastMeasuredCompared) return;
    // 12 A at 170 degrees against an expected 10 A at -170 gives the factor 1.20 and a difference
    // of 340 degrees, which is wrapped to -20.
    html_fprintf(out, "<BR><SMALL><u>3I0</u>==<u>3I0th</u> * (%4.2f %3.1f\260)</SMALL>", measured.abs() / modulus,
                 wrap_half_open(degrees_of(measured) - angle, kHalfTurn));
}

void write_shunt(TextWriter& out, ChannelMask phases, bool on_new_line) {
    if (on_new_line) out.write("<BR>");
    html_fprintf(out, "<SMALL>%s:%s</SMALL>", transl_text("Shunt"), phase_bits_text(phases));
}

void write_zero_sequence(TextWriter& out, EvaBusbar const& busbar, BusbarStateResult const& result) {
    write_u0(out, busbar, result.sequence_voltages);
    if (!result.has_shunt_shot()) return;
    // The line break is asked for only when a U0 already stands in the cell.
    write_shunt(out, result.shunt_shot_phases, result.sequence_voltages.has_value());
    out.write("\n");
}

// Chosen over the busbar version by the types of element and result, which lets html_zero_sequence
// use one lambda for both.
void write_zero_sequence(TextWriter& out, EvaFeeder const& feeder, FeederStateResult const& result) {
    if (result.residual_current) write_3i0(out, result.residual_current->value, result.expected_residual_current);
    write_u0(out, feeder, result.sequence_voltages);
    if (result.has_shunt_shot()) write_shunt(out, result.shunt_phases, result.residual_current.has_value());
}

// Power and impedances

void write_power(TextWriter& out, Complex power) {
    // Below 0.1 MVA the direction is 0 and the cell stays empty. 10 MW with 5 MVAr lies at 26.6
    // degrees and gets the right arrow; -10 MW without reactive power lies at 180 degrees and gets
    // the left one.
    int const direction = phasor_direction(static_cast<float>(power.re), static_cast<float>(power.im));
    if (direction == 0) return;
    out.printf(R"(%.3f MW<BR>%.3f MVAr<BR><IMG BORDER=0 SRC="../HtmlCommon/%s" ALT="%s">)", power.re, power.im,
               direction > 0 ? "Arrow_r.gif" : "Arrow_l.gif", direction > 0 ? "->" : "<-");
}

void write_loop_impedances(TextWriter& out, FeederStateResult const& result) {
    char const* separator = "";
    for (FaultLoop const loop : kFaultLoops) {
        auto const& z = result.loop_impedances[loop_index(loop)];
        if (!z) continue;
        // Writes the old separator, empty the first time, and sets the break for the next loop.
        // Loops without an impedance thus leave no blank line.
        out.write(std::exchange(separator, "<BR>"));
        html_fprintf(out, "<small>Z<sub>%s</sub>", loop_name(loop));
        // For R=3 and X=4 a faulted loop shows 5.000 Ohm at 53.1 degrees with R and X in bold,
        // another loop just 5.00 Ohm at 53.1 degrees.
        if (is_faulted_loop(result, loop)) {
            out.printf("=<b>%.3f Ohm %.1f\260(R=%.3f,X=%.3f)</b></small>", z->abs(), degrees_of(*z), z->re, z->im);
        } else {
            out.printf("=%.2f Ohm %.1f\260</small>", z->abs(), degrees_of(*z));
        }
    }
}

}  // namespace

void html_conditions(TextWriter& out, ReportContext const& context) {
    // Without valid results the page keeps its heading and has no table.
    if (!context.results.valid) return;
    Layout const layout{Rows::kBusbarsAndFeeders, "{|Fault detection at busbar and feeder level|}"};
    write_state_table(out, context, layout, [&](auto const& /*element*/, auto const& state) {
        html_fprintf(out, "<TD align=center valign=middle>%s</TD>\n",
                     html_image(look_of(state).image, transl_expand(state.result.details)));
    });
}

void html_phasors(TextWriter& out, ReportContext const& context) {
    write_value_table(out, context, "{|Phasors associated to busbars and feeders|}", write_phasor);
}

void html_rms_values(TextWriter& out, ReportContext const& context) {
    write_value_table(out, context, nullptr, write_rms);
}

void html_binaries(TextWriter& out, ReportContext const& context) {
    Layout const layout{Rows::kAll};
    if (!begin_table(out, context.elements, layout)) return;
    // Ends the heading row that begin_table left open, with one head for the single column of
    // channels.
    out.write("<TD>...</TD>\n</TR>\n");
    write_rows(out, context.elements, layout, [&]<class Element>(Element const& element) {
        write_binary_channels(out, element.binary_channels, !std::is_same_v<Element, EvaSwitchgear>);
    });
}

void html_power_flow(TextWriter& out, ReportContext const& context) {
    // The parameter types limit this writer to feeders, in line with the layout.
    write_state_table(out, context, {Rows::kFeeders}, [&](EvaFeeder const& /*feeder*/, FeederState const& state) {
        out.write("<TD>");
        if (state.result.power) write_power(out, state.result.power->value);
        out.write("</TD>");
    });
}

void html_zero_sequence(TextWriter& out, ReportContext const& context) {
    Layout const layout{Rows::kBusbarsAndFeeders, "{|Residual voltages (U0) and currents (3I0)|}"};
    write_state_table(out, context, layout, [&](auto const& element, auto const& state) {
        out.write("<TD>");
        write_zero_sequence(out, element, state.result);
        out.write("</TD>\n");
    });
}

void html_loop_impedances(TextWriter& out, ReportContext const& context) {
    // The second column holds feeders only, so their names stand without the kind above them.
    Layout const layout{.rows = Rows::kFeeders, .names_kind = false};
    write_state_table(out, context, layout, [&](EvaFeeder const& /*feeder*/, FeederState const& state) {
        out.write("<TD>");
        write_loop_impedances(out, state.result);
        out.write("</TD>\n");
    });
}

}  // namespace qxeva
