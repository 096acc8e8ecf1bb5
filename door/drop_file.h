// The drop file: the BBS's hand-over of the caller to the door.  The kind is
// recognised from the file's name; DOOR.SYS, DORINFOn.DEF, CALLINFO.BBS,
// GENERIC.SYS and DOOR32.SYS are text files read line by line, PCBOARD.SYS is
// a binary record kept open for the call (pcboard_sys.h).
//
// Error codes, as door_start returns them:
//   1  the drop file cannot be opened (or PCBOARD.SYS is held by another door)
//   2  the file is a single byte, PCBOARD.SYS holds no caller, or DOOR32.SYS
//      is shorter than eleven lines or has an unknown comm type
//   3  the name matches no drop file we know
//   9  the file is too large to take in
#pragma once

#include <cstddef>
#include <string_view>

#include "door/session.h"
#include "door/session_time.h"

// Largest text drop file taken in; real ones are a few hundred bytes.
inline constexpr size_t TEXT_DROP_MAX_SIZE = 1 << 20;

// Recognises the kind from the name, the first of these found anywhere in the
// upper-cased path deciding: PCBOARD, CALLINFO.BBS, DORINFO, DOOR.SYS,
// GENERIC.SYS, DOOR32.SYS.  Sets drop_kind, and for DORINFO the node (the character after
// DORINFO).  Returns 0 or 3.
int recognise_drop_file(const char* path, DoorSession& s);

// Recognises and reads the drop file into the session.  The path is taken as
// the BBS wrote it, each component found without regard to case.  For
// PCBOARD.SYS the file stays open and locked until pcboard_write_back().
// Returns 0 or the error code.
int read_drop_file(const char* path, DoorSession& s);

// Reads the bytes of a text drop file of a known kind into the session, with
// `now` as the door's start time (start_clock and logon_time).  Returns 0, or 2
// for a file of a single byte or a DOOR32.SYS that names no line.
int read_text_drop(DropFileKind kind, std::string_view bytes, DoorSession& s, const LocalTime& now);
