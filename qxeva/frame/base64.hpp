// Base64 as in RFC 4648, with padding and without line breaks.
#pragma once

#include <string>
#include <string_view>

#include "frame/status.hpp"

namespace qxeva {

Status base64_encode(std::string_view bytes, std::string& text);

/// Stops behind the first padded group.
Status base64_decode(std::string_view text, std::string& bytes);

}  // namespace qxeva
