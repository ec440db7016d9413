#include <benchmark/benchmark.h>

#include "eva_algorithms/algorithm_tables.hpp"
#include "support/message_log.hpp"
#include "support/short_line.hpp"

namespace qxeva::test {
namespace {

/// The derived quantities of all states of one feeder. The time for each state should not grow with their number.
void derived_quantities(benchmark::State& timer) {
    MessageLog const quiet;
    ElementBench bench;
    auto const states = static_cast<StateIndex>(timer.range(0));
    for (StateIndex state = 0; state < states; ++state) bench.add_state(ShortLine{.load_angle = 10}.load());
    for ([[maybe_unused]] auto const iteration : timer) {
        bench.feeder.components_at_offset_search = 0;
        for (StateIndex state = 0; state < states; ++state) {
            run_rows(feeder_rows::pre_processing(), bench.context, bench.feeder, state,
                     feeder_profile(bench.feeder, state));
        }
    }
    timer.SetItemsProcessed(timer.iterations() * states);
}
BENCHMARK(derived_quantities)->Arg(4)->Arg(32)->Arg(256);

}  // namespace
}  // namespace qxeva::test
