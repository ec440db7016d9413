/*
 * Decides which queued records the analysis keeps. Each record is tied to its recorder and its
 * channels, and is rejected when the device, the channels, the ratios or the start time do not
 * serve. The rest get group numbers by overlap in time, and records of one device and group are
 * compared in pairs to drop repeats. A rejection only sets a flag and a reason on the record. The
 * entries are erased in two separate sweeps, so loops over the queue and pointers into it stay
 * valid in between.
 */
#include "preproc/record_scan.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/messages.hpp"
#include "frame/record_names.hpp"
#include "frame/strings.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "preproc/status_codes.hpp"
#include "psd/findings.hpp"
#include "psd/lookup.hpp"
#include "records/record_files.hpp"
#include "records/status_codes.hpp"

namespace qxeva {
namespace {

// Only the order of these values matters. A COMTRADE file outranks a JEV file, and both outrank
// any other kind.
int record_kind_priority(QueuedFile const& record) {
    switch (record.kind) {
        case QueuedFileKind::DFQ_COMTRADE: return 20;
        case QueuedFileKind::DFQ_JEV: return 10;
        default: return 0;
    }
}

double start_of(QueuedFile const& record) { return record.times.start_instant() + record.times.first_sample_time; }
double end_of(QueuedFile const& record) { return record.times.start_instant() + record.times.last_sample_time; }

template <typename Number>
int compare(Number a, Number b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

// Posts the message at once but leaves the record in the queue until `remove_rejected`. `detail`
// goes into the message, `note_detail` into the list of left-out records.
void reject(QueuedFile& record, PostedNumber reason, std::string const& detail, std::string note_detail = {}) {
    msg_number(reason, MsgLevel::kUnspecified, detail);
    record.delete_flag = true;
    record.left_out_for = reason.number;
    record.left_out_detail = std::move(note_detail);
}

// The notes are copied out before the entries are erased, since they live in the records. They are
// appended, so the two sweeps of one scan add up in the same list.
void remove_rejected(RecordQueue& queue, std::vector<LeftOutRecord>* left_out) {
    if (left_out != nullptr) {
        for (QueuedFile const& record : queue) {
            if (record.delete_flag)
                left_out->push_back({record.path, record.left_out_for, record.left_out_detail, record.device});
        }
    }
    dfq_remove_flagged(queue);
}

/// The absolute path of the record's data file; empty where there is none.
std::string data_file_of(QueuedFile const& record) {
    // Has to live until the function returns, because both calls below may deal with a path that
    // is relative to the record's directory.
    platform::WithinDirectory const given_in{record.directory};
    std::string const on_disk = record_data_file(record.path).on_disk;
    return on_disk.empty() ? on_disk : platform::absolute_host_path(on_disk);
}

/// Whether two data files hold the same bytes. They are compared a piece at a time, since a data file may be far
/// larger than the samples that are analysed of it; a file that cannot be read is like no other.
bool same_samples(std::string const& a, std::string const& b) {
    constexpr std::size_t kPiece = 64 * 1024;
    if (a.empty() || b.empty()) return false;
    // The sizes settle most cases without reading, and the loop below relies on their being equal.
    auto const size = platform::file_size(a);
    if (size != platform::file_size(b)) return false;
    platform::File first{a, platform::OpenMode::kRead};
    platform::File second{b, platform::OpenMode::kRead};
    if (!first.is_open() || !second.is_open()) return false;
    std::vector<char> piece_a(kPiece);
    std::vector<char> piece_b(kPiece);
    std::uint64_t compared = 0;
    for (;;) {
        std::size_t const read = first.read(piece_a);
        if (second.read(piece_b) != read || !std::equal(piece_a.begin(), piece_a.begin() + read, piece_b.begin()))
            return false;
        compared += read;
        // A short piece ends both files. The total is checked against the size, so that two reads
        // that break off at the same place do not pass for equality. For 150000 bytes the pieces
        // are 65536, 65536 and 18928; for exactly 131072 bytes a third, empty piece ends the loop.
        if (read < kPiece) return compared == size;
    }
}

/// Two records of one recorder with the same channels that begin at the same instant and hold the same samples are one
/// record given twice: the later one given is left out, and named with the one that it repeats. Two that differ in
/// their samples are both kept, as two records of one disturbance are.
bool reject_repeated(QueuedFile const& earlier, QueuedFile& later) {
    // The caller has already found the device, the group and the channels to be the same, so only
    // kind, start and samples are left to compare. Returns true when `later` has been rejected.
    if (earlier.kind != QueuedFileKind::DFQ_COMTRADE || later.kind != earlier.kind) return false;
    if (earlier.times.start_seconds() != later.times.start_seconds() || earlier.times.start_us != later.times.start_us)
        return false;
    std::string const earlier_data = data_file_of(earlier);
    std::string const later_data = data_file_of(later);
    // One path named twice needs no reading. Two records without a data file are not taken for the
    // same, since both paths are empty.
    bool const same_files = !earlier_data.empty() && earlier_data == later_data;
    if (!same_files && !same_samples(earlier_data, later_data)) return false;
    std::string const name = name_as_given(earlier.path);
    std::string const why = same_files ? str_printf("the same record as %s, named twice", name.c_str())
                                       : str_printf("a copy of %s: the same recorder '%s', start and samples",
                                                    name.c_str(), earlier.device_name.c_str());
    reject(later, kRecordIsDuplicate, later.path + ": " + why, why);
    return true;
}

std::string describe(QueuedFile const& record) {
    return str_printf("record #%d, file='%s'", record.id, record.path.c_str());
}

std::string describe_with_recorder(QueuedFile const& record) {
    return describe(record) + ", recorder='" + record.device_name + "'";
}

// Clears the flag of an earlier scan, then looks up the device. A record that names no device is
// told apart from one whose device is not in the description, so the key is tested before the
// pointer.
void associate_device(Psd const& psd, QueuedFile& record) {
    record.delete_flag = false;
    record.device = PsdFindDeviceByKey(psd, record.device_key_type, record.device_key_id);
    record.device_id = id_of(record.device);
    if (record.device_key_type == PsdDeviceKeyType::kUndefined) {
        reject(record, kRecordNamesNoDevice, describe(record));
    } else if (record.device == nullptr) {
        reject(record, kRecorderNotDescribed,
               describe(record) + str_printf(", key_type=%d, key_id='%s'", to_underlying(record.device_key_type),
                                             record.device_key_id.c_str()));
    } else {
        QX_TRACE(0, "Record #%d (%s) is associated to device #%u (%s)\n", record.id, record.path.c_str(),
                 record.device_id, record.device->label.c_str());
        // The label from the description replaces the name that the record had. This precedes the
        // check of the recorder function, whose message shows the name.
        record.device_name = cut(record.device->label, QueuedFile::kMaxDeviceNameLength);
        if (!record.device->transients_recorder_function) {
            reject(record, kDeviceIsNoRecorder, describe_with_recorder(record) + where_described(*record.device));
        }
    }
}

/// "3, 5, 8 to 10" for numbers in ascending order.
std::string number_ranges(std::vector<std::uint32_t> const& numbers) {
    // Grows a run while the next number is one higher. Two neighbours already form a range: 3 and
    // 4 give "3 to 4".
    std::string text;
    for (std::size_t first = 0; first < numbers.size();) {
        std::size_t last = first;
        while (last + 1 < numbers.size() && numbers[last + 1] == numbers[last] + 1) ++last;
        if (!text.empty()) text += ", ";
        text += last == first ? std::to_string(numbers[first]) : str_printf("%u to %u", numbers[first], numbers[last]);
        first = last + 1;
    }
    return text;
}

/// The analysis may leave out an analog channel whose values cannot be made primary values, but not use it.
void check_ratios(QueuedFile& record) {
    // Runs after `MatchRecordChannels`, which builds the channels that are searched here.
    // Descriptions count from 0 and messages from 1, so index 4 is reported as channel 5.
    auto const is_linked = [&record](ChannelDescription const& described) {
        return std::ranges::find(record.analog_channels, static_cast<int>(described.index), &Channel::channel_number) !=
               record.analog_channels.end();
    };
    std::vector<std::uint32_t> left_out;
    for (ChannelDescription const& described : record.analog_descriptions) {
        if (described.ratio_defect == kOk) continue;
        if (is_linked(described)) {
            // One defective channel in use is enough to reject the whole record. The unused ones
            // gathered so far are then not reported.
            return reject(
                record, described.ratio_defect,
                describe(record) + str_printf(", channel %u (%s)", described.index + 1, described.label.c_str()));
        }
        left_out.push_back(described.index + 1);
    }
    if (!left_out.empty()) {
        msg_number(kUnusedChannelsWithoutRatio, MsgLevel::kUnspecified,
                   describe(record) + ", analog channels " + number_ranges(left_out));
    }
}

/// Gives the records of one device that overlap in time the same provisional, negative group number.
void number_records(PsdDevice const& device, RecordQueue& queue) {
    constexpr int kFirstProvisionalNumber = -1000;
    // Pointers are sorted instead of the records, so the queue keeps its order, which later
    // decides which of two copies is the repeated one.
    std::vector<QueuedFile*> records;
    for (auto& record : queue) {
        if (record.device_id == device.id) records.push_back(&record);
    }
    auto const numbered = std::ranges::count_if(records, [](auto const* record) { return record->group_number >= 0; });
    // Also the way out for a device without records, since 0 equals 0, and no message is posted.
    if (numbered == std::ssize(records)) return;
    msg_number_printf(numbered == 0 ? kRecordsNumberedByOverlap : kRecordsPartlyNumbered, MsgLevel::kUnspecified,
                      "device_id=%u", device.id);
    // Numbers that came with some of the records are not mixed with provisional ones: the device's
    // records then stay as they are.
    if (numbered > 0) return;

    std::ranges::stable_sort(records,
                             [](auto const* a, auto const* b) { return CompareRecordsForNumbering(*a, *b) < 0; });
    int number = kFirstProvisionalNumber;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Only the neighbour before is compared, so a chain of overlaps forms one group. Spans 0
        // to 10, 8 to 20 and 30 to 40 s get -1000, -1000 and -999.
        if (i > 0 && !RecordsOverlap(*records[i - 1], *records[i])) ++number;
        records[i]->group_number = number;
    }
}

/// Decides between two records of the same device and disturbance.
void reject_duplicate(QueuedFile& a, QueuedFile& b) {
    // Weighs which channels each record has alone against the kinds of file. Take a COMTRADE and a
    // JEV record: if COMTRADE has channels 1 to 3 and JEV has 1 and 2, the JEV record goes. If JEV
    // has 1 to 3 and COMTRADE only 1 and 2, the COMTRADE record goes as a subset. Two COMTRADE
    // records with different samples both stay.
    auto const [only_in_a, only_in_b, common] = CompareRecordChannels(a, b);
    if (common == 0) return;
    QueuedFile& higher = HigherPriorityRecord(a, b);
    QueuedFile& lower = LowerPriorityRecord(a, b);
    bool const equal_priority = SameRecordPriority(a, b);
    // Rejects only when the lower of the two is a JEV record. That keeps a pair of COMTRADE
    // records together even if one has no channel of its own.
    auto const yield_to_jev = [&](QueuedFile& record, Status reason) {
        if (lower.kind == QueuedFileKind::DFQ_JEV) reject(record, reason, record.path);
    };

    if (only_in_a == 0 && only_in_b == 0) {
        // Comes first, so that a true copy is reported with the name of the record it repeats.
        if (reject_repeated(a, b)) return;
        yield_to_jev(higher, kRecordIsDuplicate);
    } else if (only_in_a == 0 && (equal_priority || &a == &higher)) {
        yield_to_jev(a, kRecordIsSubset);
    } else if (only_in_b == 0 && (equal_priority || &b == &higher)) {
        yield_to_jev(b, kRecordIsSubset);
    } else if (!equal_priority) {
        reject(lower, kRecordSuperseded, lower.path);
    }
}

// Visits each pair once, with `a` ahead of `b` in the queue. Flagged entries stay in place, so the
// iterators remain valid.
void reject_duplicates(RecordQueue& queue) {
    for (auto a = queue.begin(); a != queue.end(); ++a) {
        if (a->delete_flag) continue;
        for (auto b = std::next(a); b != queue.end(); ++b) {
            if (!b->delete_flag && b->device_id == a->device_id && b->group_number == a->group_number) {
                reject_duplicate(*a, *b);
            }
        }
    }
}

/// How many of `channels` have their key among `others`.
int count_shared(std::vector<ChannelDescription> const& channels, std::vector<ChannelDescription> const& others) {
    // Counts in one direction only. If `channels` has the same key twice and `others` has it once,
    // the result is 2, but 1 the other way round.
    return static_cast<int>(std::ranges::count_if(channels, [&](auto const& channel) {
        return std::ranges::any_of(others, [&](auto const& other) {
            return other.key_type == channel.key_type && equals_ignoring_case(other.key_id, channel.key_id);
        });
    }));
}

}  // namespace

int CompareRecordsForNumbering(QueuedFile const& a, QueuedFile const& b) {
    if (a.group_number != QueuedFile::kNoGroup && b.group_number != QueuedFile::kNoGroup) {
        return compare(a.group_number, b.group_number);
    }
    // The sum of start and end is twice the middle and gives the same order. Spans 0 to 10 and 8
    // to 20 compare as 10 and 28, hence -1.
    return compare(start_of(a) + end_of(a), start_of(b) + end_of(b));
}

bool RecordsOverlap(QueuedFile const& a, QueuedFile const& b) {
    // Spans that only touch count as overlapping, such as 0 to 10 and 10 to 20.
    return start_of(b) <= end_of(a) && end_of(b) >= start_of(a);
}

QueuedFile& HigherPriorityRecord(QueuedFile& a, QueuedFile& b) {
    return record_kind_priority(a) > record_kind_priority(b) ? a : b;
}

// Goes by the address of the other function's answer, so the two always name different records, on
// equal priorities too.
QueuedFile& LowerPriorityRecord(QueuedFile& a, QueuedFile& b) { return &HigherPriorityRecord(a, b) == &a ? b : a; }

bool SameRecordPriority(QueuedFile const& a, QueuedFile const& b) {
    return record_kind_priority(a) == record_kind_priority(b);
}

ChannelOverlap CompareRecordChannels(QueuedFile const& a, QueuedFile const& b) {
    auto const total = [](QueuedFile const& record) {
        return static_cast<int>(record.analog_count() + record.binary_count());
    };
    auto const shared = [](QueuedFile const& record, QueuedFile const& other) {
        if (record.device_id != other.device_id) return 0;
        return count_shared(record.analog_descriptions, other.analog_descriptions) +
               count_shared(record.binary_descriptions, other.binary_descriptions);
    };
    int const common = shared(a, b);
    // The count is taken from each side, as a key that occurs twice in one file would otherwise
    // make the other side's remainder wrong. With 3 channels in a, 2 of them in b, and nothing
    // more in b, the result is 1, 0 and 2.
    return {total(a) - common, total(b) - shared(b, a), common};
}

Status RecordScan(Psd const& psd, std::span<ProgrammableMessage const> messages, RecordQueue& queue,
                  std::vector<LeftOutRecord>* left_out) {
    MessageContext const context{"RecordScan"};
    for (auto& record : queue) associate_device(psd, record);
    for (auto& record : queue) {
        if (record.delete_flag) continue;
        // Needs the `device_id` set by the loop before, and its channels are what `check_ratios`
        // examines.
        if (MatchRecordChannels(psd, messages, record)) {
            check_ratios(record);
        } else {
            reject(record, kNoUsefulChannels, describe_with_recorder(record));
        }
    }
    for (auto& record : queue) {
        // Numbering and the search for copies both compare start times, so a record without one
        // cannot go further.
        if (!record.delete_flag && !record.times.start_valid) reject(record, kRecordWithoutStartTime, record.path);
    }
    // Done before the numbering, so that a rejected record cannot link two others into one group.
    remove_rejected(queue, left_out);
    if (queue.empty()) return kNoRecordLeft;

    for (auto const& device : psd.devices) {
        if (device.transients_recorder_function) number_records(device, queue);
    }
    reject_duplicates(queue);
    // The provisional numbers have served once the duplicates are found. They are raised to
    // kNoGroup, while numbers above it stay.
    for (auto& record : queue) record.group_number = std::max(record.group_number, QueuedFile::kNoGroup);
    remove_rejected(queue, left_out);
    return kOk;
}

}  // namespace qxeva
