// How notes and messages name the records that the host gave: by the path that it gave, as much of its end as tells
// one record from the others, and never by the absolute path that the engine reads them by.
#pragma once

#include <string>
#include <string_view>

namespace qxeva {

/// Remembers a record that the host gave by `given` and that is read by `read`, until forget_given_records().
void remember_given_record(std::string_view given, std::string_view read);
void forget_given_records();

/// The name of the record, or of a file beside it, that `path` names (the path given, the one read, or one of its
/// folder with the record's name), in the text's own encoding: the end of the path as the host gave it, one folder
/// more for as long as another record given ends the same way. A path of no given record is named by its file name.
std::string record_name(std::string_view path);
/// The same in the bytes that the host gave, for a text that is converted as a whole later, such as a detail.
std::string name_as_given(std::string_view path);

/// Whether the text, such as the detail of a message, begins with the path by which the record that `path` names, or
/// a file beside it, is read.
bool begins_with_record_file(std::string_view path, std::string_view text);

/// A text about the record that `path` names, such as the detail of a message, for a note that names the record
/// before it: a path of the record's own file at its start is left out, since the name says it, one of a file beside
/// it is named as record_name() names it, and the text is as_host_spelled(), in the text's own encoding.
std::string said_beside_name(std::string_view path, std::string_view text);

/// The text with each path within the folder of a given record written from that folder as the host wrote it, so that
/// a message shows no absolute path that the host did not give.
std::string as_host_spelled(std::string_view text);

/// A message's detail as the host gets it: as_host_spelled(), and where that mixes a name in UTF-8 with letters in the
/// text's own encoding, each path of a given record in that encoding as record_name() writes it, so that the detail is
/// in one encoding.
std::string detail_for_host(std::string_view detail);

}  // namespace qxeva
