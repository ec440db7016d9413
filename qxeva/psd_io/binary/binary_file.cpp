// The file: a header with the signature, then for each table its count and its records. Links are stored as ids.
#include "psd_io/binary/binary_file.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/bytes.hpp"
#include "platform/files.hpp"
#include "psd/sorting.hpp"
#include "psd_io/binary/record_layouts.hpp"
#include "psd_io/finish_file.hpp"
#include "psd_io/status_codes.hpp"

namespace qxeva {
namespace {

constexpr char const* kSignature = "PSD BINARY 2.0";
constexpr std::size_t kHeaderSize = 128;

std::size_t gap_before(std::size_t offset, std::size_t alignment) {
    return (alignment - offset % alignment) % alignment;
}

class FieldWriter {
public:
    template <typename... Fields>
    void operator()(Fields const&... fields) {
        (put(fields), ...);
    }
    void text(std::string_view value, std::size_t width) { out_.text(value, width); }
    void align(std::size_t alignment) { out_.zeros(gap_before(bytes().size(), alignment)); }

    void required(PsdObjectHead const* link) { put(link); }
    void id_and_link(std::uint32_t id, PsdObjectHead const* link) { (*this)(id, link); }
    void own(std::uint32_t id, PsdObjectHead const* link) { id_and_link(id, link); }
    void target(PsdObjectReference const& reference) { put(reference.resolved ? reference.object : nullptr); }

    [[nodiscard]] std::string const& bytes() const { return out_.bytes(); }

private:
    template <platform::BinaryField Number>
    void put(Number value) {
        align(sizeof value);
        out_.write(value);
    }
    void put(bool flag) { put<std::uint8_t>(flag ? 1 : 0); }
    template <typename Record>
    void put(Record const* link) {
        put(id_of(link));
    }

    platform::ByteWriter out_;
};

/// A side of a relationship, whose object may lie in a table that is read later.
struct PendingReference {
    PsdObjectReference* reference;
    std::uint32_t id;
};

/// Every link but those of relationships leads to an earlier table, and is restored as it is read. One whose record
/// does not exist becomes empty; where a record cannot do without it, the file counts as damaged, unless the record
/// was left out for want of room: then the record that needs it is left out too.
class FieldReader {
public:
    FieldReader(std::string_view bytes, Psd const& psd) : in_{bytes}, size_{bytes.size()}, psd_{psd} {}

    template <typename... Fields>
    void operator()(Fields&... fields) {
        (get(fields), ...);
    }
    /// The last byte ends the text, whatever it holds.
    void text(std::string& value, std::size_t width) {
        value = in_.text(width - 1);
        in_.skip(1);
    }
    void align(std::size_t alignment) { in_.skip(gap_before(size_ - remaining(), alignment)); }

    template <typename Record>
    void required(Record const*& link) {
        auto const stored = get(link);
        needs(stored, link);
    }
    /// The id is stored twice; the link's counts.
    template <typename Record>
    void id_and_link(std::uint32_t& id, Record const*& link) {
        (*this)(id, link);
        id = id_of(link);
    }
    template <typename Record>
    void own(std::uint32_t& id, Record const*& link) {
        get(id);
        auto const stored = get(link);
        id = id_of(link);
        needs(stored, link);
    }
    void target(PsdObjectReference& reference) {
        auto const id = number<std::uint32_t>();
        if (reference.resolved) pending_.push_back({&reference, id});
    }

    template <platform::BinaryField Number>
    Number number() {
        align(sizeof(Number));
        return in_.read<Number>();
    }
    [[nodiscard]] std::size_t remaining() const { return in_.remaining(); }
    [[nodiscard]] bool intact() const { return intact_ && in_.ok(); }
    [[nodiscard]] std::vector<PendingReference> const& pending() const { return pending_; }

    /// Passes over a record that is left out, keeping its id, so that what needs it is left out as well. Records
    /// begin with their id, if they have one, and their sizes keep the next one aligned.
    template <typename Record>
    void skip(PsdTable<Record> const& table, std::uint32_t record_size) {
        if constexpr (requires(Record record) { record.id; }) {
            left_out_.emplace(&table, number<std::uint32_t>());
            record_size -= sizeof(std::uint32_t);
        }
        in_.skip(record_size);
    }

