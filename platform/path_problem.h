// Why a file or device cannot be used, in the system's words, for messages
// that name it: "No such file or directory", "Permission denied".
#pragma once

#include <string>

// What the file system says of `path` now: empty when it exists and can be
// read, else the reason (a directory where a file is wanted counts too).
std::string path_problem(const std::string& path);
