// Written one after the other, the state codes of an element form its "DNA". Most of it says nothing: a state is
// invalid or unknown (an intron), or repeats the one before (an exon). What remains goes to the rules, and what they
// recognise in it is an "RNA" sequence.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "elements/analysis_context.hpp"
#include "elements/element_model.hpp"

namespace qxeva {

/// Recognises the element's own sequences; `index` is its place in the model's list.
void eva_feeder_introns_exons(EvaFeeder& feeder, int index);
void eva_busbar_introns_exons(EvaBusbar& busbar, int index);

/// Returns the system states in which something changes in the substation, and elects a statement for each.
std::vector<StateIndex> eva_substation_states(Psd const& psd, EvaSubstation& substation);

/// Recognises the substation's own sequences: in the statements about each feeder, each busbar, and no element.
void eva_rna_analysis(EvaSubstation& substation, std::span<StateIndex const> kept);

/// Elects the sequence with the greatest focus. Its own sequences count only for a substation without feeders.
void eva_best_substation_rna(EvaSubstation& substation);

/// Makes a sequence of an element the substation's elected one; `index` is the element's place in the substation.
void elect_sequence(EvaSubstation& substation, ElementType type, int index, RnaSequence& sequence);

/// "FOCUS=0.78 (place:1,size:4,...)" and a line end, for the trace.
std::string sequence_figures(RnaSequence const& sequence);

}  // namespace qxeva
