/*
 * Builds the dotted paths by which objects in the tool's document refer to one another. Paths
 * alternate fixed container names with escaped ids, and two helpers assemble the forms for objects
 * in a station's bay and on a line. The path functions choose a form by the object's kind and by
 * whether its station or line is set.
 */
#include "psd_io/xml/config_tool_ids.hpp"

#include "platform/strings.hpp"

namespace qxeva {
namespace {

// A missing station or bay is replaced by a fixed id, so the depth stays the same: feeder F1 in
// station S without a bay gives Locations.S.Locations.NoBay.Feeders.F1.
std::string in_location(PsdStation const* station, PsdBay const* bay, char const* container,
                        PsdObjectHead const& object) {
    return "Locations." + (station != nullptr ? PsdXmlEscapeId(station->name) : "NoStation") + ".Locations." +
           (bay != nullptr ? PsdXmlEscapeId(bay->name) : "NoBay") + '.' + container + '.' + PsdXmlEscapeId(object.name);
}

std::string in_line(PsdLine const* line, char const* container, PsdObjectHead const& object) {
    return "Lines." + PsdXmlEscapeId(name_of(line)) + '.' + container + '.' + PsdXmlEscapeId(object.name);
}

}  // namespace

std::string PsdXmlEscapeId(std::string_view name) {
    std::string id;
    for (char const c : name) {
        char const upper = platform::to_upper(c);
        // Upper case serves this test alone; the id keeps the letter's own case. A dot in a name
        // becomes {46}, so a dot in a path is always a separator.
        if ((upper >= 'A' && upper <= 'Z') || platform::is_digit(c)) {
            id += c;
        } else if (c == '_' || c == '-' || c == ' ') {
            id += '_';
        } else {
            // Without the cast, byte 0xE4 would give {-28} instead of {228} where char is signed.
            id += '{' + std::to_string(static_cast<unsigned char>(c)) + '}';
        }
    }
    return id;
}

std::string PsdXmlNetworkRef(PsdNetwork const* network) {
    return network != nullptr ? "Networks." + PsdXmlEscapeId(network->name) : "";
}

std::string PsdXmlNodePath(PsdNode const* node) {
    if (node == nullptr) return "";
    PsdNodeKind const kind = node->node_kind;
    if (kind == PsdNodeKind::kBusbar) return in_location(node->station, node->bay, "Busbars", *node);
    if (kind == PsdNodeKind::kFeeder) return in_location(node->station, node->bay, "Feeders", *node);
    // The station takes precedence over the line; a node with neither ends at the NoStation and
    // NoBay path below.
    if (kind == PsdNodeKind::kNode && node->station != nullptr)
        return in_location(node->station, node->bay, "Nodes", *node);
    if (kind == PsdNodeKind::kNode && node->line != nullptr) return in_line(node->line, "Nodes", *node);
    return in_location(nullptr, nullptr, "Nodes", *node);
}

std::string PsdXmlBranchPath(PsdBranch const* branch) {
    if (branch == nullptr) return "";
    PsdBranchKind const kind = branch->branch_kind;
    if (kind == PsdBranchKind::kLineSection) return in_line(branch->line, "Sections", *branch);
    if (kind == PsdBranchKind::kSwitch && branch->station != nullptr) {
        return in_location(branch->station, branch->bay, "Switches", *branch);
    }
    if (kind == PsdBranchKind::kSwitch && branch->line != nullptr) return in_line(branch->line, "Switches", *branch);
    if (kind == PsdBranchKind::kLoad && branch->line != nullptr) return in_line(branch->line, "Loads", *branch);
    // Reached also by a switch with neither station nor line, and by a load without a line even if
    // it has a station.
    return "Branches." + PsdXmlEscapeId(branch->name);
}

std::string PsdXmlDevicePath(PsdDevice const& device) {
    return in_location(device.station, device.bay, "Devices", device);
}

}  // namespace qxeva
