// Whole-file binary reads and writes, and fixed slots of NUL-terminated texts:
// the layout of QMART.CNF, CK.DAT, QMART.USE and QMART.STD.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reads a whole file as bytes.  Empty optional when it cannot be read.
std::optional<std::string> read_binary_file(std::string_view dos_name);

// Reads an open descriptor to its end, stopping once more than `limit` bytes
// have come (so a caller can tell a file that is too large).  False on a read
// error.  The descriptor stays open.
bool read_descriptor(int fd, size_t limit, std::string& out);

// Writes bytes to a file, replacing it.  Returns false on any failure.
bool write_binary_file(std::string_view dos_name, std::string_view bytes);

// Appends bytes to a file, creating it when missing.  One write(2) call on a
// descriptor opened with O_APPEND, so appends from several processes do not mix.
bool append_binary_file(std::string_view dos_name, std::string_view bytes);

// open(2) of a DOS name (found without regard to case); -1 with errno set.
int open_dos_file(std::string_view dos_name, int flags, unsigned mode = 0644);

// Opens a file readable by its owner only, for card and bank data and the
// callers' personal data: with O_CREAT a new file is created 0600, and an
// existing file of this user that others may read is narrowed to 0600 before
// the descriptor is handed back.  -1 with errno set on failure.
int open_private_file(std::string_view dos_name, int flags);

// Writes (or appends) bytes to a file readable by its owner only (see
// open_private_file()).
bool write_private_file(std::string_view dos_name, std::string_view bytes, bool append = false);

// Replaces a file so that readers see either the old or the new contents, even
// if the machine stops half-way: the bytes go to a temporary file beside it
// (platform/temporary_files.h), are flushed to disk, and the temporary file is
// renamed over the old one.
// `mode` is given to the new file (0600 for files holding card or bank data).
bool replace_file_atomically(std::string_view dos_name, std::string_view bytes, unsigned mode = 0644);

// The text of a slot: the bytes up to the first NUL, or the whole slot when it
// holds no NUL.  A slot reaching past the end of `record` gives what is there.
std::string slot_text(std::string_view record, size_t offset, size_t size);

// Stores text in a slot: at most size - 1 characters, then NULs to the end of
// the slot.  `record` grows to hold the slot if it is too short.
void put_slot_text(std::string& record, size_t offset, size_t size, std::string_view text);
