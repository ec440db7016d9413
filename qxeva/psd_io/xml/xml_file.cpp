/*
 * Provides the output file, escaping and version selection that the XML exports share. Formatted
 * output is built as a whole string and then takes the same path as plain writes.
 */
#include "psd_io/xml/xml_file.hpp"

#include <algorithm>

#include "frame/markup.hpp"
#include "frame/messages.hpp"
#include "platform/clock.hpp"
#include "platform/strings.hpp"
#include "psd/sorting.hpp"
#include "psd_io/finish_file.hpp"
#include "psd_io/import_version.hpp"

namespace qxeva {

PsdXmlFile::PsdXmlFile(std::string const& path) : file_{path, platform::OpenMode::kWrite} { write(kXmlDeclaration); }

// Arguments pass through C varargs, so strings must be given as c_str().
void PsdXmlFile::printf(char const* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    write(platform::str_vprintf(format, arguments));
    va_end(arguments);
}

void PsdXmlFile::write_banner() {
    write("<!-- Power system description for power applications -->\n<!-- PSD information model version: 2.0 -->\n");
    write("<!-- Produced on " + version_time_text(platform::now()) + " -->\n");
}

Status PsdXmlFile::close() { return finish_file(file_); }

// Escaping comes first, since otherwise the "&" of a new reference would be escaped again. Byte
// 0xE4 becomes &#228;, which is right for ISO-8859-1 text because its codes equal the first 256 of
// Unicode.
std::string xml_escape_to_ascii(std::string_view text) {
    std::string ascii;
    for (char const c : xml_escape(text)) {
        if (auto const code = static_cast<unsigned char>(c); code >= 128) {
            ascii += "&#" + std::to_string(code) + ';';
        } else {
            ascii += c;
        }
    }
    return ascii;
}

std::vector<PsdConfigurationVersion const*> versions_to_export(Psd const& psd) {
    if (psd.configuration_versions.empty()) return {};
    auto const used_ids = PsdCollectUsedVersionIds(psd);
    QX_TRACE(3, "%zu configuration versions out of %zu are used:\n  IDs=", used_ids.size(),
             psd.configuration_versions.size());
    for (auto const id : used_ids) QX_TRACE(3, "%u ", id);
    QX_TRACE(3, "\n");

    // The pointers refer into psd, so its version table must outlive them unchanged.
    std::vector<PsdConfigurationVersion const*> versions;
    for (auto const& version : psd.configuration_versions) {
        // The binary search relies on the used ids being in ascending order.
        if (!std::ranges::binary_search(used_ids, version.id)) continue;
        QX_TRACE(3, "Exporting configuration version to XML: ID=%u, type=%s, label=%s\n", version.id,
                 version.source_type.c_str(), version.source_label.c_str());
        versions.push_back(&version);
    }
    return versions;
}

}  // namespace qxeva