    /// True when the record just read needs one that was left out; it is then left out, and so is what needs it.
    template <typename Record>
    bool left_out(PsdTable<Record> const& table, Record const& record) {
        if (!std::exchange(orphan_, false)) return false;
        if constexpr (requires { record.id; }) left_out_.emplace(&table, record.id);
        return true;
    }

private:
    /// A record that lacks a link it needs is damage, or left out with the record that it links to.
    template <typename Record>
    void needs(std::uint32_t id, Record const* link) {
        if (link != nullptr) return;
        if (id != 0 && left_out_.contains({table_of<Record>(), id})) {
            orphan_ = true;
        } else {
            intact_ = false;
        }
    }

    template <platform::BinaryField Number>
    void get(Number& value) {
        value = number<Number>();
    }
    void get(bool& flag) { flag = number<std::uint8_t>() != 0; }
    /// What is no finite number counts as not given, so that it cannot spread into the results.
    void get(float& value) {
        value = number<float>();
        if (!std::isfinite(value)) value = 0.0F;
    }
    /// The description's table of the records, or null.
    template <typename Record>
    PsdTable<Record> const* table_of() const {
        PsdTable<Record> const* found = nullptr;
        for_each_table(psd_, [&]<typename Held>(PsdTable<Held> const& table, PsdTableFacts) {
            if constexpr (std::is_same_v<Held, Record>) found = &table;
        });
        return found;
    }
    /// Returns the id that the file holds.
    template <typename Record>
    std::uint32_t get(Record const*& link) {
        auto const id = number<std::uint32_t>();
        auto const* const table = table_of<Record>();
        link = id != 0 && table != nullptr ? table->with_id(id) : nullptr;
        return id;
    }

