// Session time: the clock texts of the session, the minutes left, the BBS event
// adjustment and the time-limit check made on every key poll.
//
// All of it works on local wall-clock time in whole minutes of HH:MM texts, as
// the BBS counts them.  Tests put their own clock in with set_local_time_source.
#pragma once

#include <cstdint>

#include "door/session.h"

struct LocalTime {
  int year = 2000;  // four digits
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

using LocalTimeSource = LocalTime (*)();

// Makes `source` the clock (nullptr: the system's local time again).
void set_local_time_source(LocalTimeSource source);
LocalTime local_time_now();

// Minutes of a time text HH:MM...: HH x 60 + MM; seconds are ignored.  Missing or
// non-digit characters count as 0.
int minutes_of(const char* time_text);

// Time texts of a moment: HH:MM:SS and MM/DD/YY.
void format_clock(const LocalTime& t, char (&out)[9]);
void format_date(const LocalTime& t, char (&out)[9]);

// Start of the door: door_date, door_time and start_clock from `now`.
void session_clock_start(DoorSession& s, const LocalTime& now);

// Start of the time accounting.  Sets time_credit aside for the write-back and
// the running adjustment to 0.  For the current PCBOARD.SYS layout with an
// active event that may cut the call short, lowers door_minutes_allowed to the
// minutes left before the event; returns true then, and the caller is shown the
// event warning.
bool session_time_start(DoorSession& s, const LocalTime& now);

// The older PCBOARD.SYS layout gives the time allowed today and when the caller
// logged on: the minutes allowed in the door are what is left of it.
void session_minutes_from_logon(DoorSession& s, const LocalTime& now);

// Minutes left: door_minutes_allowed minus the minutes since start_clock
// (door_time is refreshed from the clock first).
int16_t door_time_left();
int16_t session_time_left(DoorSession& s, const LocalTime& now);

// The time check of every key poll: keeps PCBOARD.SYS's time-left field current
// and ends the call with TIME_EXPIRED once the time left is below 0.  Returns
// true when it set door_exiting.
bool door_time_check();

// The time credit to write back into PCBOARD.SYS at the end of the call.
int16_t session_time_credit_to_write();
