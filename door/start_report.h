// What the door tells the sysop about its start: the words for a refusal to
// start (naming the drop file, the option or the device, and what to do),
// and where such words may be shown.
//
// A door started by a BBS often has standard error on the caller's line (a
// door on standard input and output shares one pseudo-terminal for all
// three), and a refusal written there would reach the caller.  So standard
// error counts as the sysop's terminal only when it is a terminal and not the
// caller's line: not standard input or output when an option asks for
// PORT:STD, not the device a PORT:TTY option names.
#pragma once

#include <string>

// The sysop's words for a door_start error code (1, 2, 3, 7, 8 or 9), with
// the same arguments door_start had.
std::string describe_start_refusal(int code, const char* drop_path, const char* option2, const char* option3);

// True when standard error is a terminal that is not the caller's line, for
// a door given these port options (either may be null).
bool stderr_is_sysops_terminal(const char* option2, const char* option3);

// Writes "qmart: <text>" and a line end to standard error when
// stderr_is_sysops_terminal() allows it.
void tell_sysop_on_stderr(const char* program, const std::string& text, const char* option2, const char* option3);
