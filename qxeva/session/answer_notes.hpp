// What an answer rests on, where that is less than the records and the description hold. A diagnosis from a cut record
// or a cut description can still be plain wrong, so the host is told which part it saw. And where on a radial feeder
// the located fault lies, which its distance alone does not say.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "elements/element_model.hpp"
#include "elements/eva_results.hpp"
#include "frame/options.hpp"
#include "preproc/preprocessed.hpp"
#include "psd/psd.hpp"
#include "records/record_queue.hpp"
#include "session/description_against_records.hpp"

namespace qxeva {

/// A table that refused records for want of room.
void note_description_cuts(Psd const& psd, std::vector<std::string>& notes);

/// A record analysed only up to `SamplesLimit`, no longer than the shortest state that is analysed, whose system
/// states ran out before its end, or that was aligned on transients against what the trigger times say.
void note_record_cuts(Preprocessed const& preprocessed, Options const& options, std::vector<std::string>& notes);

/// Each network that the records contradict, as the description was before it was held against them: what was taken
/// for the analysis, or that the description may be another network's.
void note_records_against_description(std::span<RecordsAgainstNetwork const> found, std::vector<std::string>& notes);

/// Each record that was given but is left out of the analysis: one that the queue refused, one that the record scan or
/// its conversion took out, one without samples to analyse, and one that none of whose channels could be processed.
/// Each such note begins with `QX_NOTE_LEFT_OUT`, names the file and says why.
void note_left_out_records(std::span<LeftOutRecord const> refused, RecordQueue const& queue,
                           Preprocessed const& preprocessed, std::vector<std::string>& notes);

/// Changes of a binary channel left out, and lines of an assumed length under a located fault.
void note_analysis_cuts(Preprocessed const& preprocessed, EvaResults& results);

/// What makes a record less trusted: damage that the reader of its data file found, channels that moved against the
/// description or that it lacks, a waveform at or beyond the limit of its measuring range (where that is looked for), a
/// breaker contact that chatters (where the breakers were monitored), a current that records nothing; and, where the
/// answer's location was made from one end alone beside other records, why the line's other end was not used.
void note_record_doubts(Psd const& psd, EvaElements const& elements, Preprocessed const& preprocessed, bool monitored,
                        EvaResults& results);

/// A record that held too little of a fault for its phasors, that of the answer first: the fault was not located on
/// it, or located without the line's other end; or a short window whose phasors leave much of a signal unexplained,
/// so that the location may be off.
void note_short_fault_part(EvaElements const& elements, EvaResults& results);

/// A line location at an end of the line, as its locator reports it: held there, where the fault fitted no point of
/// the line as described, which names the line and where the description gives it; or fitted there, as a fault at
/// the station is.
void note_location_at_line_end(Psd const& psd, EvaResults& results);

/// A location from one end alone through a fault resistance that an angle between the infeeds of the two ends, which
/// that end cannot see, moves by more than a crew searches around it.
void note_fault_resistance_seen_from_one_end(EvaResults& results);

/// The section of a radial feeder that the located fault of the answer lies on: its distance alone could lie on any
/// branch.
void note_faulted_section(EvaResults& results);

}  // namespace qxeva
