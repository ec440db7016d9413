/*
 * Filters a list of branch positions down to the line sections whose data can be found.
 */
#include "eva_algorithms/path_sections.hpp"

#include "psd/lookup.hpp"

namespace qxeva {

std::vector<PathSection> path_sections(Psd const& psd, std::span<std::uint32_t const> branches) {
    std::vector<PathSection> sections;
    for (std::size_t index = 0; index < branches.size(); ++index) {
        PsdBranch const& branch = psd.branches[branches[index]];
        if (branch.branch_kind != PsdBranchKind::kLineSection) continue;
        // Each branch counts, whatever its kind: a section that comes second after a branch of
        // another kind gets number 2.
        if (auto const* section = PsdFindLineSectionById(psd, branch.id)) sections.push_back({section, index + 1});
    }
    return sections;
}

std::vector<PathSection> path_sections(Psd const& psd, EvaFeeder const& feeder) {
    return path_sections(psd, feeder.path_branches);
}

}  // namespace qxeva
