#include <algorithm>
#include <array>

#include "kd_dat/frame/dir.hpp"
#include "kd_dat/frame/new_ids.hpp"
#include "kd_dat/frame/settings.hpp"
#include "kd_dat/frame/table.hpp"

using namespace kd_dat;

namespace {

constexpr std::size_t kPasswordBytes = 16;
constexpr int kMasterLevel = 1;

/// All but the id, which a user keeps for life.
auto const kUserValues = KD_TABLE(UserRecord, "user", KD_KEY(user_name), KD_COLUMN(user_password), KD_COLUMN(random_no),
                                  KD_COLUMN(user_level), KD_COLUMN(privilege));
auto const kUsers = KD_TABLE(UserRecord, "user", KD_COLUMN(user_id), kUserValues.columns());

auto const kPrivileges = KD_TABLE(DevicePrivilegeRecord, "device_privilege", KD_KEY(privilege_id), KD_OPTIONAL(user_id),
                                  KD_OPTIONAL(device_id), KD_COLUMN(group_id), KD_COLUMN(privilege));

bool opens(std::string_view password, UserRecord const& user) {
    std::array<std::uint8_t, kPasswordBytes> scrambled{};
    std::ranges::replace_copy(password, scrambled.begin(), KD_PASSWORD_CHARACTER, char{KD_PASSWORD_SUBSTITUTE});
    for (std::uint8_t& byte : scrambled) byte ^= static_cast<std::uint8_t>(user.random_no);
    return std::equal(scrambled.begin(), scrambled.end(), user.user_password);
}

std::int16_t stored_or_new_id(UserRecord user) {
    take_write_lock();
    return kUsers.load(user) ? user.user_id : new_short_id(KD_ID_USER);
}

}  // namespace

KdStatus countUser() {
    return guarded({}, [] {
        trace_line("Funktion countUser.");
        return as_count(kUsers.count());
    });
}

KdStatus getUser(UserRecord* user) {
    return guarded({user}, [&] {
        trace_line("Funktion getUser. user_name : %.16s", user->user_name);
        kUsers.get(*user);
    });
}

KdStatus getAllUser(UserRecord* users, int16_t capacity) {
    return guarded({}, [&] {
        trace_line("Funktion getAlluser.");
        return copy_out_and_count_all(kUsers.select(), users, capacity);
    });
}

KdStatus setUser(UserRecord* user) {
    return guarded({user}, [&] {
        trace_line("Funktion setUser. user_name : %.16s", user->user_name);
        if (user->user_id < 1) user->user_id = stored_or_new_id(*user);
        if (kUserValues.update(*user)) return;
        trace_line("Neue Zeile in Tabelle einf\374gen.");
        kUsers.insert(*user);
    });
}

KdStatus delUser(char const* user_name) {
    return guarded({user_name}, [&] {
        trace_line("Funktion delUser. user_name : %.16s", user_name);
        kUsers.remove({{"user_name", bounded_text(user_name, sizeof(UserRecord::user_name) - 1)}});
    });
}

int16_t checkPassword(char const* password) {
    int16_t level = 0;
    guarded({password}, [&] {
        std::string const master = text_setting("MasterPassword");
        if (!master.empty() && master == password) {
            level = kMasterLevel;
            return;
        }
        std::vector<UserRecord> users(std::max<int>(countUser(), 0));
        if (users.empty()) return;
        KdStatus const read = getAllUser(users.data(), static_cast<int16_t>(users.size()));
        users.resize(std::clamp<int>(read, 0, static_cast<int>(users.size())));  // A zeroed record is no user.
        auto const user = std::ranges::find_if(users, [&](UserRecord const& candidate) {
            return opens(bounded_text(password, kPasswordBytes), candidate);
        });
        if (user != users.end()) level = user->user_level;
    });
    return level;
}

KdStatus loadDevicePrivilegeDir(Dir* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion loadDevicePrivilegeDir.");
        require_empty(*dir);
        deliver(*dir, kPrivileges.select({}, "device_id, group_id, user_id"));
    });
}

KdStatus storeDevicePrivilegeDir(Dir const* dir, uint32_t /*unused*/) {
    return guarded({dir}, [&] {
        trace_line("Funktion storeDevicePrivilegeDir.");
        replace_rows(kPrivileges, {}, *dir,
                     [](DevicePrivilegeRecord& privilege, int16_t number) { privilege.privilege_id = number; });
    });
}
