// Temporary files that stand beside the file they will replace or become.
//
// A program that writes a file in steps writes it under a temporary name and
// renames it into place when it is whole.  The temporary name is the final
// name with ".new" and the writer's process number appended
// ("INV/QMART.CNT.new4711"), so a process killed half-way leaves a name that
// says whose it was: remove_dead_temporaries() clears those of processes that
// no longer run and never touches those of a live writer.  A temporary
// directory (a set of files built together) follows the same pattern.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// `path` with ".new<this process's number>" appended.
std::string temporary_path_for(std::string_view path);

// The process number a temporary name carries, or 0 when `name` (a file name
// without directory) is not a temporary name.  A suffix after the number
// that starts with a dot belongs to it too (a library's own temporary file
// beside ours: "A5012345.ZIP.new4711.a1B2c3").
pid_t temporary_owner(std::string_view name);

// True while a process with that number exists (one that belongs to another
// user included).
bool process_alive(pid_t pid);

// Removes a temporary directory: the regular files directly in it, then the
// directory.  False (and it stays) when it holds anything else.
bool remove_temporary_directory(const std::string& path);

// Removes the temporary files (and temporary directories with the files in
// them) in `directory` whose writer is no longer running.  Never follows
// symbolic links and never removes anything else.  Returns how many were
// removed; a missing directory gives 0.
int remove_dead_temporaries(const std::string& directory);
