// What analog and binary channels, and their selectors, have in common: the key device, DAU and channel.
#pragma once

#include <span>

#include "kd_dat/frame/table.hpp"
#include "kd_dat/frame/table_buffer.hpp"

namespace kd_dat {

template <class Row>
Columns channel_key() {
    return {KD_KEY(device_id), KD_KEY(dau_id), KD_KEY(chn_id)};
}

template <class Record>
Record channel_with_key(std::int16_t device_id, std::int16_t dau_id, std::int16_t chn_id) {
    Record record{};
    record.device_id = device_id;
    record.dau_id = dau_id;
    record.chn_id = chn_id;
    return record;
}

template <class Record>
void trace_channel(char const* operation, Record const& record) {
    trace_line("Funktion %s. device_id : %d, dau_id : %d, chn_id : %d", operation, record.device_id, record.dau_id,
               record.chn_id);
}

template <class Record>
void check_channel_key(Record const& record) {
    check_id(record.device_id, "device_id");
    check_id(record.dau_id, "dau_id");
    check_id(record.chn_id, "chn_id");
}

template <class Record>
std::int16_t compare_channels(Record const* a, Record const* b) {
    if (a == nullptr || b == nullptr) return 0;
    return order_by({a->device_id, a->dau_id, a->chn_id}, {b->device_id, b->dau_id, b->chn_id});
}

/// The count exports: of one DAU, or with DAU -2 of the whole device. Any other argument counts nothing.
inline KdStatus count_channels(char const* export_name, UntypedTable const& table, int device_id, int dau_id) {
    constexpr int kWholeDevice = -2;
    return guarded({}, [&] {
        trace_line("Funktion %s. device_id : %d, dau_id : %d", export_name, device_id, dau_id);
        if (device_id < 1 || (dau_id < 1 && dau_id != kWholeDevice)) return 0;
        return as_count(table.count(Where{{"device_id", device_id}}.equal_if(dau_id >= 1, {"dau_id", dau_id})));
    });
}

/// A table of channels with its buffer, and the operations that are the same for both kinds.
template <class Record>
class ChannelFamily {
public:
    ChannelFamily(Table<Record> const& table, TableBuffer<Record>& buffer, char const* name, char const* insert_note)
        : table_{table}, buffer_{buffer}, name_{name}, insert_note_{insert_note} {}

    /// The channels of a device and, with it, of a DAU. Below 1 is any.
    [[nodiscard]] std::vector<Record> channels_of(std::int16_t device_id, std::int16_t dau_id) const {
        trace_line("Funktion load%sDir.", name_);
        std::vector<Record> channels;
        buffer_.with_rows([&](std::span<Record> all) { channels = filtered(all, device_id, dau_id); });
        return channels;
    }

    KdStatus load_dir(Dir* dir) const {
        return guarded({dir},
                       [&] { deliver(*dir, channels_of(dir->filter.filter_device_id, dir->filter.filter_dau_id)); });
    }

    KdStatus filter_dir(Dir const* source, Dir* target) const {
        return guarded({source, target}, [&] {
            deliver(*target,
                    filtered(elements<Record>(*source), target->filter.filter_device_id, target->filter.filter_dau_id));
        });
    }

    KdStatus get_all(char const* export_name, Record* channels, int capacity) const {
        return guarded({channels}, [&] {
            trace_line("Funktion %s. device_id : %d, dau_id : %d", export_name, channels->device_id, channels->dau_id);
            return copy_out(channels_of(channels->device_id, channels->dau_id), channels, capacity);
        });
    }

    /// Fails with KD_NOT_FOUND.
    [[nodiscard]] Record select_by_key(Record const& key) const {
        trace_line("Funktion selectFrom%sDir.", name_);
        trace_line("device_id : %d, dau_id : %d, chn_id : %d", key.device_id, key.dau_id, key.chn_id);
        return buffer_.find_by_key(table_.key_of(key), key);
    }

    /// Updates or inserts the row, and keeps the buffer in step.
    void write(Record const& channel) const {
        follow(table_.store(channel, insert_note_) ? "insertInto" : "update", channel);
    }

    /// Puts a channel that was written into the buffer.
    void follow(char const* operation, Record const& channel) const {
        trace_upkeep(operation, channel);
        buffer_.put(table_.as_stored(channel));
    }

    KdStatus remove(Record const& key) const {
        return guarded({}, [&] {
            trace_channel(("delete" + std::string{name_}).c_str(), key);
            table_.remove(table_.key_of(key));
            trace_upkeep("deleteFrom", key);
            buffer_.erase(key);
        });
    }

private:
    void trace_upkeep(char const* operation, Record const& channel) const {
        trace_line("Funktion %s%sDir. device_id : %d, dau_id : %d, chn_id : %d", operation, name_, channel.device_id,
                   channel.dau_id, channel.chn_id);
    }

    /// The range between two keys that no channel has.
    static std::vector<Record> filtered(std::span<Record> sorted, std::int16_t device_id, std::int16_t dau_id) {
        auto const position = [&](std::int16_t bound) {
            Record const key = channel_with_key<Record>(device_id >= 1 ? device_id : bound,
                                                        device_id >= 1 && dau_id >= 1 ? dau_id : bound, bound);
            return searchDir(key, sorted, compare_channels<Record>).index;
        };
        std::size_t const low = position(-1);
        std::span<Record> const range = sorted.subspan(low, std::max(position(kMaxShortId), low) - low);
        trace_copied(range.size(), sorted.size());
        return {range.begin(), range.end()};
    }

    Table<Record> const& table_;
    TableBuffer<Record>& buffer_;
    char const* name_;
    char const* insert_note_;
};

}  // namespace kd_dat
