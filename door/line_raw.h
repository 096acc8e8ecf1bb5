// Reading and writing a line's descriptors as they are, without any protocol:
// the bytes under both the plain line (door/line_fd.cpp) and the telnet line
// (door/telnet_line.cpp).  Neither call waits; end of file or an I/O error
// marks the line hung up.
#pragma once

#include <cstddef>

#include "door/line.h"

// Reads up to n bytes from the line's input; 0 when none are waiting.
size_t raw_read(Line& line, char* buf, size_t n);
// Writes what the output takes now; returns the number of bytes taken.
size_t raw_write(Line& line, const char* buf, size_t n);
