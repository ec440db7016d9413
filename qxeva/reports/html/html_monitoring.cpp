/*
 * Writes the monitoring page: one table that merges the switching events with the boundaries of
 * the system states, then a key to the icons. Before each event, Boundaries catches up with the
 * event's time, and a last call writes whatever boundaries remain. It remembers its position
 * between calls and does not go back, so the events must come in ascending time. The icons in the
 * cells and the key both come from kIcons.
 */
#include <limits>

#include "frame/translation.hpp"
#include "psd/object_reference.hpp"
#include "reports/html/html_pages.hpp"

namespace qxeva {
namespace {

struct Icon {
    float least_importance;
    char const* image;
    char const* meaning;
};

constexpr Icon kIcons[] = {
    {0.66F, "l_red2.gif", "{|Important fact or failure|}"},
    {0.33F, "l_yellow.gif", "{|Interesting fact or failure|}"},
};

/// The beginning of each system state, and the end of the last.
class Boundaries {
public:
    explicit Boundaries(std::vector<SystemState> const& states) : states_{states} {}

    /// Writes those that have not been written yet and are not after `time`.
    void write_up_to(TextWriter& out, float time) {
        // Positions 0 to size - 1 are beginnings and position size is the end of the last state.
        // With states from 0 to 0.1 s and 0.1 to 0.22 s, an event at 0.15 s brings out both
        // beginnings, and the end follows later. An empty list must not enter the loop, as back()
        // needs an element.
        for (; !states_.empty() && next_ <= states_.size(); ++next_) {
            bool const is_end = next_ == states_.size();
            // Narrowed to float to compare like with like. As a double, 0.7 is greater than 0.7F,
            // and the boundary would land behind an event of the same instant.
            auto const at = static_cast<float>(is_end ? states_.back().t2 : states_[next_].t1);
            if (at > time) return;
            html_fprintf(out, "<TR><TD>%6.4f</TD><TD COLSPAN=3>%s</TD></TR>\n", at,
                         is_end ? end_text() : beginning_text());
        }
    }

private:
    [[nodiscard]] std::string beginning_text() const {
        return transl_sprintf("{|Beginning of electrical state %d (duration: %6.4f s)|}", static_cast<int>(next_ + 1),
                              states_[next_].duration());
    }
    [[nodiscard]] std::string end_text() const {
        return transl_sprintf("{|End of electrical state %d|}", static_cast<int>(states_.size()));
    }

    // A reference, so the vector must outlive this object.
    std::vector<SystemState> const& states_;
    std::size_t next_ = 0;
};

Markup icon_for(float importance) {
    for (auto const& icon : kIcons) {
        if (importance >= icon.least_importance) return html_image(icon.image, transl_expand(icon.meaning));
    }
    return {};
}

void write_cell(TextWriter& out, std::string const& text, float importance, char const* line_end) {
    // Without a text the importance is ignored and no icon appears.
    if (text.empty()) {
        out.write("<TD></TD>\n");
    } else {
        html_fprintf(out, "<TD>%s%s</TD>%s", icon_for(importance), transl_expand(text), line_end);
    }
}

void write_event(TextWriter& out, MonitorEvent const& event, Psd const& psd, bool use_names) {
    html_fprintf(out, "<TR>\n<TD>%6.4f</TD><TD>%s</TD>", event.time,
                 transl_expand(PsdObjectTypeDisplayName(psd, event.element_type, event.element_id, true, use_names)));
    write_cell(out, event.operation_text, event.operation_importance, "\n");
    write_cell(out, event.failure_text, event.failure_importance, "");
    out.write("</TR>\n");
}

void write_colour_key(TextWriter& out) {
    html_fprintf(out, "%s:<BR>\n", transl_text("Color code"));
    for (auto const& icon : kIcons) {
        html_fprintf(out, "<IMG BORDER=0 SRC=\"../HtmlCommon/%s\"> %s<BR>\n", icon.image, transl_expand(icon.meaning));
    }
}

}  // namespace

void html_monitoring(TextWriter& out, ReportContext const& context) {
    constexpr LookedUpKey kUseNames{"Reports", "UsePsdObjectNamesInsteadOfLabels"};
    bool const use_names = context.analysis.configuration.GetIniInt(kUseNames, 0) != 0;
    html_begin_table(out);
    html_fprintf(out, "<tr><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>\n", transl_text("Time"),
                 transl_text("Network element"), transl_text("Equipment operation"), transl_text("Equipment failure"));
    Boundaries boundaries{context.analysis.preprocessed.system_states};
    for (auto const& event : context.monitor_events) {
        boundaries.write_up_to(out, event.time);
        write_event(out, event, context.analysis.psd, use_names);
    }
    // No finite boundary lies after infinity, so this writes all that is left, or the whole list
    // when there were no events.
    boundaries.write_up_to(out, std::numeric_limits<float>::infinity());
    out.write("</TABLE>\n");
    write_colour_key(out);
}

}  // namespace qxeva
