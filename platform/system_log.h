// The system log: what a sysop needs to know from programs that mostly run
// with nobody watching.  A refusal to start, the end of a call and why, an
// order or a check recorded, an upload and its outcome go to syslog, so
// journald (journalctl -t qmart) or a syslog daemon keeps them.  The syslog
// identifier is the program's name; every line names the store and, for a
// door, the node:
//
//   qmart[4711]: store /srv/bbs/qmart, node 3: call ended: the caller left
//
// Never put card or bank numbers into a line.  Control characters of texts
// that came from outside (paths, arguments) are written as \xNN, so a line
// cannot be made to look like two.
//
// For tests only: when the environment variable QUILLMART_TEST_LOG_SOCKET
// names a Unix datagram socket, the lines go there instead of to syslog, as
// "<priority>program[pid]: text", so a test can read what a program logged
// without a system logger.  Nothing else reads that variable.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* kTestLogSocketVariable = "QUILLMART_TEST_LOG_SOCKET";

enum class LogLevel { error, warning, notice, info };

// Names the program for every line that follows ("qmart", "wiredrop").
// Without it lines carry the name the program was started with.
void system_log_start(std::string_view program);

// The store the lines are about: a directory, made absolute (a relative one
// is taken from the current directory).  Empty: no store named.
void system_log_set_store(std::string_view directory);

// The node of a door's call; empty or blank: no node named.
void system_log_set_node(std::string_view node);

// Writes one line.  Never fails and never waits for a logger that is stuck.
void system_log(LogLevel level, std::string_view text);

// The line as system_log() writes it after the identifier:
// "store <dir>, node <n>: <text>", outside control characters escaped.
std::string system_log_line(std::string_view text);
