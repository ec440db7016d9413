#include "records/record_queue.hpp"

#include <algorithm>
#include <utility>

#include "frame/fault_points.hpp"
#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "records/comtrade_prescan.hpp"
#include "records/status_codes.hpp"
#include "records/viewer_model.hpp"

namespace qxeva {
namespace {

bool is_of_kind(QueuedFile const& entry, QueuedFileKind kind) {
    return kind == QueuedFileKind::kAny || entry.kind == kind;
}

auto find_nth(auto& queue, QueuedFileKind kind, int n) {
    return std::ranges::find_if(queue, [&](QueuedFile const& entry) { return is_of_kind(entry, kind) && n-- == 0; });
}

auto* entry_or_null(auto& queue, auto position) { return position == queue.end() ? nullptr : &*position; }

RecordQueue::iterator erase_entry(RecordQueue& queue, RecordQueue::iterator doomed) {
    for (QueuedFile& entry : queue) {
        if (entry.source_id == doomed->id) entry.source_id = 0;
    }
    return queue.erase(doomed);
}

Status prescan_comtrade(std::string const& path, QueuedFile& entry, std::string& refusal) {
    {
        MessageContext const context{"PRESCAN_COMTRADE"};
        if (Status const status = comtrade_prescan(path, entry, refusal); status != kOk) return status;
    }
    QX_TRACE(1, "%s contains %d samples of %u analog and %u binary channels from recorder '%s'\n", path.c_str(),
             entry.sample_count, entry.analog_count(), entry.binary_count(), entry.device_name.c_str());
    return kOk;
}

/// A JEV record is not read, but one that is not there is not taken for a record that says nothing of itself.
Status check_jev(std::string const& path) {
    trace_text(true, "JEV format deprecated (dfq_queue_dat)\n");
    std::string const on_disk = platform::host_path_on_disk(path);
    return !on_disk.empty() && platform::is_readable_file(on_disk) ? kOk : kQueueJevNotOpened;
}

Status prescan(std::string const& path, QueuedFile& entry, std::string& refusal) {
    switch (entry.kind) {
        case QueuedFileKind::DFQ_PVL: return pvl_prescan(platform::host_path_on_disk(path), entry);
        case QueuedFileKind::DFQ_JEV: return check_jev(path);
        case QueuedFileKind::DFQ_COMTRADE: return prescan_comtrade(path, entry, refusal);
        default: return kQueueUnknownKind;
    }
}

void post_what_is_missing(QueuedFile const& entry) {
    PsdDeviceKeyType const key_type = entry.device_key_type;
    std::pair<bool, Status> const findings[] = {
        {entry.device_name.empty(), kQueueNoDeviceName},
        {key_type == PsdDeviceKeyType::kUndefined, kQueueNoKeyType},
        {key_type < PsdDeviceKeyType::kUndefined || key_type > PsdDeviceKeyType::kOther, kQueueBadKeyType},
        {entry.device_key_id.empty(), kQueueNoKeyId},
        {!entry.times.start_valid, kQueueNoStartTime},
    };
    for (auto const& [found, code] : findings) {
        if (found) msg_number(code, MsgLevel::kUnspecified, entry.path);
    }
}

}  // namespace

Status dfq_queue_dat(RecordQueue& queue, QueuedFileKind kind, std::string_view path, std::string_view uid,
                     std::string* refusal) {
    if (path.empty()) return kQueueNoPath;
    if (std::ranges::any_of(queue, [&](QueuedFile const& entry) { return entry.kind == kind && entry.path == path; })) {
        return kQueueDuplicatePath;
    }

    pass_fault_point(FaultPoint::kQueueing);
    QueuedFile entry;
    entry.kind = kind;
    entry.path = path;
    entry.record_uid = cut(uid, QueuedFile::kMaxUidLength);
    std::string found;
    if (Status const status = prescan(entry.path, entry, found); status != kOk) {
        if (refusal) *refusal = std::move(found);
        return status;
    }
    post_what_is_missing(entry);

    entry.id = queue.empty() ? 1 : 1 + std::ranges::max_element(queue, {}, &QueuedFile::id)->id;
    queue.push_back(std::move(entry));
    return kOk;
}

int dfq_count(RecordQueue const& queue, QueuedFileKind kind) {
    return static_cast<int>(
        std::ranges::count_if(queue, [kind](QueuedFile const& entry) { return is_of_kind(entry, kind); }));
}

QueuedFile* dfq_get_nth(RecordQueue& queue, QueuedFileKind kind, int n) {
    return entry_or_null(queue, find_nth(queue, kind, n));
}

QueuedFile const* dfq_get_nth(RecordQueue const& queue, QueuedFileKind kind, int n) {
    return entry_or_null(queue, find_nth(queue, kind, n));
}

QueuedFile* dfq_get_by_id(RecordQueue& queue, std::int32_t id) {
    return entry_or_null(queue, std::ranges::find(queue, id, &QueuedFile::id));
}

QueuedFile const* dfq_get_by_id(RecordQueue const& queue, std::int32_t id) {
    return entry_or_null(queue, std::ranges::find(queue, id, &QueuedFile::id));
}

void dfq_remove_nth(RecordQueue& queue, QueuedFileKind kind, int n) {
    if (auto const doomed = find_nth(queue, kind, n); doomed != queue.end()) erase_entry(queue, doomed);
}

void dfq_remove_flagged(RecordQueue& queue) {
    for (auto entry = queue.begin(); entry != queue.end();) {
        entry = entry->delete_flag ? erase_entry(queue, entry) : std::next(entry);
    }
}

void dfq_remove_all_dat_from_queue(RecordQueue& queue) { queue.clear(); }

QueuedFileKind record_type_from_extension(std::string_view path) {
    constexpr std::pair<std::string_view, QueuedFileKind> kExtensions[] = {{".PVL", QueuedFileKind::DFQ_PVL},
                                                                           {".JEV", QueuedFileKind::DFQ_JEV},
                                                                           {".DAT", QueuedFileKind::DFQ_COMTRADE},
                                                                           {"", QueuedFileKind::DFQ_BIN}};
    std::string const extension = platform::split_path(path).extension;
    for (auto const& [known, kind] : kExtensions) {
        if (extension == known) return kind;
    }
    return QueuedFileKind::kAny;
}

}  // namespace qxeva
