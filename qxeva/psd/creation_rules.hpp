#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "psd/definitions.hpp"
#include "psd/lookup.hpp"

// What the creation operations have in common. Nothing outside them includes this file.

namespace qxeva::creation {

inline void limit(std::string& text, std::size_t length = kPsdNameLength) {
    if (text.size() > length) text.resize(length);
}

inline std::string as_label(std::string const& text) { return text.substr(0, kPsdLabelLength); }

/// Begins a record with its name and label as they will be stored, so that duplicates are sought by these.
template <typename Record, typename Definition>
Record named(Definition const& definition) {
    Record record;
    record.name = definition.name.substr(0, kPsdNameLength);
    record.label = as_label(definition.label);
    return record;
}

/// True when the table is full, which the table then counts against itself.
template <typename Record>
bool refused_for_room(PsdTable<Record>& table) {
    if (!table.full()) return false;
    table.count_refused();
    return true;
}

/// The checks that every named record begins with.
template <typename Record, typename Definition>
Status check_room_and_head(PsdTable<Record>& table, Status when_full, Definition const& definition,
                           bool needs_label = true) {
    if (refused_for_room(table)) return when_full;
    if (definition.name.empty()) return kPsdNameMissing;
    if (needs_label && definition.label.empty()) return kPsdLabelMissing;
    return kOk;
}

/// Links the record that `find` gives for `name`. False when a name is given and no record has it.
template <typename Linked, typename Find>
bool link_if_named(Linked const*& link, std::string_view name, Psd const& psd, Find find) {
    link = name.empty() ? nullptr : find(psd, name);
    return name.empty() || link;
}

/// The same, but inside `parent` when there is one.
template <typename Linked, typename FindWithin, typename FindAnywhere>
bool link_within(Linked const*& link, std::string_view name, PsdObjectHead const* parent, Psd const& psd,
                 FindWithin find_within, FindAnywhere find_anywhere) {
    if (!parent || name.empty()) return link_if_named(link, name, psd, find_anywhere);
    link = find_within(psd, parent->name, name);
    return link != nullptr;
}

/// Links a station that must be named.
inline Status link_station(PsdStation const*& link, std::string_view name, Psd const& psd) {
    if (name.empty()) return kPsdStationNameMissing;
    return link_if_named(link, name, psd, PsdFindStationByName) ? kOk : kPsdStationNotFound;
}

/// Copies the values that a record and its definition share.
template <typename Data>
void set_data(std::type_identity_t<Data>& record, Data const& data) {
    record = data;
}

/// Copies the bookkeeping and makes its version links. Only some records can be obsolete; these take the flag
/// themselves.
void set_bookkeeping(PsdBookkeeping& record, Psd const& psd, PsdBookkeepingDefinition const& definition);

template <typename Record>
Status append(Psd& psd, PsdTable<Record>& table, Record& record, std::size_t* position) {
    if (position) *position = table.size();
    table.append(std::move(record));
    psd.sorted = false;
    return kOk;
}

template <typename Record>
Status append_with_next_id(Psd& psd, PsdTable<Record>& table, Record& record, std::size_t* position) {
    record.id = table.largest_id() + 1;
    return append(psd, table, record, position);
}

}  // namespace qxeva::creation
