// Lines and their sections.
#include <limits>

#include "kd_dat/events_topology/topology_tables.hpp"
#include "kd_dat/frame/new_ids.hpp"
#include "kd_dat/frame/sorted_records.hpp"

using namespace kd_dat;

namespace {

/// The bit of every section's input_mode that carries the mark of its line.
constexpr int kLineMark = 0x8000;

// Feeders and substations are joined twice, once for each end, and the aliases tell the ends
// apart. LEFT JOIN keeps a line whose feeder is not set or no longer exists; its names are then
// NULL.
auto const kLines =
    KD_TABLE(LineRecord, "line", KD_KEY(line_id), KD_COLUMN(line_name), KD_OPTIONAL(network_id), KD_COLUMN(line_length),
             KD_OPTIONAL(left_feeder_id), KD_OPTIONAL(right_feeder_id),
             KD_COLUMN(left_feeder_name).named("element_name").of("left_feeder"),
             KD_COLUMN(right_feeder_name).named("element_name").of("right_feeder"),
             KD_COLUMN(left_substation_name).named("substation_name").of("left_substation"),
             KD_COLUMN(right_substation_name).named("substation_name").of("right_substation"))
        .joining(
            "LEFT JOIN substation_element AS left_feeder ON left_feeder.element_id = line.left_feeder_id "
            "LEFT JOIN substation_element AS right_feeder ON right_feeder.element_id = line.right_feeder_id "
            "LEFT JOIN substation AS left_substation ON left_substation.substation_id = left_feeder.substation_id "
            "LEFT JOIN substation AS right_substation ON right_substation.substation_id = right_feeder.substation_id");

auto const kSections =
    KD_TABLE(SectionRecord, "section", KD_KEY(line_id), KD_KEY(ordinal), KD_COLUMN(section_name),
             KD_COLUMN(section_type), KD_COLUMN(modal_transformation), KD_COLUMN(length), KD_COLUMN(r0), KD_COLUMN(r1),
             KD_COLUMN(r2), KD_COLUMN(l0), KD_COLUMN(l1), KD_COLUMN(l2), KD_COLUMN(g0), KD_COLUMN(g1), KD_COLUMN(g2),
             KD_COLUMN(c0), KD_COLUMN(c1), KD_COLUMN(c2), KD_COLUMN(input_mode));

// Ends a call with KD_WRONG_PARAMETER after tracing the reason. It doesn't return, so the code
// after a call can rely on the condition that was tested.
[[noreturn]] void refuse(char const* reason) {
    trace_line("%s", reason);
    fail(KD_WRONG_PARAMETER);
}

std::int16_t compareSections(SectionRecord const* a, SectionRecord const* b) {
    return order_by({a->ordinal}, {b->ordinal});
}

float total_length(std::span<SectionRecord const> sections) {
    float length = 0;
    for (SectionRecord const& section : sections) length += section.length;
    return length;
}

// Inserts and doesn't update, so the line's old sections must be gone, as storeSectionDir sees to.
void storeSection(SectionRecord const& section) {
    trace_line("Funktion storeSection. line_id = %d, ordinal = %d", section.line_id, section.ordinal);
    kSections.insert(section);
}

}  // namespace

// The length and the mark of a line are derived from its sections, not taken from its row. A line
// without sections therefore fails, with the columns of its row already in the record and a length
// of 0.
KdStatus loadLine(LineRecord* line, Dir* sections) {
    return guarded({line}, [&] {
        trace_line("Funktion loadLine. LineId : %d", line->line_id);
        reload(kLines, *line);
        line->line_length = 0;
        LocalDir loaded;
        check(loadSectionDir(line->line_id, &loaded));
        auto const parts = elements<SectionRecord>(loaded);
        line->line_length = total_length(parts);
        // The first section speaks for all, because storeLine puts the same mark into each.
        // front() is valid here since loadSectionDir refuses a line without sections.
        line->line_mark = (parts.front().input_mode & kLineMark) != 0 ? 1 : 0;
        // Hands the sections over to the caller and leaves the local directory empty, so that they
        // have one owner. The caller's directory is overwritten without being released, so it must
        // not hold anything.
        if (sections != nullptr) *sections = std::exchange<Dir>(loaded, {});
    });
}

KdStatus storeLine(LineRecord* line, Dir* sections) {
    return guarded({line}, [&] {
        trace_line("Funktion storeLine. lLineId : %d", line->line_id);
        if (getSize(sections) < 1) refuse("Error in storeLine: Empty section directory");
        auto const parts = elements<SectionRecord>(*sections);
        line->line_length = total_length(parts);
        // Written as a negated comparison so that a length of NaN is refused too; `length <
        // epsilon` would be false for it.
        if (!(line->line_length >= std::numeric_limits<float>::epsilon()))
            refuse("Error in storeLine: line length <= 0");
        // Clears the top bit and sets it again from line_mark, keeping the lower 15 bits. An
        // input_mode of 3 becomes 0x8003 with the mark, which is -32765 as int16_t, and stays 3
        // without it. The caller's sections are changed, too.
        for (SectionRecord& section : parts) {
            section.input_mode =
                static_cast<int16_t>((section.input_mode & (kLineMark - 1)) | (line->line_mark != 0 ? kLineMark : 0));
        }
        if (line->line_id == 0) line->line_id = new_id(KD_ID_LINE);
        checkRange(line->line_id, 1, kMaxLongId, "line_id");
        kLines.store(*line, "Neuen Eintrag in Tabelle line einf\374gen.");
        // The sections come last because they need the line's id, which may have been created just
        // above.
        return storeSectionDir(line->line_id, sections);
    });
}

