/*
 * Finds the lines coupled with the overhead sections and collects their zero-sequence currents.
 * Each matching coupling of the description becomes an entry of the section, gets its feeders and
 * is oriented, and the currents of the usable ones go into blocks that sections along the same
 * parallel line share. Orientation must come before the currents are taken, since it decides which
 * feeder is the sending one and which sign the current gets. Section s of the model must be branch
 * s of the local feeder's path.
 */
#include <algorithm>
#include <utility>

#include "fault_location/line_model_builder.hpp"
#include "fault_location/status_codes.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"

namespace qxeva {
namespace {

/// Takes the feeders of the description that lie on the line of the coupled section.
Status find_coupled_feeders(Psd const& psd, PsdBranch const& coupled, FlengCoupling& coupling) {
    for (PsdFeeder const& feeder : psd.feeders) {
        PsdNode const& node = *feeder.node;
        // Without the null test, a coupled section that has no line would match every node that
        // has none either.
        if (coupled.line == nullptr || node.line != coupled.line) continue;
        // There are just two slots. A third feeder is an error that also ends add_parallel_lines,
        // as each caller passes the status up.
        if (coupling.feeder_count == 2) {
            msg_text_printf(MsgLevel::kWarning, "Coupled section belongs to more than 2 feeders", "Sec%u", coupled.id);
            return kCoupledLineHasTooManyFeeders;
        }
        coupling.feeders[static_cast<std::size_t>(coupling.feeder_count++)] = &feeder;
        QX_TRACE(2, "Coupled section %u belongs to N%uS%uF%u (%s)\n", coupled.id, id_of(node.network),
                 id_of(node.station), node.id, node.name.c_str());
    }
    if (coupling.feeder_count < 2) {
        msg_text_printf(MsgLevel::kWarning, "Coupled section belongs to less than 2 feeders", "Sec%u, n=%d", coupled.id,
                        coupling.feeder_count);
    }
    // One feeder is enough to go on with, after the warning above; only a coupling without any is
    // given up here.
    coupling.unusable = coupling.feeder_count == 0;
    return kOk;
}

/// Whether step `step` of a feeder's path leads from one node to the other.
bool leads(Psd const& psd, EvaFeeder const& feeder, std::size_t step, PsdNode const* from, PsdNode const* to) {
    // The last node of a path starts no step, so the size is tested before the nodes are read.
    // Nodes are the same only if they are the same element of psd.nodes.
    return step + 1 < feeder.path_nodes.size() && &psd.nodes[feeder.path_nodes[step]] == from &&
           &psd.nodes[feeder.path_nodes[step + 1]] == to;
}

void put_in_slot(FlengCoupling& coupling, std::size_t slot, PsdFeeder const* feeder) {
    // The feeder that held the slot moves to the other one: putting Y into slot 0 of {X, Y} gives
    // {Y, X}. A feeder already in its slot changes nothing.
    if (coupling.feeders[slot] != feeder) coupling.feeders[1 - slot] = std::exchange(coupling.feeders[slot], feeder);
}

/// Makes `feeders[0]` a measured feeder of the coupled line, if possible the one that runs from node 1 to node 2. A
/// feeder of a record that the location leaves out counts as not measured, so that the coupled line's currents are
/// taken as they would be without that record.
void orient(LocatedLine const& located, PsdBranch const& coupled, FlengCoupling& coupling) {
    int along = 0;
    int against = 0;
    for (EvaFeeder const& feeder : located.feeders) {
        if (located.measured(feeder.psd_feeder) != &feeder) continue;
        for (std::size_t step = 0; &feeder != &located.local && step < feeder.path_nodes.size(); ++step) {
            if (leads(located.psd, feeder, step, coupled.node1, coupled.node2)) {
                ++along;
                put_in_slot(coupling, 0, feeder.psd_feeder);
            } else if (leads(located.psd, feeder, step, coupled.node2, coupled.node1)) {
                ++against;
                put_in_slot(coupling, 1, feeder.psd_feeder);
            }
            if (along + against > 0) break;
        }
    }
    // No measured feeder was found to run through the coupled section, so the sign of its current
    // cannot be told and the coupling is left out.
    if (along + against == 0) {
        msg_number_printf(kCouplingNotOriented, MsgLevel::kUnspecified, "Coupling with Sec%u", coupled.id);
        coupling.unusable = true;
    } else if (along == 0 && against == 1) {
        // The one match runs from node 2 to node 1 and was put in slot 1. The swap makes it the
        // sending feeder, and flipping the flag makes up for its opposite direction.
        std::swap(coupling.feeders[0], coupling.feeders[1]);
        coupling.reversed = !coupling.reversed;
    }
}

Status add_couplings(LocatedLine const& located, std::size_t s, FlengSection& section) {
    PsdBranch const& own = located.psd.branches[located.local.path_branches[s]];
    // The description relates the two sections as they run from node 1 to node 2.
    bool const walked_backwards = leads(located.psd, located.local, s, own.node2, own.node1);

    for (PsdSectionCoupling const& described : located.psd.section_couplings) {
        // Our section may be either branch of the coupling, and the other one is the coupled
        // section. If neither is ours, the next test drops the entry, whatever was chosen here.
        PsdBranch const* const coupled = described.branch1 == &own ? described.branch2 : described.branch1;
        if ((described.branch1 != &own && described.branch2 != &own) || coupled == nullptr) continue;
        QX_TRACE(2, "Section  %zu  : %u (%s) is coupled with section %u\n", s + 1, own.id, own.name.c_str(),
                 coupled->id);

        // The reference is good only until the next emplace_back, so the entry is completed within
        // this round.
        FlengCoupling& coupling = section.couplings.emplace_back();
        coupling.other_section_id = coupled->id;
        // Two reversals cancel: a coupling described as reverse, on a section walked from node 2
        // to node 1, gives false.
        coupling.reversed = described.reverse != walked_backwards;
        coupling.zm = {described.r0m, located.omega * described.l0m};
        if (Status const status = find_coupled_feeders(located.psd, *coupled, coupling); status != kOk) return status;
        orient(located, *coupled, coupling);
    }
    return kOk;
}

// Fills in what the records offer. A missing feeder, component list, earth channel or residual
// current leaves i0_available untouched, which tells an unknown current from one that is zero.
void take_currents(LocatedLine const& located, bool reversed, FlengCouplingBlock& block) {
    for (LineEnd const end : kLineEnds) {
        auto const* feeder = located.measured(end == kSendingEnd ? block.sending : block.receiving);
        if (feeder == nullptr) continue;
        block.recorded_remotely[end] = feeder->psd_feeder->node->station != located.local.psd_feeder->node->station;
        for (Period const period : kPeriods) {
            ComponentList const* const list = located.components(*feeder, period);
            if (list == nullptr || !has_any(list->mask, ChannelMask::kEarth)) continue;
            auto const residual = component_get_phasor(*list, ComponentKind::kCurrent, ComponentPhase::kResidual);
            if (!residual) continue;
            // A residual of -30 A gives I0 = 10 A, or -10 A when the feeder runs against our
            // direction.
            block.i0[end][period] = *residual / (reversed ? 3.0 : -3.0);  // IN is recorded as -3 I0.
            block.i0_available[end][period] = true;
        }
    }
}

/// The block of the coupled line, found by either of its feeders or else added.
FlengCouplingBlock& block_of(FlengCoupling const& coupling, std::vector<FlengCouplingBlock>& blocks) {
    auto const [sending, receiving] = coupling.feeders;
    // The search goes by the second feeder only when the first is null. A usable coupling has at
    // least one feeder, so a null pointer is never what is searched for; the caller must therefore
    // leave out unusable couplings.
    auto const found = std::ranges::find_if(blocks, [&coupling](FlengCouplingBlock const& block) {
        return coupling.feeders[0] != nullptr ? block.sending == coupling.feeders[0]
                                              : block.receiving == coupling.feeders[1];
    });
    FlengCouplingBlock& block = found != blocks.end() ? *found : blocks.emplace_back();
    // Only empty ends are filled, so a block found by one feeder can still gain the other, while a
    // feeder already entered stays.
    if (block.sending == nullptr) block.sending = sending;
    if (block.receiving == nullptr) block.receiving = receiving;
    return block;
}

// Shows for each period which ends supply a current: S+R for both, S or R for one, - for neither.
// During the fault, S is followed by the modulus of its current.
void trace_block(std::size_t number, FlengCouplingBlock const& block) {
    auto const name = [](PsdFeeder const* feeder) { return feeder != nullptr ? name_of(feeder->node) : ""; };
    auto const ends = [&block](Period period, std::string const& sending) -> std::string {
        bool const has_receiving = block.i0_available[kReceivingEnd][period];
        if (block.i0_available[kSendingEnd][period]) return has_receiving ? sending + "+R" : sending;
        return has_receiving ? "R" : "-";
    };
    trace_printf(true, "Coupling currents block #%zu: feeder=%s, remote=%s BF:%s DF:%s\n", number, name(block.sending),
                 name(block.receiving), ends(kPrefaultPeriod, "S").c_str(),
                 ends(kFaultPeriod, str_printf("S(%g)", block.i0[kSendingEnd][kFaultPeriod].abs())).c_str());
}

}  // namespace

Status add_parallel_lines(LocatedLine const& located, LineModel& line) {
    for (std::size_t s = 0; s < line.sections.size(); ++s) {
        FlengSection& section = line.sections[s];
        if (section.type != SectionType::kOverheadLine) continue;
        if (Status const status = add_couplings(located, s, section); status != kOk) return status;
        for (FlengCoupling const& coupling : section.couplings) {
            if (!coupling.unusable) take_currents(located, coupling.reversed, block_of(coupling, line.coupling_blocks));
        }
    }
    // The level is part of the loop condition, so below level 2 no text is put together.
    for (std::size_t b = 0; tracing(2) && b < line.coupling_blocks.size(); ++b)
        trace_block(b + 1, line.coupling_blocks[b]);
    return kOk;
}

}  // namespace qxeva
