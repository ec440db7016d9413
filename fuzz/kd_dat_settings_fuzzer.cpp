// The installation's settings file and "Schema.ini", as an administrator or another program may have left them: the
// input up to its first NUL is the settings file, and the rest "Schema.ini". A host connects, stores a recording with
// its values, an event and a text, and reads them back; whatever the settings say, each call gives a code and what
// was committed loads as it was stored.
//
// The schema directory is always the installation's, so that no input makes the module write elsewhere.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz/kd_dat_installation.hpp"
#include "kd_dat/frame/global_memory.hpp"
#include "kd_dat/frame/settings.hpp"
#include "platform/global_memory.hpp"

namespace {

using kd_dat::fuzz::expect_code;
using kd_dat::fuzz::require;

constexpr char kTriggerTime[] = "05.03.2009 14:22:01,007";
constexpr std::string_view kSamples =
    "values that a compression would shrink: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";

std::int32_t store_recording() {
    RecordingRecord recording{};
    strncpycut(recording.time, kTriggerTime, sizeof recording.time);
    recording.device_id = 1;
    recording.mv_writer = 1;
    recording.recording_type = KD_PLAIN_RECORDING;
    require(expect_code(newChannelRecording(&recording, 1, 0)) == KD_OK);
    auto& channel = kd_dat::required_records<AnalogChannelRecordingRecord>(recording.hAnalogChannelRecordings, 1)[0];
    channel.dau_id = channel.chn_id = channel.value_type = channel.value_structure = 1;
    channel.scanning_frequency = 1e6;
    channel.values_len = static_cast<std::int32_t>(kSamples.size());
    channel.hValues = kd_dat::allocate_copy(kSamples);
    KdStatus const stored = expect_code(storeRecording(&recording, KD_RECORDING | KD_CHANNELS | KD_VALUES));
    deleteRecordingContents(&recording);
    return stored == KD_OK ? recording.record_id : 0;
}

bool loads_as_stored(std::int32_t record_id) {
    RecordingRecord recording{};
    recording.record_id = record_id;
    if (expect_code(loadRecording(&recording, KD_RECORDING | KD_CHANNELS | KD_VALUES)) != KD_OK) return false;
    auto const channels =
        kd_dat::records_held<AnalogChannelRecordingRecord>(recording.hAnalogChannelRecordings, recording.nCountAnalog);
    bool const same = channels.size() == 1 &&
                      std::string_view{kd_dat::bytes_of(channels[0].hValues).data(),
                                       static_cast<std::size_t>(std::max(+channels[0].values_len, 0))} == kSamples;
    deleteRecordingContents(&recording);
    return same;
}

void use_events() {
    EventRecord event{};
    event.time_sec = 1230000000;
    expect_code(storeEvent(&event, 0));
    Dir events;
    initDir(&events);
    events.filter.filter_end_time = 2147483647;
    expect_code(loadEventDir(&events, 0));
    deleteEventDirContents(&events);
}

void use_settings() {
    DeviceRecord device{};
    device.device_id = 1;
    device.device_type = KD_KIND_PROTECTION;
    strncpycut(device.device_name, "North", sizeof device.device_name);
    expect_code(storeDevice(&device, 0));
    AnalogChannelRecord channel{};
    channel.device_id = channel.dau_id = channel.chn_id = 1;
    expect_code(loadVDEWAnalogChannel(&channel, "7SA6"));
    expect_code(checkPassword("secret"));
    DatabaseInfo info{};
    expect_code(getDatabaseInfo(&info));
    trace("settings read\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static kd_dat::fuzz::FreshInstallation const installation;
    installation.renew();

    std::string_view const input{reinterpret_cast<char const*>(data), size};
    std::size_t const end = std::min(input.find('\0'), input.size());
    std::string const schema_path = "[KD_DAT]\nSchemaPath=" + installation.directory().string() + "\n";
    installation.write("KADEL.INI", schema_path + std::string{input.substr(0, end)});
    installation.write("Schema.ini", input.substr(std::min(end + 1, input.size())));

    std::size_t const blocks_before = platform::global_block_count();
    if (expect_code(connect_db()) == KD_OK) {
        require(kd_dat::schema_directory() == installation.directory().string());
        use_settings();
        use_events();
        std::int32_t const record_id = store_recording();
        if (record_id > 0 && expect_code(save_db(KD_COMMIT)) == KD_OK) require(loads_as_stored(record_id));
        expect_code(save_db(KD_ROLLBACK));
        disconnect_db();
    }
    require(platform::global_block_count() == blocks_before);
    return 0;
}
