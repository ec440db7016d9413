#include "kd_dat/frame/guard.hpp"

#include <algorithm>
#include <utility>

#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/server_start.hpp"
#include "kd_dat/frame/table_buffer.hpp"
#include "kd_dat/frame/transactions.hpp"
#include "kd_dat/stand_ins/sql_client.hpp"
#include "platform/boundary.hpp"

namespace kd_dat {
namespace {

int call_depth = 0;
std::uint64_t host_calls = 0;

/// Runs at the first call, not when the library is loaded: it reads the settings, and a host that is linked against
/// the library must have the chance to say where they are.
void DllMain() {
    if (std::exchange(module_state.attached, true)) return;
    setBufferState(BufferState::kInitialise);
    adminServer(kAttach, 0);
}

}  // namespace

std::int32_t guarded_wide(Required arguments, ExportBody body) noexcept {
    if (std::ranges::count(arguments, nullptr) > 0) return KD_WRONG_PARAMETER;
    bool const from_host = call_depth++ == 0;
    if (from_host) ++host_calls;
    std::int64_t const rows_before = from_host ? DqRowsChanged() : 0;
    auto const result = platform::guarded<std::int32_t>(KD_OUT_OF_MEMORY, KD_SQL_ERROR, [&]() -> std::int32_t {
        try {
            DllMain();
            return body();
        } catch (Failure const& failure) {
            return failure.code;
        }
    });
    --call_depth;
    // Rows in memory would answer for a database that has gone; without them every later read fails as it should.
    if (from_host && result < 0 && DqGetGlobal() == kSqlFileReplaced) forget_buffered_rows();
    // Only the host's own call is a whole store: one that it makes through another export fails that one too.
    if (from_host && result < 0 && DqRowsChanged() != rows_before && module_state.refused_store == 0) {
        module_state.refused_store = static_cast<KdStatus>(result);
    }
    return result;
}

std::uint64_t host_call_number() { return host_calls; }

}  // namespace kd_dat
