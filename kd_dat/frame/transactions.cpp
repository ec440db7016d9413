#include "kd_dat/frame/transactions.hpp"

#include <utility>

#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/statements.hpp"
#include "kd_dat/frame/table_buffer.hpp"

namespace kd_dat {
namespace {

constexpr int kHighestAccess = 3;
constexpr int kHighestIsolationLevel = 3;

void commit() {
    SqlStatus const status = send("COMMIT;");
    if (status < 0) forget_buffered_rows();
    check_sql(status);
    // Events from a snapshot may be older than the stamp under which they were buffered.
    if (std::exchange(module_state.snapshot_reads, false)) discard({Buffer::kEvents});
    publish_buffer_changes();
}

void roll_back() {
    forget_buffered_rows();
    execute("ROLLBACK;");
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
