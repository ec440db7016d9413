#include "psd_io/import_version.hpp"

#include "frame/messages.hpp"
#include "frame/strings.hpp"
#include "platform/clock.hpp"
#include "psd/creation.hpp"

namespace qxeva {
namespace {

/// A cut label or path would name another source.
std::string whole_or_empty(std::string const& text, std::size_t limit) { return text.size() <= limit ? text : ""; }

}  // namespace

std::string version_time_text(std::int64_t seconds) {
    std::tm const time = platform::local_time(seconds);
    return str_printf("%02d/%02d/%02d %02d:%02d:%02d", time.tm_mday, time.tm_mon + 1, time.tm_year % 100, time.tm_hour,
                      time.tm_min, time.tm_sec);
}

Status provide_storage(Psd& psd) {
    Status const status = psd.bytes_allocated == 0 ? PsdAllocate(psd) : kOk;
    if (status != kOk) msg_number(status, MsgLevel::kFatal, "Allocating initial memory for PSD objects");
    return status;
}

Status begin_import(Psd& psd, ImportSource const& source, PsdConfigurationVersion const*& version) {
    version = nullptr;
    if (Status const status = provide_storage(psd); status != kOk) return status;

    PsdConfigurationVersion const definition{.source_type = source.type,
                                             .source_label = whole_or_empty(source.label, kPsdNameLength),
                                             .contents = source.contents,
                                             .path_name = whole_or_empty(source.path, kPsdPathLength),
                                             .date_and_time = static_cast<std::uint32_t>(platform::now())};
    std::string const type = source.quote + definition.source_type + source.quote;
    std::string const label = source.quote + definition.source_label + source.quote;
    std::size_t position = 0;
    if (Status const status = PsdCreateConfigurationVersion(psd, definition, &position); status != kOk) {
        msg_number_printf(status, MsgLevel::kError, "Creating configuration version type %s, label %s", type.c_str(),
                          label.c_str());
        return if_fatal(status);
    }
    version = &psd.configuration_versions[position];
    QX_TRACE(3, "Configuration version #%zu created: id=%u, type=%s, label=%s, time=%s\n", position + 1, version->id,
             type.c_str(), label.c_str(), version_time_text(version->date_and_time).c_str());
    return kOk;
}

PsdBookkeepingDefinition created_in(PsdConfigurationVersion const* version, std::int32_t flags) {
    auto const id = static_cast<std::int32_t>(id_of(version));
    return {.flags = flags, .creation_version_id = id, .update_version_id = id};
}

Status if_fatal(Status refusal) { return msg_fatal_flag() ? refusal : kOk; }

}  // namespace qxeva
