#pragma once

#include <cstdint>

#include "kd_dat.h"

namespace kd_dat {

/// Loads the `connection` of a device or output device, if the flags ask for it and it has one.
template <class Owner>
KdStatus load_nested_connection(Owner& owner, std::uint32_t flags) {
    if ((flags & KD_CONNECTION) == 0 || owner.connection_id < 1) return KD_OK;
    owner.connection.connection_id = owner.connection_id;
    return loadConnection(&owner.connection, flags & ~(KD_PORT | KD_CARD));  // The buffer has both already.
}

}  // namespace kd_dat
