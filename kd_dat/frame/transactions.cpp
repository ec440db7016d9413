#include "kd_dat/frame/transactions.hpp"

#include <utility>

#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/statements.hpp"
#include "kd_dat/frame/table_buffer.hpp"
#include "kd_dat/frame/trace.hpp"
#include "platform/notices.hpp"
#include "platform/strings.hpp"

namespace kd_dat {
namespace {

constexpr int kHighestAccess = 3;
constexpr int kHighestIsolationLevel = 3;

void roll_back() {
    module_state.refused_store = 0;
    forget_buffered_rows();
    execute("ROLLBACK;");
}

/// A call that failed halfway has left part of its rows in the transaction, and a commit would store them as if they
/// were whole: the transaction is rolled back instead, and the commit fails.
void refuse_part_of_a_store() {
    KdStatus const refused = std::exchange(module_state.refused_store, KdStatus{0});
    if (refused == 0) return;
    roll_back();
    std::string const text = platform::str_printf(
        "the transaction holds part of a store that failed with %d after it had changed rows, so it was rolled "
        "back and nothing of it is stored: store again",
        refused);
    trace_note(text);
    platform::notify("Error: " + text);
    fail(KD_SQL_ERROR);
}

void commit() {
    refuse_part_of_a_store();
    SqlStatus const status = send("COMMIT;");
    if (status < 0) forget_buffered_rows();
    check_sql(status);
    // Events from a snapshot may be older than the stamp under which they were buffered.
    if (std::exchange(module_state.snapshot_reads, false)) discard({Buffer::kEvents});
    publish_buffer_changes();
}

}  // namespace

void forget_buffered_rows() {
    getAllRegion(nullptr, -1);
    setBufferState(BufferState::kDiscard);
}

}  // namespace kd_dat

using namespace kd_dat;

KdStatus beginTransaction(int16_t access, int16_t isolation_level) {
    return guarded({}, [&] {
        trace_line("Funktion beginTransaction.");
        if (access < KD_READ_ONLY || access > kHighestAccess) fail(KD_WRONG_PARAMETER);
        if (isolation_level < 0 || isolation_level > kHighestIsolationLevel) fail(KD_WRONG_PARAMETER);
        if (access % 2 == 1) {
            if (GetQBVersion() == 4) GetQbV4DatabaseInfo(nullptr);
            module_state.write_transaction = true;
        }
        if (isolation_level >= kRepeatableRead) module_state.snapshot_reads = true;
        execute(platform::str_printf("SET TRANSACTION read %s, ISOLATION LEVEL %d;",
                                     access == KD_READ_ONLY ? "ONLY" : "write", isolation_level));
    });
}

KdStatus save_db(int16_t mode) {
    return guarded({}, [&] {
        trace_line("Funktion save_db. dwMode : %d", mode);
        bool const was_writing = std::exchange(module_state.write_transaction, false);
        if (mode == KD_COMMIT) commit();
        if (mode == KD_ROLLBACK) roll_back();
        return was_writing && GetQBVersion() == 4 ? checkFreeDiskSpace() : KdStatus{KD_OK};
    });
}

int16_t IsWriteTransactionOpen() { return module_state.write_transaction ? 1 : 0; }
