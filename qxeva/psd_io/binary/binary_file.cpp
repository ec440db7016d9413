// The file: a header with the signature, then for each table its count and its records. Links are stored as ids.
#include "psd_io/binary/binary_file.hpp"

#include <algorithm>
#include <cmath>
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
/// does not exist becomes empty; where a record cannot do without it, the file counts as damaged.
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
        get(link);
        intact_ = intact_ && link != nullptr;
    }
    /// The id is stored twice; the link's counts.
    template <typename Record>
    void id_and_link(std::uint32_t& id, Record const*& link) {
        (*this)(id, link);
        id = id_of(link);
    }
    template <typename Record>
    void own(std::uint32_t& id, Record const*& link) {
        id_and_link(id, link);
        intact_ = intact_ && link != nullptr;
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

private:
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
    template <typename Record>
    void get(Record const*& link) {
        auto const id = number<std::uint32_t>();
        link = nullptr;
        for_each_table(psd_, [&]<typename Held>(PsdTable<Held> const& table, PsdTableFacts) {
            if constexpr (std::is_same_v<Held, Record>) link = id != 0 ? table.with_id(id) : nullptr;
        });
    }

    platform::ByteReader in_;
    std::size_t size_;
    Psd const& psd_;
    bool intact_ = true;
    std::vector<PendingReference> pending_;
};

/// False when the file is cut or damaged. The count is held against the rest of the file before it is believed.
template <typename Record>
bool read_table(FieldReader& file, PsdTable<Record>& table, PsdTableFacts facts, bool full_capacity, Psd& psd) {
    auto const count = file.number<std::uint32_t>();
    if (!file.intact() || count > file.remaining() / facts.record_size) return false;

    std::uint32_t const room = std::max(count, full_capacity ? static_cast<std::uint32_t>(table.capacity()) : 0);
    if (room != 0) {
        QX_TRACE(3, "  %8u bytes for %u %s (%u needed)\n", room * facts.record_size, room, facts.name, count);
        psd.bytes_allocated += room * facts.record_size;
    }
    for (std::uint32_t i = 0; i < count; ++i) binary_layout::record(file, table.append({}));
    if (count == 0 && (std::is_same_v<Record, PsdDevice> || std::is_base_of_v<PsdChannel, Record>)) {
        QX_TRACE(3, "  No %s\n", facts.name);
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

Status read_tables(Psd& psd, std::string_view bytes, bool full_capacity) {
    QX_TRACE(3, "Memory allocation on loading PSD binary file:\n");
    FieldReader file{bytes, psd};
    bool intact = true;
    for_each_table(psd, [&](auto& table, PsdTableFacts facts) {
        intact = intact && read_table(file, table, facts, full_capacity, psd);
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
    auto const bytes = platform::read_file(path);
    if (!bytes) return kPsdCannotOpenBinaryFile;
    if (Status const status = check_header(*bytes); status != kOk) return status;

    PsdFree(psd);
    Status const status = read_tables(psd, std::string_view{*bytes}.substr(kHeaderSize), full_capacity);
    if (status != kOk) {
        PsdFree(psd);
        return status;
    }
    std::size_t number = 0;
    for (auto& section : psd.line_sections) {
        section.described_at = str_printf("%s / line section %zu", path.c_str(), ++number);
    }
    return kOk;
}

}  // namespace qxeva
