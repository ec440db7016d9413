// Files of records and descriptions that other programs keep locked while they write them.
#include <gmock/gmock.h>

#include "platform/byte_locks.hpp"
#include "platform/clock.hpp"
#include "platform/paths.hpp"
#include "psd_io/pelta/status_codes.hpp"
#include "psd_io/status_codes.hpp"
#include "records/status_codes.hpp"
#include "support/host.hpp"

namespace qxeva {
namespace {

using platform::LockedFile;
using test::contents;
using test::Host;
using testing::ElementsAre;

/// A program that keeps a file locked so long.
struct Writer {
    explicit Writer(std::string const& path) : file{path, LockedFile::Open::kFileCreated} {
        EXPECT_TRUE(file.try_lock(0, 0, LockedFile::Kind::kExclusive));
    }
    LockedFile file;
};

std::int32_t load_at_once(std::vector<std::string> const& records) {
    std::vector<DataSetDescriptor> data_sets(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        data_sets[i].fileType = QX_FILE_COMTRADE;
        data_sets[i].filePath = records[i].c_str();
        data_sets[i].recordUid = "";
    }
    return qx_load_input_data(static_cast<std::int32_t>(data_sets.size()), data_sets.data());
}

/// The demo's records in the home, each with an information file that leaves its keys as they are.
struct HomeRecords {
    explicit HomeRecords(Host const& host) {
        for (auto const& demo : test::demo_records()) {
            records.push_back(host.home.write(platform::file_name(demo), contents(demo)));
            host.home.write(platform::file_name(platform::sibling_path(demo, ".dat")),
                            contents(platform::sibling_path(demo, ".dat")));
            information_files.push_back(
                host.home.write(platform::file_name(platform::sibling_path(demo, ".inf")), "[BXETR]\nVersion=1.0\n"));
        }
    }
    std::vector<std::string> records;
    std::vector<std::string> information_files;
};

/// A record processor keeps the information files of both ends locked while it writes them: the call that queues the
/// records waits for it once, names each file, and the records are diagnosed with the keys of their configurations.
TEST(LockedFiles, HoldUpACallOfTheHostNoLongerThanTheBoundInAllAndEachIsNamed) {
    Host host;
    host.describe(test::demo_description());
    auto const [records, information_files] = HomeRecords{host};
    ASSERT_EQ(qx_start_session(1), QX_OK);
    {
        Writer const first{information_files[0]};
        Writer const second{information_files[1]};
        platform::FakeClock const clock{1'000'000'000};
        std::int64_t const start = platform::now_ms();
        EXPECT_EQ(load_at_once(records), QX_OK);
        EXPECT_GE(platform::now_ms() - start, platform::kLongestLockWaitMs);
        EXPECT_LT(platform::now_ms() - start, platform::kLongestLockWaitMs + 100);
    }
    // The second is tried once, when the wait has been spent on the first.
    auto const kept = [](std::string const& seconds) {
        return ": other processes have kept it locked for " + seconds +
               " s; the record keeps the keys of its configuration file";
    };
    EXPECT_THAT(host.messages.details_of(kInfKeptLocked),
                ElementsAre(information_files[0] + kept("10"), information_files[1] + kept("0")));
    ASSERT_EQ(qx_run_diagnostic(), QX_OK);
    EXPECT_NEAR(Host::results().distance, 18.08, 0.3);
    EXPECT_EQ(qx_end_session(), QX_OK);
}

/// The description's file is named, and not read as a file that holds nothing. The call that reads it waits for its
/// own part, whatever the call before it waited.
TEST(LockedFiles, ADescriptionThatAnotherProgramKeepsLockedIsNamedAfterTheBound) {
    Host host;
    host.describe("");
    std::string const description =
        host.home.write("line.ini", contents(test::source_path("fuzz/corpus/pelta_ini/line.ini")));
    host.set("Psd", "IniFileName", description);
    HomeRecords const home_records{host};
    ASSERT_EQ(qx_start_session(1), QX_OK);
    platform::FakeClock const clock{1'000'000'000};
    {
        Writer const writer{home_records.information_files[0]};
        EXPECT_EQ(load_at_once(home_records.records), QX_OK);
    }
    {
        Writer const writer{description};
        std::int64_t const start = platform::now_ms();
        EXPECT_NE(qx_run_diagnostic(), QX_OK);
        EXPECT_GE(platform::now_ms() - start, platform::kLongestLockWaitMs);
        EXPECT_LT(platform::now_ms() - start, platform::kLongestLockWaitMs + 100);
    }
    EXPECT_EQ(host.messages.detail_of(kPsdCannotOpenImport),
              "Opening PELTA INI file " + description + ": other processes have kept it locked for 10 s");
    EXPECT_EQ(host.messages.detail_of(kPeltaWrongVersion), "") << "nothing of it was read";
    EXPECT_EQ(qx_end_session(), QX_OK);
}

}  // namespace
}  // namespace qxeva