    platform::ByteReader in_;
    std::size_t size_;
    Psd const& psd_;
    bool intact_ = true;
    bool orphan_ = false;
    std::vector<PendingReference> pending_;
    std::set<std::pair<void const*, std::uint32_t>> left_out_;  ///< the table and the id of each record left out
};

/// How the findings name a record of the file by its number.
template <typename Record>
constexpr char const* described_as = std::is_same_v<Record, PsdFeeder>   ? "feeder"
                                     : std::is_same_v<Record, PsdDevice> ? "device"
                                                                         : "line section";

/// False when the file is cut or damaged. The count is held against the rest of the file before it is believed.
/// Records beyond the table's capacity are left out, with those that need them, and posted once for each table.
template <typename Record>
bool read_table(FieldReader& file, PsdTable<Record>& table, PsdTableFacts facts, bool full_capacity, Psd& psd,
                std::string const& path) {
    auto const count = file.number<std::uint32_t>();
    if (!file.intact() || count > file.remaining() / facts.record_size) return false;

    auto const capacity = static_cast<std::uint32_t>(table.capacity());
    std::uint32_t const kept = std::min(count, capacity);
    std::uint32_t const room = std::max(kept, full_capacity ? capacity : 0);
    if (room != 0) {
        QX_TRACE(3, "  %8u bytes for %u %s (%u needed)\n", room * facts.record_size, room, facts.name, count);
        psd.bytes_allocated += room * facts.record_size;
    }
    std::size_t orphans = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (i >= kept) {
            file.skip(table, facts.record_size);
            table.count_refused();
            continue;
        }
        Record& record = table.append({});
        binary_layout::record(file, record);
        // Numbered as the file holds them, whatever is left out before.
        if constexpr (std::is_same_v<Record, PsdLineSection> || std::is_same_v<Record, PsdFeeder> ||
                      std::is_same_v<Record, PsdDevice>) {
            record.described_at = str_printf("%s / %s %u", path.c_str(), described_as<Record>, i + 1);
        }
        if (!file.left_out(table, record)) continue;
        table.pop_back();
        ++orphans;
    }
    if (count == 0 && (std::is_same_v<Record, PsdDevice> || std::is_base_of_v<PsdChannel, Record>)) {
        QX_TRACE(3, "  No %s\n", facts.name);
    }
    if (count > kept) {
        msg_number_printf(facts.when_full, MsgLevel::kError, "%s: only the first %u of its %u %s are read",
                          path.c_str(), kept, count, facts.name);
    }
    if (orphans > 0) {
        msg_number_printf(kPsdBelongingLeftOut, MsgLevel::kError, "%s: %zu %s are left out with what they belong to",
                          path.c_str(), orphans, facts.name);
    }
    return file.intact();
}

PsdObjectHead const* find_object(Psd const& psd, PsdObjectType type, std::uint32_t id) {
    switch (type) {
        case PsdObjectType::kFamily: return psd.families.with_id(id);
        case PsdObjectType::kStation: return psd.stations.with_id(id);
        case PsdObjectType::kBay: return psd.bays.with_id(id);
        case PsdObjectType::kLine: return psd.lines.with_id(id);
        case PsdObjectType::kDevice: return psd.devices.with_id(id);
        default: return nullptr;
    }
}

/// Completes the links, and builds the sort indexes: by id, unless another order has been chosen.
void PsdRestoreLinks(Psd& psd, std::span<PendingReference const> pending) {
    QX_TRACE(4, "Restoring links of PSD children to parents\n");
    QX_TRACE(4, "Restoring additional PSD links\n");
    for (auto const [reference, id] : pending) {
        reference->object = id != 0 ? find_object(psd, reference->object_type, id) : nullptr;
        if (reference->object != nullptr) continue;
        // A right on something that is gone applies to nothing, never to everything.
        reference->resolved = false;
        reference->scope = PsdReferenceScope::kNone;
    }
    QX_TRACE(4, "Restoring PSD links to configuration versions\n");
    QX_TRACE(4, "Re-sorting PSD objects\n");
    PsdSortMode const chosen = psd.sort_mode;
    if (chosen == PsdSortMode::kNone) PsdSetSortMode(psd, PsdSortMode::kById);
    sort_all(psd);
    PsdSetSortMode(psd, chosen);
}

Status check_header(std::string_view bytes) {
    if (bytes.size() < kHeaderSize) return kPsdBinaryFileDamaged;
    std::string const signature = platform::ByteReader{bytes}.text(kHeaderSize);
    if (signature == kSignature) return kOk;
    QX_TRACE(3, "Binary PSD file signature: '%s' expected, '%s' found\n", kSignature, signature.c_str());
    return kPsdWrongSignature;
}

Status read_tables(Psd& psd, std::string_view bytes, bool full_capacity, std::string const& path) {
    QX_TRACE(3, "Memory allocation on loading PSD binary file:\n");
    FieldReader file{bytes, psd};
    bool intact = true;
    for_each_table(psd, [&](auto& table, PsdTableFacts facts) {
        intact = intact && read_table(file, table, facts, full_capacity, psd, path);
    });
    if (!intact) return kPsdBinaryFileDamaged;

    trace_allocated_total(psd);
    PsdRestoreLinks(psd, file.pending());
    psd.last_node_id = psd.nodes.largest_id();
    psd.last_branch_id = psd.branches.largest_id();
    psd.last_coupling_id = psd.section_couplings.largest_id();
    QX_TRACE(4, "PSD pointers have been regenerated.\n");
    QX_TRACE(4, "Binary PSD file has been closed.\n");
    return kOk;
}

}  // namespace

Status PsdSaveBinary(Psd const& psd, std::string const& path) {
    msg_number_printf(kPsdSavingBinary, MsgLevel::kStatement, "File name: '%s'", path.c_str());
    FieldWriter image;
    image.text(kSignature, kHeaderSize);
    for_each_table(psd, [&](auto const& table, PsdTableFacts) {
        image(static_cast<std::uint32_t>(table.size()));
        for (auto const& record : table) binary_layout::record(image, record);
    });

    platform::File file{path, platform::OpenMode::kWrite};
    if (!file.is_open()) return kPsdCannotCreateFile;
    return file.write(image.bytes()) ? finish_file(file) : kPsdWriteFailed;
}

Status PsdLoadBinary(Psd& psd, std::string const& path, bool full_capacity) {
    msg_number_printf(kPsdLoadingBinary, MsgLevel::kStatement, "File name: '%s'", path.c_str());
    auto const bytes = platform::read_named_file(path);
    if (!bytes) return kPsdCannotOpenBinaryFile;
    if (Status const status = check_header(*bytes); status != kOk) return status;

    PsdFree(psd);
    Status const status = read_tables(psd, std::string_view{*bytes}.substr(kHeaderSize), full_capacity, path);
    if (status != kOk) PsdFree(psd);
    return status;
}

}  // namespace qxeva
