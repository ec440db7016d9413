#pragma once

#include <span>
#include <vector>

#include "frame/status.hpp"
#include "preproc/preprocessed.hpp"
#include "preproc/programmable_message.hpp"
#include "psd/psd.hpp"
#include "records/record_queue.hpp"

namespace qxeva {

/// Ties each queued record to its recorder and its channels to the description. A record that is unusable, or that
/// repeats another one of the same disturbance, is reported and leaves the queue, and is added to `left_out` when that
/// is given. Fails when no usable one is left.
Status RecordScan(Psd const& psd, std::span<ProgrammableMessage const> messages, RecordQueue& queue,
                  std::vector<LeftOutRecord>* left_out = nullptr);

/// Builds the channels of a record whose `device_id` is set: those that measure an element, and those that a
/// programmable message names. True when there is at least one.
bool MatchRecordChannels(Psd const& psd, std::span<ProgrammableMessage const> messages, QueuedFile& record);

/// -1, 0 or 1: by group number when both records have one, else by the middle of their spans.
int CompareRecordsForNumbering(QueuedFile const& a, QueuedFile const& b);

/// True when the spans of the records meet, by their own clocks.
bool RecordsOverlap(QueuedFile const& a, QueuedFile const& b);

/// The priority goes by the kind of file. On equal priorities b counts as the higher and a as the lower.
QueuedFile& HigherPriorityRecord(QueuedFile& a, QueuedFile& b);
QueuedFile& LowerPriorityRecord(QueuedFile& a, QueuedFile& b);
bool SameRecordPriority(QueuedFile const& a, QueuedFile const& b);

struct ChannelOverlap {
    int only_in_a = 0;
    int only_in_b = 0;
    int common = 0;
};

/// Counts the channels in the files by their keys. Records of different devices have none in common.
ChannelOverlap CompareRecordChannels(QueuedFile const& a, QueuedFile const& b);

}  // namespace qxeva
