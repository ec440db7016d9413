#include "eva_algorithms/path_sections.hpp"

#include "psd/lookup.hpp"

namespace qxeva {

std::vector<PathSection> path_sections(Psd const& psd, EvaFeeder const& feeder) {
    std::vector<PathSection> sections;
    for (std::size_t index = 0; index < feeder.path_branches.size(); ++index) {
        PsdBranch const& branch = psd.branches[feeder.path_branches[index]];
        if (branch.branch_kind != PsdBranchKind::kLineSection) continue;
        if (auto const* section = PsdFindLineSectionById(psd, branch.id)) sections.push_back({section, index + 1});
    }
    return sections;
}

}  // namespace qxeva
