// The configuration version that an import stamps on its records.
#pragma once

#include <cstdint>
#include <string>

#include "psd/definitions.hpp"
#include "psd/psd.hpp"

namespace qxeva {

/// Local time as the description's files and traces show it: "31/12/24 23:59:59".
std::string version_time_text(std::int64_t seconds);

struct ImportSource {
    char const* type;
    std::string label;
    char const* contents;
    std::string path;
    char quote;  ///< what the import's messages put around type and label
};

/// Gives the description its storage if it has none; a failure is posted as fatal.
Status provide_storage(Psd& psd);

/// Provides the storage and creates a version for the source, dated now. A refused
/// version is posted and leaves `version` null; the import can go on without it.
Status begin_import(Psd& psd, ImportSource const& source, PsdConfigurationVersion const*& version);

/// The bookkeeping of a record that an import of this version creates.
PsdBookkeepingDefinition created_in(PsdConfigurationVersion const* version, std::int32_t flags = 0);

/// What an import returns after it has posted a refusal that need not end it: the code only after a fatal error.
Status if_fatal(Status refusal);

}  // namespace qxeva
