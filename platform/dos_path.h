// DOS file names on a Linux file system.
//
// Stores copied from DOS machines keep upper-case names (SCR/MAINSCR), stores
// made here may have lower-case ones (scr/mainscr), and the programs spell names
// the DOS way (SCR\MAINSCR).  Every name the programs use goes through
// dos_path(), which accepts both separators and finds each component without
// regard to case.
#pragma once

#include <string>
#include <string_view>

// Returns the path on this system for a DOS-style name.  Each component that
// exists is matched without regard to case (an exact match wins); from the
// first component that does not exist on, the name keeps the spelling given, so
// a file created under the result takes the program's spelling.  A leading
// drive letter ("C:") is dropped.  An empty name gives an empty path.
std::string dos_path(std::string_view name);

// dos_path() of `name` taken relative to the directory `dir` (itself a DOS name).
std::string dos_path_in(std::string_view dir, std::string_view name);

// True when the name resolves to something that exists.
bool dos_exists(std::string_view name);
