#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/module_state.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/frame/texts.hpp"
#include "platform/global_memory.hpp"
#include "tests/kd_dat/scratch_installation.hpp"

// Both sides are copied, because GoogleTest would bind a reference to the misaligned field of a packed record.
#define EXPECT_FIELD(field, expected) EXPECT_EQ(+(field), +(expected))
#define ASSERT_OK(call) ASSERT_EQ(call, KD_OK)
#define EXPECT_OK(call) EXPECT_EQ(call, KD_OK)

namespace kd_dat::test {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

/// An installation that nobody is connected to. A test must free all the global memory that it is given.
class Installation : public testing::Test, public ScratchInstallation {
protected:
    void TearDown() override { EXPECT_EQ(platform::global_block_count(), blocks_before_); }

    /// The trace and the messages that these steps write.
    static std::string trace_of(std::function<void()> const& steps) {
        module_state.trace_level = 1;
        testing::internal::CaptureStderr();
        steps();
        module_state.trace_level = 0;
        return testing::internal::GetCapturedStderr();
    }

private:
    std::size_t blocks_before_ = platform::global_block_count();
};

class Database : public Installation {
protected:
    void SetUp() override { ASSERT_OK(connect_db()); }

    /// Commits, and runs the SQL from outside. The module then knows nothing of the tables.
    std::string committed(std::string const& script) {
        EXPECT_OK(save_db(KD_COMMIT));
        EXPECT_OK(save_db(KD_ROLLBACK));
        return sql(script);
    }
};

/// Runs each test with the table buffers on and off.
class EitherWay : public Database, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        write_setting("EnableCache", GetParam() ? 1 : 0);
        Database::SetUp();
    }
};

#define RUN_EITHER_WAY(Suite)                                 \
    INSTANTIATE_TEST_SUITE_P(Buffers, Suite, testing::Bool(), \
                             [](auto const& run) { return std::string{run.param ? "On" : "Off"}; })

/// Another process, which connects and runs its steps when it is told to. It must be made while this one is not
/// connected, for an open SQLite file must not cross a fork.
class OtherProcess {
public:
    explicit OtherProcess(std::function<bool()> const& steps) {
        int ends[2];
        EXPECT_EQ(::pipe(ends), 0);
        id_ = ::fork();
        if (id_ == 0) {
            char go = 0;
            ::close(ends[1]);
            bool const good = ::read(ends[0], &go, 1) == 1 && connect_db() == KD_OK && steps();
            if (go != 0) disconnect_db();
            ::_exit(good ? 0 : 1);
        }
        ::close(ends[0]);
        start_ = ends[1];
    }

    void start() const {
        EXPECT_EQ(::write(start_, "!", 1), 1);
        ::close(start_);
    }

    [[nodiscard]] bool succeeded() const {
        int status = -1;
        return ::waitpid(id_, &status, 0) == id_ && status == 0;
    }

    [[nodiscard]] bool run() const {
        start();
        return succeeded();
    }

private:
    pid_t id_;
    int start_ = -1;
};

/// A record in which no byte is 0 and neighbours differ: its texts are unterminated and its numbers positive.
template <class Record>
Record patterned() {
    Record record;
    auto* const bytes = reinterpret_cast<char*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i) bytes[i] = static_cast<char>('.' + i % 19);
    return record;
}

/// One number of each element of a Dir.
template <class Record, class Number>
std::vector<int> each(Dir const& dir, Number const& number) {
    std::vector<int> numbers;
    for (Record const& record : elements<Record>(dir)) numbers.push_back(number(record));
    return numbers;
}

#define EACH(Record, field, dir) ::kd_dat::test::each<Record>(dir, [](Record const& record) { return +record.field; })

inline std::int16_t add_device(char const* name, std::int32_t type = KD_KIND_PROTECTION) {
    DeviceRecord device{};
    set_text(device.device_name, name);
    device.device_type = type;
    EXPECT_OK(storeDevice(&device, 0));
    return device.device_id;
}

inline AnalogChannelRecord analog_channel(std::int16_t device_id, std::int16_t dau_id, std::int16_t chn_id) {
    AnalogChannelRecord channel{};
    channel.device_id = device_id;
    channel.dau_id = dau_id;
    channel.chn_id = chn_id;
    channel.scale_factor = 1;
    return channel;
}

inline constexpr std::uint32_t kWholeRecording = KD_RECORDING | KD_CHANNELS | KD_VALUES;

/// A recording that frees what it holds.
struct Recording : RecordingRecord {
    explicit Recording(std::int32_t id) : RecordingRecord{} { record_id = id; }

    /// Of device 1 and writer 1. With values it has one analog and one binary channel, of 1 kHz, that hold them.
    explicit Recording(std::string const& trigger_time, std::string const& values = {}) : RecordingRecord{} {
        set_text(time, trigger_time);
        device_id = 1;
        mv_writer = 1;
        recording_type = KD_GROUP_RECORDING;
        if (values.empty()) return;
        EXPECT_OK(newChannelRecording(this, 1, 1));
        analog().value_type = analog().value_structure = analog().dau_id = analog().chn_id = binary().dau_id = 1;
        binary().chn_id = 2;
        analog().history = binary().history = 100;
        analog().scanning_frequency = binary().scanning_frequency = 1e6;
        analog().values_len = binary().values_len = static_cast<std::int32_t>(values.size());
        analog().hValues = allocate_copy(values);
        binary().hValues = allocate_copy(values);
    }

    Recording(Recording const&) = delete;
    Recording& operator=(Recording const&) = delete;
    ~Recording() { deleteRecordingContents(this); }

    [[nodiscard]] AnalogChannelRecordingRecord& analog() const {
        return required_records<AnalogChannelRecordingRecord>(hAnalogChannelRecordings, 1)[0];
    }

    [[nodiscard]] BinaryChannelRecordingRecord& binary() const {
        return required_records<BinaryChannelRecordingRecord>(hBinaryChannelRecordings, 1)[0];
    }
};

template <class Channel>
std::string values_of(Channel const& channel) {
    return {bytes_of(channel.hValues).data(), static_cast<std::size_t>(channel.values_len)};
}

/// Bytes that do not compress.
inline std::string noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 1;
    for (char& byte : bytes) byte = static_cast<char>((state = state * 1664525U + 1013904223U) >> 24U);
    return bytes;
}

}  // namespace kd_dat::test
