// The texts that hosts hand to the module: times, names and the fields that they copy. The input is the text; its
// first byte also gives the sizes of the fields. A time text that the module writes reads back as the same text, and a
// device stored under a name is found again by it.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/kd_dat_installation.hpp"

namespace {

using kd_dat::fuzz::expect_code;
using kd_dat::fuzz::require;

constexpr std::size_t kTimeTextSize = 20;
constexpr int kLargestField = 40;

/// A field of exactly `size` bytes, so that the sanitizer sees any write beyond it.
std::vector<char> field(int size) { return std::vector<char>(static_cast<std::size_t>(std::max(size, 1)), 'x'); }

void check_times(std::string const& text) {
    std::int32_t const seconds = stringToUnix(text.c_str());
    std::string written(kTimeTextSize, 'x');
    require(unixToString(seconds, written.data()) == kTimeTextSize - 1 && written.back() == '\0');
    std::string again(kTimeTextSize, 'x');
    unixToString(stringToUnix(written.c_str()), again.data());
    require(again == written);
}

void check_fields(std::string const& text, int size) {
    std::vector<char> copy = field(size);
    strncpycut(copy.data(), text.c_str(), static_cast<std::int16_t>(size));
    if (size > 0) require(std::find(copy.begin(), copy.end(), '\0') != copy.end());
    for (std::int16_t mode = 0; mode <= 3; ++mode) {
        std::string cut = text;
        strcut(cut.data(), text.empty() ? ' ' : text[0], mode);
    }
    std::uint32_t bits = 0;
    std::memcpy(&bits, text.data(), std::min(text.size(), sizeof bits));
    std::vector<char> fault_type = field(size);
    getOldFaultTypeString(bits, fault_type.data(), static_cast<std::int16_t>(size));
}

void check_names(std::string const& text) {
    DeviceRecord device{};
    device.device_type = KD_KIND_PROTECTION;
    strncpycut(device.device_name, text.c_str(), sizeof device.device_name);
    if (expect_code(storeDevice(&device, 0)) == KD_OK) {
        DeviceRecord found{};
        found.device_id = KD_LOOK_UP;
        std::memcpy(found.device_name, device.device_name, sizeof found.device_name);
        require(expect_code(loadDevice(&found, KD_DEVICE)) == KD_OK && found.device_id == device.device_id);
    }
    SubstationRecord substation{};
    expect_code(findSubstation(text.c_str(), &substation));
    require(expect_code(save_db(KD_ROLLBACK)) == KD_OK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static kd_dat::fuzz::FreshInstallation const installation;
    static bool const connected = (installation.renew(), connect_db() == KD_OK);
    require(connected);

    std::string const text{reinterpret_cast<char const*>(data), size};        // terminated, as a host's text must be
    int const field_size = size > 0 ? data[0] % (kLargestField + 4) - 3 : 0;  // from -3, which copies nothing
    check_times(text);
    check_fields(text, field_size);
    check_names(text);
    return 0;
}