KdStatus deleteLine(int32_t line_id) {
    return guarded({}, [&] {
        trace_line("Funktion deleteLine. LineId : %d", line_id);
        if (line_id < 1) {
            trace_line("Error in deleteLine. Illegal line_id %d", line_id);
            fail(KD_WRONG_PARAMETER);
        }
        kLines.remove({{"line_id", line_id}});
    });
}

KdStatus loadLineDir(Dir* dir) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadLineDir.");
        int32_t const network_id = dir->filter.filter_network_id;
        // A filter_network_id below 1 lists the lines of all networks.
        deliver_reversed(
            *dir, kLines.select(Where{}.equal_if(network_id >= 1, {"line.network_id", network_id}), "line_name"));
    });
}

KdStatus deleteLineDirContents(Dir* dir) { return free_plain_dir(dir); }

// Finds the line that has the feeder at one end and returns the feeder at the other. Both outputs
// are optional, and they are cleared first, so they are empty when no line is found.
KdStatus findRemoteFeeder(int32_t feeder_id, SubstationElementRecord* remote, LineRecord* line) {
    return guarded({}, [&] {
        trace_line("Funktion findRemoteFeeder. FeederId : %d", feeder_id);
        if (remote != nullptr) *remote = {};
        if (line != nullptr) *line = {};
        auto const lines =
            kLines.select(Where{}.also(":feeder IN (left_feeder_id, right_feeder_id)", {{"feeder", feeder_id}}));
        if (lines.empty()) fail(KD_NOT_FOUND);
        LineRecord const& found = lines.front();
        // With ends 7 and 9, feeder 7 gives 9 and feeder 9 gives 7. If several lines match, the
        // first one is used and the trace carries a warning.
        int32_t const remote_id =
            found.left_feeder_id != feeder_id ? int32_t{found.left_feeder_id} : int32_t{found.right_feeder_id};
        trace_line("Remote feeder found, feeder_id=%d, remote_feeder_id=%d, line_id=%d", feeder_id, remote_id,
                   found.line_id);
        if (lines.size() > 1) trace_line("WARNING: A feeder is assigned to several lines!!!, FeederID: %d", feeder_id);

        // A line without sections, or a feeder that is gone, leaves its record as far as it could be filled.
        if (line != nullptr && found.line_id >= 1) {
            line->line_id = found.line_id;
            loadLine(line, nullptr);
        }
        // When the other end is not set, there is nothing to load and the cleared record stands
        // for "no remote feeder".
        if (remote != nullptr && remote_id >= 1) {
            remote->element_id = remote_id;
            loadSubstationElement(remote);
        }
    });
}

KdStatus loadSectionDir(int32_t line_id, Dir* sections) {
    return guarded({sections}, [&] {
        trace_line("Funktion loadSectionDir. line_id = %d", line_id);
        auto const parts = kSections.select({{"line_id", line_id}});
        // The directory must be empty on entry. One that already holds records is refused with the
        // same message as a line without sections.
        if (parts.empty() || sections->count > 0) refuse("Error in loadSectionDir: Line without Sections");
        deliver(*sections, parts);
    });
}

KdStatus storeSectionDir(int32_t line_id, Dir* sections) {
    return guarded({}, [&] {
        trace_line("Funktion storeSectionDir. line_id = %d", line_id);
        if (getSize(sections) < 1 || bytes_of(sections->data).empty())
            refuse("Error in storeSectionDir: Empty directory");
        auto const parts = elements<SectionRecord>(*sections);
        // Sorts the caller's directory in place. Ordinals need not be contiguous: 5, 2 and 9 are
        // put in the order 2, 5, 9 and stored as 0, 1, 2.
        heapSort(parts, compareSections);
        // The old rows must go before the new ones are inserted, or equal pairs of line_id and
        // ordinal would collide.
        kSections.remove({{"line_id", line_id}});
        int16_t ordinal = 0;
        // A copy for each row, so the caller's records keep their own line_id and ordinal.
        for (SectionRecord section : parts) {
            section.line_id = line_id;
            section.ordinal = ordinal++;
            storeSection(section);
        }
    });
}

KdStatus deleteSectionDirContents(Dir* dir) { return free_plain_dir(dir); }

KdStatus loadSection(SectionRecord* section) {
    return guarded({section}, [&] {
        trace_line("Funktion loadSection. line_id = %d, ordinal = %d", section->line_id, section->ordinal);
        reload(kSections, *section);
    });
}

// Changes one existing section and brings line_length in its line up to date, so that it stays the
// sum of the sections as storeLine computes it. The input_mode is written as given, so its line
// mark must agree with that of the other sections.
KdStatus updateSection(SectionRecord const* section) {
    return guarded({section}, [&] {
        trace_line("Funktion updateSection. line_id = %d, ordinal = %d", section->line_id, section->ordinal);
        constexpr std::string_view kSumUp =
            "UPDATE line SET line_length = (SELECT SUM(length) FROM section WHERE line_id = :line_id) WHERE line_id = "
            ":line_id";
        // The order matters: the sum must see the new length. If the section doesn't exist, the
        // line is not touched.
        if (!kSections.update(*section) || !execute(kSumUp, {{"line_id", section->line_id}})) {
            refuse("Error Function updateSection: Section doesn't exist!");
        }
    });
}
