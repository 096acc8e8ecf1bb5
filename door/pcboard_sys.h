// PCBOARD.SYS, the binary drop file of PCBoard.  The whole file is kept as an
// image for the length of the call, with the file held open read-write under an
// exclusive lock; the sysop toggles and the time accounting change the image in
// place, and at the end it is written back over the file with the same length,
// every byte not owned by those fields unchanged.
//
// Two layouts exist.  The current one has the event time HH:MM at offset 112, so
// its ':' at 114 tells them apart; the older one keeps the logon minute and the
// time allowed as Microsoft Binary Format singles holding seconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "door/session.h"

// Shortest file read: offsets 0-127 of the older layout (PCBoard 14 writes
// exactly 128 bytes).  A shorter file cannot hold a caller.  Byte 128 of the
// current layout reads as 0 when the file ends before it.
inline constexpr size_t PCBOARD_MIN_SIZE = 128;
// Longest file taken: far more than any PCBoard writes.
inline constexpr size_t PCBOARD_MAX_SIZE = 65536;

// Field offsets written back.
inline constexpr size_t PCB_DISPLAY_ON = 0;
inline constexpr size_t PCB_PRINTER_ON = 2;
inline constexpr size_t PCB_PAGE_BELL_ON = 4;
inline constexpr size_t PCB_CALLER_ALARM_ON = 6;
inline constexpr size_t PCB_SYSOP_NEXT = 8;
inline constexpr size_t PCB_TIME_CREDIT = 78;        // current layout
inline constexpr size_t PCB_OLD_TIME_CREDIT = 119;   // older layout
inline constexpr size_t PCB_TIME_LEFT = 109;         // current layout

struct PcboardFile {
  int fd = -1;
  std::string image;  // the file's bytes, exactly as long as the file
  bool older_layout = false;
};

// The open PCBOARD.SYS of this call: opened and read by door_start() (through
// the drop-file reader), kept current by the time check of every key poll,
// written back and closed by door_end().
extern PcboardFile pcboard_file;

// Reads an image into the session (drop_kind, door_page_length_known and the
// fields of the layout).  Returns 0, 2 (no caller in it, too short) or 9 (too
// long).  Never reads outside `image`.
int pcboard_parse(std::string_view image, DoorSession& s);

// Opens the file read-write, takes the exclusive lock, reads it whole and parses
// it.  Returns 0 with the file kept open in pcboard_file, or 1 (cannot be opened
// or another process holds it), 2 or 9 with the file closed again.
int pcboard_open(const char* path, DoorSession& s);

bool pcboard_is_open();

// The sysop toggles: "-1" for on, " 0" for off at offsets 0, 2, 4 and 6.
void pcboard_set_flag(size_t offset, bool on);
// The sysop-next mark at offset 8 (' ', 'N' or 'X').
void pcboard_set_sysop_next(char mark);
// Minutes left at offset 109; only the current layout keeps it.
void pcboard_set_time_left(int16_t minutes);

// Stores the time credit at offset 78 (current) or 119 (older), writes the whole
// image over the file from position 0 and closes it.  False when the write
// failed (the file is closed all the same).
bool pcboard_write_back(int16_t time_credit);

// Closes the file without writing.
void pcboard_close();

// Image helpers, shared with the tests.
int16_t pcb_int16(std::string_view image, size_t offset);
void pcb_put_int16(std::string& image, size_t offset, int16_t value);
// A Microsoft Binary Format single: 3 bytes of mantissa (sign in the top bit of
// the third), then the exponent biased by 128; exponent 0 is zero.
double mbf_single(const unsigned char bytes[4]);
// The layout's seconds as whole minutes: integer part, then / 60, both
// truncated toward zero, held to a 16-bit integer.
int16_t mbf_seconds_to_minutes(const unsigned char bytes[4]);
