// How the ZMODEM sender uses the line: the uploader's long-standing way, or
// streaming for receivers that can take data while they answer.
//
// `standard` acknowledges every block on fast links, pauses after headers and
// blocks, escapes the Telenet characters and pads the file information to
// 1,024 bytes.  `stream` sends the data as one stream of 1,024-byte
// subpackets with an acknowledgement asked for every few kilobytes and read
// while the stream goes on; `stream-8k` lets the subpackets grow to 8 KiB.
// Both streaming settings are used only with a receiver that offers full
// duplex and overlapped I/O without a buffer limit; with any other the
// sender works as `standard`.
#pragma once

#include <string>
#include <string_view>

enum class ZmodemMode { standard, stream, stream_8k };

// The setting's name as the sysop writes it: "standard", "stream", "stream-8k".
std::string_view zmodem_mode_name(ZmodemMode mode);

// Reads a setting's name (as above, without regard to case).  False for
// anything else; `mode` is then unchanged.
bool zmodem_mode_from_name(std::string_view name, ZmodemMode& mode);

// The names accepted, for messages: "standard, stream or stream-8k".
std::string zmodem_mode_choices();
