// The list of calls in progress in the store (qmart-console without a node):
// each console socket in the store's directory is asked what its door is
// doing.  A socket nobody answers on is a leftover of a door that ended and
// is not listed; a door that is busy (running a download) is listed as such.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The nodes whose console sockets are in the current directory, in order
// (numbers by value).
std::vector<std::string> nodes_with_sockets();

// Prints the table to `out` (problems to `err`); returns the exit status:
// 0, or 1 when a node could not be asked (another user's, or an error).
int list_calls(const std::string& store, FILE* out, FILE* err);
