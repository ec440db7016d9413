#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kd_dat/stand_ins/sql_types.hpp"
#include "platform/files.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace kd_dat {

/// Travels inside the SQL client only; its operations turn it into their status.
struct SqlFailure : std::runtime_error {
    SqlFailure(SqlStatus code, std::string const& message) : std::runtime_error{message}, status{code} {}
    SqlStatus status;
};

/// A statement that is compiled once and kept for the life of its session.
struct PreparedStatement {
    struct Finalise {
        void operator()(sqlite3_stmt* statement) const;
    };
    std::unique_ptr<sqlite3_stmt, Finalise> handle;
    std::vector<std::string> parameter_names;  ///< without the colon
    bool writes = false;
    bool in_use = false;
};

struct ReturnStatement {
    void operator()(PreparedStatement* statement) const;
};
/// The loan of a prepared statement. It ends before its session does.
using Statement = std::unique_ptr<PreparedStatement, ReturnStatement>;

struct TransactionMode {
    bool read_only = false;
    int isolation_level = kReadCommitted;
};

/// How much of its file the log keeps once every reader has moved past it. It only grows beyond this while a read
/// transaction holds an old snapshot, whose pages the log must keep until it ends.
inline constexpr std::int64_t kLogBytesKept = 16 << 20;

/// One open database file, its prepared statements and its transaction. Closing it rolls back.
///
/// One process at a time holds the write lock, from its first write to its commit; readers never wait. At the levels 0
/// and 1 each read sees all that is committed. At 2 and 3 the reads share one snapshot until the first write, which
/// exchanges it for the write lock: to refuse the write because others have committed since could lose a recording.
///
/// A commit succeeds only when its pages went to the files that the path names: a file found removed or replaced while
/// the session is open fails every statement from then on. The files are looked at before and after each commit that
/// writes; a log or index that goes once COMMIT has synced the log leaves that commit standing, and fails the next
/// statement. A database on a read-only medium is read as it stands and never written.
class SqlSession {
public:
    /// `patience` is how long a statement waits for another process's lock. The file must exist.
    SqlSession(std::string const& path, std::chrono::milliseconds patience);

    /// A snapshot older than this fails the statement that would read from it, and those behind it until the
    /// transaction ends. Zero for no limit.
    void set_longest_snapshot(std::chrono::milliseconds longest) { longest_snapshot_ = longest; }

    /// Lends the statement for this text, with the transaction begun that it needs.
    Statement prepare(std::string_view text);
    /// False at the end of the rows.
    bool step(PreparedStatement& statement);
    [[nodiscard]] int rows_changed() const;
    /// The rows that statements have inserted, updated or deleted since the session began.
    [[nodiscard]] std::int64_t rows_changed_in_all() const;

    /// Runs statements of the client's own, outside the cache and without beginning a transaction.
    void run_script(std::string const& script);
    /// The first value of such a statement, as text.
    std::string ask(std::string const& query);

    /// Holds until the transaction ends.
    void set_mode(TransactionMode mode) { mode_ = mode; }
    [[nodiscard]] bool is_read_only() const { return mode_.read_only; }
    void take_write_lock();
    void commit();
    void rollback();

private:
    enum class Transaction {
        kNone,
        kSnapshot,
        kWriting,
        kLost,     ///< SQLite has rolled back by itself (a full disk); a commit must not look like a success
        kExpired,  ///< the snapshot was ended for its age; the reads of the transaction can no longer agree
    };
    /// The database file, its log and the log's index, as far as they are there.
    using Files = std::array<std::optional<platform::FileIdentity>, 3>;
    struct Close {
        void operator()(sqlite3* database) const;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    PreparedStatement compile(std::string_view text);
    Statement lend(std::string_view text);
    void run(std::string_view text);
    [[noreturn]] void fail();
    [[nodiscard]] Files files() const;
    static constexpr std::size_t kDatabaseFile = 0;
    /// The first of the files that the session has open which its path no longer names.
    [[nodiscard]] std::optional<std::size_t> first_file_gone() const;
    [[nodiscard]] SqlFailure file_gone(std::size_t file) const;
    /// Fails, from now on, when one of the files that the session has open is no longer the one that its path names.
    void expect_own_files();
    /// Fails every statement once a file is known to have gone.
    void expect_no_file_gone() const {
        if (gone_) throw file_gone(*gone_);
    }
    void look_after_commit();
    void expect_young_snapshot();

    std::string path_;
    bool read_only_medium_;
    std::unique_ptr<sqlite3, Close> database_;
    Files files_;
    std::optional<std::size_t> gone_;
    std::chrono::milliseconds longest_snapshot_{0};
    std::int64_t snapshot_begun_ms_ = 0;
    std::unordered_multimap<std::string, PreparedStatement, TextHash, std::equal_to<>> statements_;
    TransactionMode mode_;
    Transaction transaction_ = Transaction::kNone;
};

/// Whether a failure only means that another process holds a lock.
bool is_busy(SqlFailure const& failure);
/// Whether a failure means that the file holds no database, or a damaged one.
bool is_no_database(SqlFailure const& failure);

}  // namespace kd_dat
