#pragma once

#include <cstdint>
#include <list>
#include <string_view>

#include "frame/status.hpp"
#include "records/queued_file.hpp"

namespace qxeva {

/// The record files of a session, in the order in which the host handed them in. An entry keeps its address until it
/// is removed.
using RecordQueue = std::list<QueuedFile>;

/// Prescans a file and appends it. A refused file gives its code and leaves the queue as it was; what is missing in an
/// accepted one is posted. An empty `uid` means that the host has none. `refusal`, when given, receives what a refused
/// file shows beyond its code, where the prescan found more; it stays empty otherwise.
Status dfq_queue_dat(RecordQueue& queue, QueuedFileKind kind, std::string_view path, std::string_view uid = {},
                     std::string* refusal = nullptr);

/// The number of entries of a kind.
int dfq_count(RecordQueue const& queue, QueuedFileKind kind = QueuedFileKind::kAny);

/// Entry `n`, from 0, among those of a kind; null when there is none.
QueuedFile* dfq_get_nth(RecordQueue& queue, QueuedFileKind kind, int n);
QueuedFile const* dfq_get_nth(RecordQueue const& queue, QueuedFileKind kind, int n);

/// Null when no entry has this id.
QueuedFile* dfq_get_by_id(RecordQueue& queue, std::int32_t id);
QueuedFile const* dfq_get_by_id(RecordQueue const& queue, std::int32_t id);

/// Removes entry `n`, from 0, among those of a kind, if there is one.
void dfq_remove_nth(RecordQueue& queue, QueuedFileKind kind, int n);

/// Removes the entries whose `delete_flag` is set.
void dfq_remove_flagged(RecordQueue& queue);

void dfq_remove_all_dat_from_queue(RecordQueue& queue);

/// The kind for the upper-case extensions ".PVL", ".JEV" and ".DAT", and `DFQ_BIN` for none; else `kAny`.
QueuedFileKind record_type_from_extension(std::string_view path);

}  // namespace qxeva
