/*
 * Counts session time in whole clock minutes from HH:MM texts, taking the moment from a clock that
 * can be replaced. session_clock_start stamps the start texts. session_time_start sets the credit
 * aside for the write-back and may lower the allowance before a BBS event. door_time_check goes
 * through session_time_left to compare the minutes used with door_minutes_allowed, and marks the
 * call as ending once they run out. Differences that cross midnight are carried forward by a day.
 */
#include "door/session_time.h"

#include <cstdio>
#include <ctime>

#include "door/pcboard_sys.h"

namespace {

// Null selects the system's local time.
LocalTimeSource time_source = nullptr;

// Minutes the call has been given on top of door_minutes_allowed; always 0 in
// this door, kept so the limit and the write-back read as the BBS expects.
constexpr int kRunningAdjustment = 0;

LocalTime system_local_time() {
  std::time_t now = std::time(nullptr);
  std::tm tm_now = {};
  localtime_r(&now, &tm_now);
  LocalTime t;
  t.year = tm_now.tm_year + 1900;
  t.month = tm_now.tm_mon + 1;
  t.day = tm_now.tm_mday;
  t.hour = tm_now.tm_hour;
  t.minute = tm_now.tm_min;
  t.second = tm_now.tm_sec;
  return t;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Up to two digits from text[at]; moves `at` past them.
int two_digits(const char* text, size_t& at) {
  int value = 0;
  // For "9:05" this reads 9, stops at ':' and leaves `at` at 1.
  for (int i = 0; i < 2 && is_digit(text[at]); ++i) value = value * 10 + (text[at++] - '0');
  return value;
}

int minutes_of_day(const LocalTime& t) { return t.hour * 60 + t.minute; }

// A difference of clock minutes across midnight counts on from the day before.
int wrapped(int minutes) { return minutes < 0 ? minutes + 1440 : minutes; }

int16_t clamp16(int value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

}  // namespace

void set_local_time_source(LocalTimeSource source) { time_source = source; }

LocalTime local_time_now() { return time_source ? time_source() : system_local_time(); }

int minutes_of(const char* time_text) {
  if (time_text == nullptr) return 0;
  size_t at = 0;
  int hours = two_digits(time_text, at);
  // A text without a colon counts as hours only; "14" gives 840.
  if (time_text[at] != ':') return hours * 60;
  ++at;
  return hours * 60 + two_digits(time_text, at);
}

void format_clock(const LocalTime& t, char (&out)[9]) {
  char text[32];
  // Each field is reduced modulo 100 so the eight characters always fit out[9].
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  set_text(out, text);
}

void format_date(const LocalTime& t, char (&out)[9]) {
  // Years before 2000 count from 1900 and later ones from 2000; the +100 % 100 keeps a negative
  // remainder in 0-99.
  int year = t.year < 2000 ? t.year - 1900 : t.year - 2000;
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", t.month % 100, t.day % 100, ((year % 100) + 100) % 100);
  set_text(out, text);
}

void session_clock_start(DoorSession& s, const LocalTime& now) {
  format_date(now, s.door_date);
  format_clock(now, s.door_time);
  format_clock(now, s.start_clock);
}

bool session_time_start(DoorSession& s, const LocalTime& now) {
  s.time_credit_at_start = s.time_credit;
  if (s.drop_kind != DropFileKind::PCBOARD_SYS || s.pcboard_older_layout) return false;
  if (!s.event_active || s.event_no_adjust) return false;
  // Event 18:00, now 17:30: until_event is 30, so an allowance of 45 is lowered to 30 and the call
  // returns true.
  int until_event = wrapped(minutes_of(s.event_time) - minutes_of_day(now));
  if (s.door_minutes_allowed <= until_event) return false;
  s.door_minutes_allowed = clamp16(until_event);
  return true;
}

void session_minutes_from_logon(DoorSession& s, const LocalTime& now) {
  int since_logon = wrapped(minutes_of_day(now) - minutes_of(s.logon_time));
  // Allowed 60 today, logon 10:00, now 10:25: 60 - 25 leaves 35 minutes.
  s.door_minutes_allowed = clamp16(s.kept.time_allowed_today - since_logon);
}

int16_t session_time_left(DoorSession& s, const LocalTime& now) {
  format_clock(now, s.door_time);
  // Seconds are ignored, so a minute counts as used as soon as the clock minute turns.
  int used = wrapped(minutes_of(s.door_time) - minutes_of(s.start_clock));
  return clamp16(s.door_minutes_allowed - used);
}

int16_t door_time_left() { return session_time_left(door_session, local_time_now()); }

bool door_time_check() {
  int16_t left = door_time_left();
  if (door_session.drop_kind == DropFileKind::PCBOARD_SYS && !door_session.pcboard_older_layout) {
    pcboard_set_time_left(left);
  }
  // A time left of 0 still passes; the call ends only at -1.
  if (left + kRunningAdjustment >= 0) return false;
  door_session.door_exit_reason = ExitReason::TIME_EXPIRED;
  door_session.door_exiting = 1;
  return true;
}

int16_t session_time_credit_to_write() {
  return clamp16(door_session.time_credit_at_start + kRunningAdjustment);
}
