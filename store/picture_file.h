// Where an item's picture is: PIC\ followed by the catalog's GIFNAME.  The
// name comes from the catalog, which outside tools edit: one that would reach
// outside PIC\ names no picture.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// "PIC\" + name for a GIFNAME (trailing blanks already removed) that stays
// inside PIC\: a plain file name, or a path below PIC\ whose parts are
// separated by '\' or '/'.  Empty for a name with an empty part (a leading
// or doubled separator), a "." or ".." part, a drive (':') or a NUL.
std::optional<std::string> picture_file(std::string_view gifname);
