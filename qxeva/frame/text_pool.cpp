/*
 * Holds the text entries in one pool with two indexes, messages by number and phrases by default
 * text; the other lookups scan the entries in order. textpool_load() adds a file and
 * textpool_free() empties the pool, but a pool that stems from one faultless file moves to a
 * spare, from which the next load of the same bytes takes it back. textpool_write_headers() goes
 * through the entries once for the file names and once more for each file.
 */
#include "frame/text_pool.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "frame/strings.hpp"
#include "frame/text_pool_file.hpp"
#include "platform/files.hpp"
#include "platform/notices.hpp"
#include "platform/text_file.hpp"

namespace qxeva {
namespace {

constexpr std::size_t kMostEntries = 2500;
constexpr std::size_t kMostHeaderFiles = 30;

struct Pool {
    /// The file's bytes when the pool holds what a read of them alone gave without a notice.
    std::optional<std::string> source;
    // The indexes point into this deque, which keeps its elements in place as it grows at the end;
    // a vector would move them and leave the pointers dangling.
    std::deque<TextPoolEntry> entries;
    std::unordered_map<Status, TextPoolEntry const*> messages;
    std::unordered_map<std::string, TextPoolEntry const*> phrases;  ///< by default text in upper case

    void add(TextPoolEntry&& read) {
        auto const& entry = entries.emplace_back(std::move(read));
        // try_emplace keeps what is there, so of two messages with one number the earlier is
        // found. The same holds for phrases.
        if (entry.type == TextPoolType::kErrorMessage) messages.try_emplace(entry.value, &entry);
        if (entry.type == TextPoolType::kString) phrases.try_emplace(to_upper(entry.text.by_default), &entry);
    }
};

/// Never destroyed, since a host may end its last session from a static destructor of its own.
Pool& pool() {
    static auto* const instance = new Pool;
    return *instance;
}

/// The pool of the session before, which a session that finds the same bytes takes back instead of reading them
/// again: every session loads the pool, and mostly from the file the one before read. A deque keeps its entries in
/// place when it moves, so the indexes stay true.
Pool& spare_pool() {
    static auto* const instance = new Pool;
    return *instance;
}

template <class Index, class Key>
TextPoolEntry const* look_up(Index const& index, Key const& key) {
    auto const found = index.find(key);
    return found == index.end() ? nullptr : found->second;
}

TextPoolEntry const* find_by_define(TextPoolType type, std::string_view define) {
    auto const found = std::ranges::find_if(pool().entries, [&](TextPoolEntry const& entry) {
        return entry.type == type && equals_ignoring_case(entry.define, define);
    });
    // An empty name would match the entries that have none, so it gives null whatever the search
    // found.
    return define.empty() || found == pool().entries.end() ? nullptr : &*found;
}

void write_define(platform::TextWriter& file, TextPoolEntry const& entry, std::string_view language) {
    if (entry.define.empty() || entry.type == TextPoolType::kUnrecognised) return;
    bool const is_phrase = entry.type == TextPoolType::kString;
    // A phrase is left out for a language that the pool lacks, while numbers are still written,
    // with their default text as the comment.
    if (is_phrase && !pool_language_index(language)) return;

    if (is_phrase) {
        file.printf("#define %-40s  \"%s\"", entry.define.c_str(), entry.text.in(language).c_str());
    } else {
        file.printf("#define %-35s  %5d", entry.define.c_str(), entry.value);
    }
    // A phrase has its text as the value and so takes its help as the comment; the others have a
    // number as the value and take their text.
    auto const& comment = (is_phrase ? entry.help : entry.text).in(language);
    file.write(comment.empty() ? "\n" : " // " + comment + '\n');
}

std::vector<std::string> header_file_names() {
    std::vector<std::string> names;
    for (auto const& entry : pool().entries) {
        // Names that differ only in letter case are one file, under the spelling met first.
        auto const is_its_file = [&](auto const& name) { return equals_ignoring_case(name, entry.headerFile); };
        if (entry.headerFile.empty() || std::ranges::any_of(names, is_its_file)) continue;
        if (names.size() < kMostHeaderFiles) {
            names.push_back(entry.headerFile);
        } else {
            platform::notify("Warning: too many header files, '" + entry.headerFile + "' cannot be created\n");
        }
    }
    return names;
}

}  // namespace

std::string const& PoolText::in(std::string_view language) const {
    auto const index = pool_language_index(language);
    return index && !by_language[*index].empty() ? by_language[*index] : by_default;
}

Status textpool_load(std::string const& path) {
    bool const was_empty = pool().entries.empty();
    std::optional<std::string> bytes = platform::read_file(path);
    // The spare holds one file alone, so it may only replace an empty pool. Without the test of
    // bytes, an unread file would equal a spare that has no source, as both are empty optionals.
    if (was_empty && bytes && spare_pool().source == bytes) {
        pool() = std::exchange(spare_pool(), {});
        return kOk;
    }
    bool quiet = false;
    // The limit is for the whole pool: with 2400 entries loaded, this file may add 100.
    Status const status = read_text_pool_file(
        path, bytes, kMostEntries - pool().entries.size(), [](TextPoolEntry&& entry) { pool().add(std::move(entry)); },
        quiet);
    // Bytes are kept only if they alone account for the whole pool. A read that gave a notice is
    // not kept, so the next load reads the file again and can give it again. A further load on top
    // of a filled pool clears the source.
    pool().source = was_empty && status == kOk && quiet ? std::move(bytes) : std::nullopt;
    return status;
}

void textpool_free() {
    // Only a pool with a source can be matched to a file later. It replaces the spare; a pool
    // without one is cleared and leaves the spare as it is.
    if (pool().source) {
        spare_pool() = std::exchange(pool(), {});
        return;
    }
    pool().messages.clear();
    pool().phrases.clear();
    pool().entries.clear();
}

TextPoolEntry const* textpool_get_message(Status number) { return look_up(pool().messages, number); }

TextPoolEntry const* textpool_find_define(std::string_view define) {
    return find_by_define(TextPoolType::kErrorMessage, define);
}

TextPoolEntry const* textpool_get_string(std::string_view key) { return find_by_define(TextPoolType::kString, key); }

TextPoolEntry const* textpool_get_by_text(std::string_view default_text) {
    return default_text.empty() ? nullptr : look_up(pool().phrases, to_upper(default_text));
}

std::optional<std::string> textpool_get_code_text(std::optional<std::string_view> family, std::int32_t code,
                                                  std::string_view language) {
    for (auto const& entry : pool().entries) {
        if (entry.type != TextPoolType::kCode || entry.value != code) continue;
        // Families may share a code; without a family the first entry with that code gives the
        // text.
        if (!family || equals_ignoring_case(entry.family, *family)) return entry.text.in(language);
    }
    return std::nullopt;
}

Status textpool_write_headers(std::string_view language) {
    if (language.empty()) {
        platform::notify("Error: No language code\n");
        return kPoolHeadersNoLanguage;
    }
    for (auto const& name : header_file_names()) {
        platform::TextWriter file{name};
        for (auto const& entry : pool().entries) {
            if (equals_ignoring_case(entry.headerFile, name)) write_define(file, entry, language);
        }
        // The first file that fails ends the work: those before it stay written, and those after
        // it are not begun.
        if (!file.close()) {
            platform::notify("Error: cannot create/append to header file '" + name + "'\n");
            return kPoolHeaderNotWritten;
        }
    }
    return kOk;
}

}  // namespace qxeva
