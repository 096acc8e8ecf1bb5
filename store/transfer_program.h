// The store's transfer programs.  QSZ.BAT, QYZ.BAT and QXZ.BAT in the store's
// directory (found without regard to case) send one file to the caller by
// ZMODEM, YMODEM and XMODEM.  They are executable files, run directly with
// an argument vector: no command interpreter and no shell command string is
// involved, so nothing in a file name can change what runs.
//
// A program gets the parts of the DOS command tail "%X, %X %s" as its
// arguments: the port's base address followed by a comma, its IRQ (both in
// upper-case hexadecimal), and the real path of the file to send on this
// system.  A line without a UART (standard input and output, a device named
// by path, a FOSSIL port) has base and IRQ 0, so it passes "0," and "0".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The batch file of protocol choice 1 (ZMODEM), 2 (YMODEM) or 3 (XMODEM);
// null for any other number.
const char* transfer_batch_file(int protocol);

// The arguments after the program's name: "3F8,", "4", file.
std::vector<std::string> transfer_arguments(uint16_t base, uint16_t irq, const std::string& file);

// The path on this system of a DOS name taken in the current directory:
// absolute, with the components that exist found without regard to case and
// symbolic links resolved, the rest as spelled.
std::string real_path(std::string_view dos_name);

// The whole command for protocol choice 1-3 sending `file` (a DOS name in
// the store's directory), with the session's port base and IRQ.  Empty for
// another choice.  A batch file that does not exist still gives its path:
// starting it fails, which the caller sees as an aborted transfer.
std::vector<std::string> transfer_command(int protocol, std::string_view file);
