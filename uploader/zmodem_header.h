// Reading the receiver's headers.
#pragma once

#include "uploader/zmodem_session.h"

// Waits for the next header from the receiver.  Returns its frame type and
// sets s.rx_header and s.rx_pos, or gives ZCAN (cancelled by the receiver or
// by Ctrl-X at the keyboard), ZM_TIMEOUT, ZM_NO_CARRIER, or ZM_ERROR (a bad
// CRC, a bad escape, a cancel or subpacket end inside a header, or more than
// 32 bytes that start no header).
int zm_get_header(ZmodemSession& s);

// The same without the keyboard check and without waiting for the line to
// drain, for reading the receiver's answers while data is still going out.
// `first` is a byte already taken from the line ('*' or CAN, 7 bits), or -1.
int zm_read_header(ZmodemSession& s, int first);
