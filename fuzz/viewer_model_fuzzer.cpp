/*
 * Writes the input to one file and reads it by two independent paths: the record queue, for a
 * start time, and the model reader, for the header, one record and the state table.
 */
#include "records/record_queue.hpp"
#include "records/viewer_model.hpp"
#include "support/files.hpp"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    using namespace qxeva;
    static test::TempDirectory const directory;

    std::string const path = directory.write("x.PVL", test::as_text(data, size));
    RecordQueue queue;
    if (dfq_queue_dat(queue, QueuedFileKind::DFQ_PVL, path) == kOk) (void)queue.front().times.start_instant();

    platform::File file;
    PeltaModelHeader header;
    // The state table is read with this header.
    if (PeltaModelOpen(file, path, header) != kOk) return 0;
    PeltaModelRecord71 record;
    PeltaModelReadRecord(file, record);
    std::vector<RecordState> states;
    PeltaModelReadStateTable(file, header, states);
    return 0;
}
