#pragma once

#include <string>

namespace qxeva::test {

/// The string value of an XPath expression as xmllint finds it, in UTF-8. Write texts within it in double quotes.
std::string xml_query(std::string const& path, std::string const& xpath);

/// A label with all that could break a document or a format, and the same in UTF-8.
inline constexpr char const* kHostileLabel = "<b> & \"x\" %s \374";
inline constexpr char const* kHostileLabelUtf8 = "<b> & \"x\" %s \303\274";

}  // namespace qxeva::test
