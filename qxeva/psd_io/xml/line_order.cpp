/*
 * Sorts the parts of a line into one chain by walking from a feeder along sections that share a
 * node. Each element found is taken out of the lists, which keeps the walk from using it twice.
 * The result is written as a blob with the paths in a comment, and elements that the walk misses
 * are reported.
 */
#include "psd_io/xml/line_order.hpp"

#include <algorithm>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "psd_io/xml/config_tool_ids.hpp"
#include "psd_io/xml/config_tool_properties.hpp"
#include "psd_io/xml/status_codes.hpp"

namespace qxeva {
namespace {

// Below the 255 texts that PsdXmlTextListBlob accepts, so past this check only a path of more than
// 255 bytes can make the blob fail.
constexpr std::size_t kMostElements = 254;

struct Chain {
    std::vector<std::string> paths;
    bool reaches_feeder = false;
};

/// Takes from `parts` whatever it puts into the chain.
Chain follow_line(PsdNode const* node, LineParts& parts) {
    // The start must leave the list first, or a loop back to it would count as reaching the far
    // feeder.
    std::erase(parts.feeders, node);
    Chain chain{{PsdXmlNodePath(node)}};
    while (node != nullptr && !chain.reaches_feeder) {
        auto const next = std::ranges::find_if(parts.sections, [node](PsdLineSection const* section) {
            return section->branch->node1 == node || section->branch->node2 == node;
        });
        if (next == parts.sections.end()) break;
        PsdBranch const& branch = *(*next)->branch;
        // Removing the section guarantees that the walk ends. It invalidates next, but branch
        // refers to the record itself and stays usable.
        parts.sections.erase(next);
        chain.paths.push_back(PsdXmlBranchPath(&branch));

        node = branch.node1 == node ? branch.node2 : branch.node1;
        chain.reaches_feeder = std::erase(parts.feeders, node) > 0;
        // A node found in neither list adds no path, yet the walk goes on from it.
        if (chain.reaches_feeder || std::erase(parts.nodes, node) > 0) chain.paths.push_back(PsdXmlNodePath(node));
    }
    return chain;
}

void post_too_large(PsdLine const& line, std::size_t count) {
    msg_number_printf(kXmlLineOrderTooLarge, MsgLevel::kUnspecified, "Line %s has %zu elements", line.label.c_str(),
                      count);
}

}  // namespace

void write_line_order(PsdXmlFile& file, PsdLine const& line, LineParts parts) {
    std::size_t const count = parts.feeders.size() + parts.nodes.size() + parts.sections.size();
    if (count > kMostElements) return post_too_large(line, kMostElements);

    Chain chain;
    // The chain is captured by reference, so each message gives its length at the time of the
    // call.
    auto const post_unsorted = [&](Status code) {
        msg_number_printf(code, MsgLevel::kUnspecified, "Line %s has %zu elements, whereof %zu can be sorted",
                          line.label.c_str(), count, chain.paths.size());
    };
    if (!parts.feeders.empty()) {
        auto const* start = std::ranges::min(parts.feeders, [](PsdNode const* a, PsdNode const* b) {
            return str_case_compare(name_of(a->station), name_of(b->station)) < 0;
        });
        chain = follow_line(start, parts);
        if (!chain.reaches_feeder) post_unsorted(kXmlLineWithoutFarEnd);
    }
    // Without feeders the chain is empty and this reports 0 sorted elements. A partial chain is
    // reported but still written.
    if (chain.paths.size() != count) post_unsorted(kXmlLineOrderIncomplete);
    if (chain.paths.empty()) return;

    auto const blob = PsdXmlTextListBlob(chain.paths);
    if (!blob) return post_too_large(line, count);
    xml_write_value(file, "RelQEN", "[B64]" + *blob);
    // Escaped ids contain no "-", so the paths cannot break the comment.
    file.write("<!-- ");
    for (auto const& path : chain.paths) file.write('{' + path + "} ");
    file.write(" -->\n");
}

}  // namespace qxeva
