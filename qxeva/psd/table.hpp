#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "psd/hash_index.hpp"

namespace qxeva {

/// One table of a description: records in the order of their creation, each at an address that it keeps until it is
/// erased. Searches go through hash indexes, which are built on first use and follow appended records by themselves.
/// Whoever changes an id, a name, a label, a key id or a voltage level calls `Psd::keys_changed`.
template <typename Record>
class PsdTable {
    using Storage = std::vector<std::unique_ptr<Record>>;

    template <typename Value>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iterator() = default;
        explicit Iterator(typename Storage::const_iterator slot) : slot_{slot} {}

        Value& operator*() const { return **slot_; }
        Value* operator->() const { return slot_->get(); }
        Iterator& operator++() {
            ++slot_;
            return *this;
        }
        Iterator operator++(int) { return Iterator{slot_++}; }
        bool operator==(Iterator const&) const = default;

    private:
        typename Storage::const_iterator slot_{};
    };

public:
    using value_type = Record;

    /// Gives the hash of the key by which an index files a record.
    using KeyHash = std::size_t (*)(Record const&);

    /// The capacity limits creation; no memory is set aside for it.
    explicit PsdTable(std::size_t capacity) : capacity_{capacity} {}

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    std::size_t capacity() const { return capacity_; }
    bool full() const { return size() >= capacity_; }

    /// Counts a record that was refused because the table was full, so that the answer can say what it lacks.
    void count_refused() { ++refused_; }
    std::size_t refused() const { return refused_; }

    Record& operator[](std::size_t position) { return *records_[position]; }
    Record const& operator[](std::size_t position) const { return *records_[position]; }
    Record& back() { return *records_.back(); }
    Record const& back() const { return *records_.back(); }

    Iterator<Record> begin() { return Iterator<Record>{records_.begin()}; }
    Iterator<Record> end() { return Iterator<Record>{records_.end()}; }
    Iterator<Record const> begin() const { return Iterator<Record const>{records_.begin()}; }
    Iterator<Record const> end() const { return Iterator<Record const>{records_.end()}; }

    /// Write access to a record of this table that a link or a lookup gave.
    Record& edit(Record const& record) { return const_cast<Record&>(record); }

    /// Appends without any check. Importers use the `PsdCreate...` operations.
    Record& append(Record record) {
        records_.push_back(std::make_unique<Record>(std::move(record)));
        return back();
    }

    /// Erases the last record. Links to it are the caller's affair.
    void pop_back() {
        records_.pop_back();
        forget_indexes();
    }

    /// Erases the records for which `doomed` holds, asking in table order. Links to them are the caller's affair.
    template <typename Predicate>
    void erase_if(Predicate doomed) {
        bool any = false;
        for (auto& record : records_) {
            if (!doomed(std::as_const(*record))) continue;
            record.reset();
            any = true;
        }
        if (!any) return;
        std::erase(records_, nullptr);
        forget_indexes();
    }

    /// Changes the table order; the records stay at their addresses.
    template <typename Less>
    void sort(Less less) {
        std::stable_sort(records_.begin(), records_.end(), [&](auto const& a, auto const& b) { return less(*a, *b); });
        forget_indexes();
    }

    void clear() {
        records_ = Storage{};
        refused_ = 0;
        forget_indexes();
    }

    void forget_indexes() {
        indexes_.clear();
        largest_id_ = 0;
        ids_seen_ = 0;
    }

    /// 0 for an empty table.
    std::uint32_t largest_id() const requires requires(Record record) { record.id; }
    {
        for (; ids_seen_ < size(); ++ids_seen_) largest_id_ = std::max(largest_id_, records_[ids_seen_]->id);
        return largest_id_;
    }

    /// The position of the first record whose `key` has this hash and that `matches`.
    template <typename Predicate>
    std::optional<std::size_t> find_position(KeyHash key, std::size_t hash, Predicate matches) const {
        PsdHashIndex const& index = index_by(key);
        for (auto position = index.first(hash); position != PsdHashIndex::kEnd; position = index.next(position)) {
            if (matches((*this)[position])) return position;
        }
        return std::nullopt;
    }

    /// The first record whose `key` has this hash and that `matches`, or null.
    template <typename Predicate>
    Record const* find(KeyHash key, std::size_t hash, Predicate matches) const {
        auto const position = find_position(key, hash, matches);
        return position ? &(*this)[*position] : nullptr;
    }

    /// The position of the first record with this id.
    std::optional<std::size_t> position_of_id(std::uint32_t id) const requires requires(Record record) { record.id; }
    {
        return find_position([](Record const& record) -> std::size_t { return record.id; }, id,
                             [](Record const&) { return true; });
    }

    /// The first record with this id, or null.
    Record const* with_id(std::uint32_t id) const requires requires(Record record) { record.id; }
    {
        auto const position = position_of_id(id);
        return position ? &(*this)[*position] : nullptr;
    }

private:
    PsdHashIndex const& index_by(KeyHash key) const {
        auto entry = indexes_.begin();
        while (entry != indexes_.end() && entry->first != key) ++entry;
        PsdHashIndex& index = (entry != indexes_.end() ? *entry : indexes_.emplace_back(key, PsdHashIndex{})).second;
        while (index.size() < size()) index.append(key((*this)[index.size()]));
        return index;
    }

    Storage records_;
    std::size_t capacity_;
    std::size_t refused_ = 0;
    mutable std::vector<std::pair<KeyHash, PsdHashIndex>> indexes_;
    mutable std::uint32_t largest_id_ = 0;
    mutable std::size_t ids_seen_ = 0;
};

}  // namespace qxeva
