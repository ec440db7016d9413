// What the XML exports share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.hpp"
#include "psd/psd.hpp"

namespace qxeva {

inline constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

/// An XML export that is being written. Lines end with a line feed alone.
class PsdXmlFile {
public:
    /// Creates the file and writes the XML declaration.
    explicit PsdXmlFile(std::string const& path);

    [[nodiscard]] bool is_open() const { return file_.is_open(); }

    /// Outside text must have been escaped.
    void write(std::string_view markup) { file_.write(markup); }
    [[gnu::format(printf, 2, 3)]] void printf(char const* format, ...);

    /// The comments that say what the document is and when it was made.
    void write_banner();

    /// kPsdWriteFailed or kPsdCloseFailed unless all has reached the file.
    Status close();

private:
    platform::File file_;
};

/// As `xml_escape`, and each byte from 128 on becomes its numeric reference too.
std::string xml_escape_to_ascii(std::string_view text);

/// The configuration versions that records refer to, in table order.
std::vector<PsdConfigurationVersion const*> versions_to_export(Psd const& psd);

}  // namespace qxeva
