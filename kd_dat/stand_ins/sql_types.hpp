#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kd_dat {

/// The result of every operation of the SQL client. Negative is an error.
using SqlStatus = std::int16_t;

inline constexpr SqlStatus kSqlOk = 0;
/// No (further) row was fetched, or an UPDATE or DELETE matched none.
inline constexpr SqlStatus kSqlNoRow = 100;
inline constexpr SqlStatus kSqlNoServer = -10;
inline constexpr SqlStatus kSqlNoSchema = -11;
inline constexpr SqlStatus kSqlMisuse = -12;
inline constexpr SqlStatus kSqlReadOnly = -13;
inline constexpr SqlStatus kSqlTransactionLost = -14;
inline constexpr SqlStatus kSqlDamaged = -15;
inline constexpr SqlStatus kSqlIllegalCursor = -16;
inline constexpr SqlStatus kSqlNoDatabase = -17;
inline constexpr SqlStatus kSqlFileReplaced = -18;
inline constexpr SqlStatus kSqlSnapshotTooOld = -19;
/// Any other error of SQLite is this, less its primary result code.
inline constexpr SqlStatus kSqlEngineErrors = -100;
inline constexpr SqlStatus kSqlDuplicateKey = -1024;

// Isolation levels. From the second on, the reads of a transaction share one snapshot.
inline constexpr int kReadCommitted = 1;
inline constexpr int kRepeatableRead = 2;

enum class HostType : std::uint8_t {
    kText = 1,  ///< up to a NUL or `length` characters; a fetch fills the rest of the array with NULs
    kInt8 = 3,
    kInt16 = 7,
    kInt32 = 9,
    kFloat = 11,
    kDouble = 12,
    kBlob = 22,        ///< a BlobReference
    kBytes = 23,       ///< exactly `length` bytes of any value
    kIndicator = 135,  ///< 16 bits, negative when the entry before it is NULL
};

/// A value for the `:name` of a statement. It need not be aligned.
struct InputVariable {
    HostType type;
    std::uint16_t length;
    std::string_view name;
    void const* value;
};

/// Where the next selected column goes. It need not be aligned. NULL reads as 0, as empty, or as no blob.
struct OutputVariable {
    HostType type;
    std::uint16_t length;
    void* value;
};

using InputList = std::span<InputVariable const>;
using OutputList = std::span<OutputVariable const>;

/// Names a blob that is staged in memory. A created one lasts until a statement has stored it, a fetched one until its
/// cursor moves on.
struct BlobReference {
    std::uint64_t id = 0;  ///< 0 for none
    std::uint64_t reserved = 0;
};
static_assert(sizeof(BlobReference) == 16);

}  // namespace kd_dat
