/*
 * Runs the whole verification of a loaded description and returns the tally of its errors and
 * warnings. Unused objects come first: the addresses that records point to are gathered in a set,
 * and the tables' own records are looked up in it. Two repairs follow, which give undefined nodes
 * a kind and transmission feeders' nodes a line, and then the section, coupling, device and
 * coherence checks. Use is judged on the description as loaded, before `PsdCheckDevices` takes
 * devices out of it.
 */
#include "psd/check.hpp"

#include <unordered_map>
#include <unordered_set>

#include "psd/findings.hpp"

namespace qxeva {
namespace {

using Used = std::unordered_set<PsdObjectHead const*>;

/// The regions, spots, stations, bays and networks that some record lies in.
Used collect_used_places(Psd const& psd) {
    // Null references go into the set too and change nothing, because `report_unused` looks up
    // addresses of real records. A bay does not make its station used: a station with bays but no
    // device, node or branch is reported.
    Used used;
    for (auto const& spot : psd.spots) used.insert(spot.region);
    for (auto const& line : psd.lines) used.insert(line.region);
    for (auto const& station : psd.stations) used.insert({station.region, station.spot});
    for (auto const& device : psd.devices) used.insert({device.station, device.bay});
    for (auto const& node : psd.nodes) used.insert({node.station, node.bay, node.network});
    for (auto const& branch : psd.branches) used.insert({branch.station, branch.bay, branch.network});
    return used;
}

std::string place_of(PsdObjectHead const&) { return {}; }
std::string place_of(PsdSpot const& spot) { return str_printf(" region_name='%s'", name_of(spot.region)); }
std::string place_of(PsdBay const& bay) { return str_printf(" in station '%s'", name_of(bay.station)); }

template <typename Record>
void report_unused(PsdTable<Record> const& table, Used const& used, Status code, char const* kind) {
    for (auto const& record : table) {
        if (!used.contains(&record)) post_finding(code, kind, record, place_of(record));
    }
}

void report_empty_lines(Psd const& psd) {
    Used with_sections;
    Used with_nodes;
    for (auto const& section : psd.line_sections) with_sections.insert(section.branch->line);
    for (auto const& node : psd.nodes) with_nodes.insert(node.line);
    for (auto const& line : psd.lines) {
        if (with_sections.contains(&line)) continue;
        post_finding(kPsdLineWithoutSections, "Line", line);
        // Asked just of lines without sections, so a line with neither sections nor nodes gets two
        // findings.
        if (!with_nodes.contains(&line)) post_finding(kPsdLineWithoutNodes, "Line", line);
    }
}

void report_unused_objects(Psd const& psd) {
    Used const used = collect_used_places(psd);
    report_unused(psd.regions, used, kPsdUnusedRegion, "Region");
    report_unused(psd.spots, used, kPsdUnusedSpot, "Spot");
    report_unused(psd.stations, used, kPsdUnusedStation, "Station");
    report_unused(psd.bays, used, kPsdUnusedBay, "Bay");
    report_empty_lines(psd);
    report_unused(psd.networks, used, kPsdUnusedNetwork, "Network");
}

void repair_node_kinds(Psd& psd) {
    for (auto& node : psd.nodes) {
        if (node.node_kind != PsdNodeKind::kUndefined) continue;
        node.node_kind = PsdNodeKind::kNode;
        post_finding(kPsdNodeKindUndefined, "Node", node);
    }
}

/// For each feeder's node, the line of the first branch there that has one.
std::unordered_map<PsdNode const*, PsdLine const*> lines_at_feeders(Psd const& psd) {
    std::unordered_map<PsdNode const*, PsdLine const*> lines;
    // The null entry marks a node as wanted. A branch without a line leaves it null, so a later
    // one can still fill it: with branches of no line, line A and line B at the node, the feeder
    // gets A.
    for (auto const& feeder : psd.feeders) lines.emplace(feeder.node, nullptr);
    for (auto const& branch : psd.branches) {
        for (auto const* end : {branch.node1, branch.node2}) {
            auto const entry = lines.find(end);
            if (entry != lines.end() && !entry->second) entry->second = branch.line;
        }
    }
    return lines;
}

void associate_feeders_with_lines(Psd& psd) {
    auto const lines = lines_at_feeders(psd);
    for (auto const& feeder : psd.feeders) {
        PsdNode& node = psd.nodes.edit(*feeder.node);
        // A line that the node already has is kept. Of two feeders at one node, the second finds
        // the line set by the first.
        if (node.feeder_type() != PsdFeederType::kTransmission || node.line) continue;
        if (!node.station) {
            post_finding(kPsdFeederWithoutStation, "Node", node);
            continue;
        }
        // `at` relies on the entry that `lines_at_feeders` made for the node of every feeder; null
        // means that no branch with a line ends here.
        node.line = lines.at(&node);
        if (!node.line) {
            // Such as when a section names a node that differs from the feeder's in a letter: the line is not there.
            post_finding(kPsdFeederWithoutLine, "Feeder", node,
                         ": no line section ends at its node" + where_described(feeder));
            continue;
        }
        QX_TRACE(2, "Feeder '%s' in station '%s' has been automatically associated to line '%s'\n", node.name.c_str(),
                 name_of(node.station), name_of(node.line));
    }
}

}  // namespace

PsdCheckResult CheckPsd(Psd& psd) {
    MessageTally const tally;
    msg_number(kPsdChecking, MsgLevel::kStatement, "");
    MessageContext const context{"CheckPsd"};
    QX_TRACE(1, "Semantical verification of the power system description.\n");

    report_unused_objects(psd);
    repair_node_kinds(psd);
    associate_feeders_with_lines(psd);
    PsdCheckSectionLengths(psd);
    PsdCheckSectionCouplings(psd);
    PsdCheckDevices(psd);
    // Runs after `PsdCheckDevices`, so channels of removed devices are not counted. The number is
    // kept in the description, apart from the returned tally.
    psd.defects_found = PsdCheckCoherence(psd);

    PsdCheckResult const result{tally.errors(), tally.warnings()};
    QX_TRACE(2, "PSD check result: %d errors, %d warnings\n", result.errors, result.warnings);
    return result;
}

}  // namespace qxeva
