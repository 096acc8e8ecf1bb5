// The sysop's shell on a terminal, for the door's F5 and for the console
// program: the program COMSPEC names, else $SHELL, else /bin/sh (the next
// one when one cannot be started), with no arguments, on the terminal as
// its standard input, output and error, and waited for.
//
// Ctrl-C and Ctrl-\ typed in the shell are the shell's: this program ignores
// SIGINT and SIGQUIT while it runs, as system() does.  If the shell kept the
// terminal's foreground for its own process group, this program takes it
// back afterwards.
#pragma once

#include <string>
#include <vector>

// The programs tried, in order.
std::vector<std::string> sysop_shell_candidates();

// Runs the shell on terminal `fd`; returns its exit status, or -1 when no
// candidate could be started (or fd is no descriptor).
int run_sysop_shell(int fd);
