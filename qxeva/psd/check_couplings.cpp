/*
 * Checks that coupled line sections can be coupled at all and that their mutual values are
 * physically plausible, then looks at the couplings as pairs. `joins_overhead_sections` has to
 * pass before `check_values`, because it proves that both branches exist and have a section to
 * look up. The pair checks use table positions in a sorted map, where a coupling counts the same
 * whichever of its branches comes first. The description is not changed; findings are posted as
 * messages.
 */
#include <cmath>
#include <map>
#include <unordered_map>

#include "psd/check.hpp"
#include "psd/findings.hpp"
#include "psd/lookup.hpp"

namespace qxeva {
namespace {

/// Coupled sections may differ by this share of their summed lengths, or by this distance.
constexpr double kLengthShare = 0.1;
// Both limits must be exceeded for a finding: 1 km and 1.25 km differ by 0.25, more than a tenth
// of 2.25 but less than 0.3, and pass; 10 km and 13 km do not.
constexpr double kLengthMarginKm = 0.3;

/// The mutual resistance stays below half the mutual reactance at 50 Hz: r0m <= 2 pi 50 / 2 * l0m.
constexpr double kMostResistancePerInductance = 157.0795;

void post_on(PsdSectionCoupling const& coupling, Status code, std::string const& finding) {
    post_finding(code, "Section coupling", coupling, finding);
}

/// Posts what `fault_of` says of each of the two branches. True when it objects to neither.
template <typename Test>
bool both_branches_pass(PsdSectionCoupling const& coupling, Status code, Test fault_of) {
    // Side 2 is tested even after side 1 has failed, so a coupling with two faulty branches gets
    // two findings.
    bool pass = true;
    for (int const side : {1, 2}) {
        std::string const fault = fault_of(side, side == 1 ? coupling.branch1 : coupling.branch2);
        if (fault.empty()) continue;
        post_on(coupling, code, fault);
        pass = false;
    }
    return pass;
}

bool joins_overhead_sections(Psd const& psd, PsdSectionCoupling const& coupling) {
    auto const missing = [](int side, PsdBranch const* branch) {
        return branch ? "" : str_printf(" has a void branch%d", side);
    };
    auto const not_overhead = [](int side, PsdBranch const* branch) {
        bool const overhead = branch->branch_kind == PsdBranchKind::kLineSection &&
                              branch->line_technology() == PsdLineTechnology::kOverhead;
        return overhead ? "" : str_printf(", branch%d name='%s'", side, name_of(branch));
    };
    auto const without_section = [&](int side, PsdBranch const* branch) {
        return PsdFindLineSectionById(psd, branch->id)
                   ? ""
                   : str_printf(" has an illegal branch%d '%s' - not a line section", side, name_of(branch));
    };
    // The order is needed: `missing` rules out null before the other tests dereference the branch,
    // and `&&` stops at the first test that fails. `without_section` makes sure that the lookups
    // for `check_values` find something.
    return both_branches_pass(coupling, kPsdCouplingWithoutSection, missing) &&
           both_branches_pass(coupling, kPsdCouplingNotOverhead, not_overhead) &&
           both_branches_pass(coupling, kPsdCouplingWithoutSection, without_section);
}

void check_values(PsdSectionCoupling const& coupling, PsdLineSection const& first, PsdLineSection const& second) {
    double const difference = std::abs(double{first.length} - second.length);
    if (difference > kLengthShare * (double{first.length} + second.length) && difference > kLengthMarginKm) {
        post_on(coupling, kPsdCoupledLengthsDiffer,
                str_printf(" couples line sections of length %.4g .NE. %.4g", first.length, second.length));
    }
    // A mutual inductance cannot exceed the geometric mean of the two self inductances; comparing
    // squares saves the root. With l0 of 0.003 and 0.002, an l0m of 0.0025 is reported, as 6.25e-6
    // is above 6e-6.
    double const l0m = coupling.l0m;
    if (l0m < 0 || l0m * l0m > double{first.l0} * second.l0) {
        post_on(coupling, kPsdMutualInductanceImplausible,
                str_printf(": l0m=%.4g, l0(%s)=%.4g, l0(%s)=%.4g", l0m, name_of(first.branch), first.l0,
                           name_of(second.branch), second.l0));
    }
    // An l0m of 0.002 allows an r0m up to about 0.314. A negative l0m makes the limit negative, so
    // even an r0m of 0 is then reported.
    if (coupling.r0m < 0 || coupling.r0m > static_cast<float>(l0m * kMostResistancePerInductance)) {
        post_on(coupling, kPsdMutualResistanceImplausible, str_printf(": r0m=%.4g, l0m=%.4g", coupling.r0m, l0m));
    }
}

/// The number of couplings between two sections, by their table positions, the lower first.
using CoupledPairs = std::map<std::pair<std::size_t, std::size_t>, int>;

CoupledPairs count_coupled_pairs(Psd const& psd) {
    std::unordered_map<PsdBranch const*, std::size_t> positions;
    for (std::size_t i = 0; i < psd.line_sections.size(); ++i) positions.emplace(psd.line_sections[i].branch, i);
    CoupledPairs pairs;
    for (auto const& coupling : psd.section_couplings) {
        auto const first = positions.find(coupling.branch1);
        auto const second = positions.find(coupling.branch2);
        // A coupling whose branch has no section, or that joins a section to itself, forms no
        // pair.
        if (first == positions.end() || second == positions.end() || first == second) continue;
        // Couplings written as (5, 2) and (2, 5) both count under (2, 5), which gives 2 and is
        // reported as a repeat.
        ++pairs[std::minmax(first->second, second->second)];
    }
    return pairs;
}

void check_pairs(Psd const& psd) {
    auto const name = [&](std::size_t position) { return name_of(psd.line_sections[position].branch); };
    CoupledPairs const pairs = count_coupled_pairs(psd);
    for (auto const& [pair, count] : pairs) {
        auto const [i, j] = pair;
        if (count > 1) {
            msg_number_printf(kPsdCouplingRepeated, MsgLevel::kUnspecified,
                              "%d couplings between sections '%s' and '%s'", count, name(i), name(j));
        }
        // The map is sorted, so the pairs that start with j stand together from `lower_bound` on.
        // As i < j < k, {i, k} is already in the stored order. With (0, 1) and (1, 2) but no (0,
        // 2), the finding names sections 0, 1 and 2.
        for (auto onward = pairs.lower_bound({j, 0}); onward != pairs.end() && onward->first.first == j; ++onward) {
            std::size_t const k = onward->first.second;
            if (pairs.contains({i, k})) continue;
            msg_number_printf(kPsdCouplingMissing, MsgLevel::kUnspecified,
                              "Sections 1(%s) and 2(%s) are coupled and sections 2 and 3(%s) also, but 1 and 3 aren't",
                              name(i), name(j), name(k));
        }
    }
}

}  // namespace

void PsdCheckSectionCouplings(Psd const& psd) {
    QX_TRACE(4, "Checking %zu section couplings\n", psd.section_couplings.size());
    if (psd.section_couplings.empty()) return;
    for (auto const& coupling : psd.section_couplings) {
        if (!joins_overhead_sections(psd, coupling)) break;
        check_values(coupling, *PsdFindLineSectionById(psd, coupling.branch1->id),
                     *PsdFindLineSectionById(psd, coupling.branch2->id));
    }
    check_pairs(psd);
}

}  // namespace qxeva
