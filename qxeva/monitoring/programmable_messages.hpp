#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/status.hpp"
#include "preproc/programmable_message.hpp"
#include "records/channels.hpp"

namespace qxeva {

/// Reads the definitions in "DiaPrMsg.txt". A file that cannot be opened gives `kProgMessNoFile` and no definitions,
/// which a run may ignore. Reading stops at a faulty line, which is the last of the definitions.
Status progmess_load(std::string const& path, std::vector<ProgrammableMessage>& definitions);

/// The same for the contents of such a file.
Status progmess_parse(std::string_view text, std::vector<ProgrammableMessage>& definitions);

/// How often the definitions that name the channel hold, over its states. A match has no further effect.
int progmess_eval_binary(std::span<ProgrammableMessage const> definitions, BinaryChannel const& channel);
int progmess_eval_analog(std::span<ProgrammableMessage const> definitions, AnalogChannel const& channel);

}  // namespace qxeva
