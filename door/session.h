// The door session: everything the BBS handed over about the caller, read from
// the drop file at start-up, plus the flags that end a call.  There is one
// instance for the whole run (door_session); the store reads it directly.
//
// Text fields are fixed arrays of capacity + 1 bytes, always NUL-terminated and
// always filled with set_text(), which cuts what does not fit.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

enum class DropFileKind : uint8_t {
  PCBOARD_SYS,
  CALLINFO_BBS,
  DORINFO,
  DOOR_SYS,
  GENERIC_SYS,
  DOOR32_SYS,  // the socket doors' drop file: the line as a handle
  NONE,        // no drop file read yet
};

// Why the door ends; each reason has its closing message (door_closing_message).
enum class ExitReason : uint8_t {
  NORMAL = 0,
  CARRIER_LOST = 1,
  KEYBOARD_TIMEOUT = 2,
  SYSOP_RETURN = 3,
  TIME_EXPIRED = 4,
};

// The closing message door_end shows for a reason (CR LF and BEL included).
const char* door_closing_message(ExitReason reason);

// Fields that drop files carry and the door keeps without using them.  They are
// read so that a damaged or unusual file is consumed line by line exactly as the
// BBS wrote it; nothing else in the store depends on them.
struct DropFileKept {
  // Text drop files.
  char data_bits = 0;         // first character of the data-bits line
  char home_phone[14] = {};
  char work_phone[14] = {};
  char password[13] = {};
  int16_t security_level = 0;
  int16_t times_on = 0;
  char last_call_date[7] = {};   // YYMMDD
  char expiration_date[7] = {};  // YYMMDD
  char seconds_remaining[6] = {};
  bool expert = false;
  char expert_char = 0;
  char conference_list[256] = {};
  int16_t conference_number = 0;
  char default_protocol_char = 0;
  char default_protocol[16] = {};
  char total_uploads[6] = {};
  char total_downloads[6] = {};
  char daily_download_k[6] = {};
  int16_t daily_download_k_limit = 0;
  char birth_date[9] = {};
  char directory_path_1[82] = {};
  char directory_path_2[82] = {};
  char alias[16] = {};
  bool record_locking = false;
  char default_colour[3] = {};
  char last_scan_date[9] = {};
  char last_call_time[6] = {};
  char daily_file_limit[6] = {};
  char files_today[5] = {};
  char k_uploaded[11] = {};
  char k_downloaded[11] = {};
  char comment[31] = {};
  char doors_opened[6] = {};
  char messages_left[6] = {};
  char door32_emulation = 0;      // DOOR32.SYS line 10, first character
  char discarded_line[16] = {};   // DORINFO line 6
  char colour_mode[6] = {};       // CALLINFO.BBS "COLOR" / "MONO"
  char callinfo_line12[256] = {};
  char callinfo_line13[6] = {};
  char callinfo_line14[6] = {};
  char callinfo_line39[6] = {};
  bool callinfo_flag34 = false;   // line 34 begins with 'F'

  // PCBOARD.SYS (both layouts).
  char node_chat_status = 0;
  int16_t logon_minute = 0;
  int16_t time_used_today = 0;  // kept negated, as the file holds it
  int16_t time_allowed_today = 0;
  int16_t download_k_limit = 0;
  int16_t pcboard_conference = 0;
  char language[5] = {};
};

struct DoorSession {
  // ---- Filled from the drop file ------------------------------------------
  DropFileKind drop_kind = DropFileKind::NONE;
  bool pcboard_older_layout = false;  // PCBOARD.SYS without ':' at offset 114

  char door_user_name[26] = {};
  char door_user_first_name[16] = {};
  char sysop_name[26] = {};
  char bbs_name[64] = {};
  char door_node[6] = {};
  char door_connect_speed[6] = {};
  char door_dte_speed[6] = {};
  int16_t com_port = 0;  // 0: none / local
  bool door_local = false;
  bool ansi = false;
  bool door_caller_colour = false;
  bool seven_bit = false;
  bool error_corrected = false;
  bool door_display_on = true;
  bool printer_on = false;
  bool page_bell_on = false;
  bool caller_alarm_on = false;
  char sysop_next = ' ';  // ' ', 'N' or 'X'
  char security_text[6] = {};
  char city[25] = {};
  int16_t record_number = 0;
  char logon_time[6] = {};  // HH:MM
  int16_t door_minutes_allowed = 0;
  int16_t time_credit = 0;
  char event_time[6] = {};  // HH:MM
  bool event_active = false;
  bool event_no_adjust = false;
  char start_clock[9] = {};  // HH:MM:SS
  char door_time[9] = {};    // HH:MM:SS
  char door_date[9] = {};    // MM/DD/YY
  uint8_t door_page_length = 23;
  bool door_page_length_known = false;

  DropFileKept kept;

  // ---- The end of the call ----------------------------------------------
  // Written from signal handlers too (SIGHUP, SIGINT, SIGTERM).
  volatile sig_atomic_t door_exiting = 0;
  volatile sig_atomic_t door_remote_off = 0;
  ExitReason door_exit_reason = ExitReason::NORMAL;

  // ---- The caller's line --------------------------------------------------
  uint16_t door_port_base = 0;
  uint16_t door_port_irq = 0;
  // DOOR32.SYS: comm type (0 local, 1 serial, 2 telnet) and the line's handle
  // as the file gives it (a descriptor the door inherited).
  int16_t door32_comm_type = 0;
  char door32_handle[12] = {};

  // ---- Set by the store before door_start ------------------------------------
  bool door_offhook_on_loss = false;
  int16_t door_default_colour = 7;

  // ---- Caller input ---------------------------------------------------------
  char door_input_buffer[128] = {};
  char door_word[128] = {};
  uint16_t door_extended_key = 0;  // scan code in the high byte; 0: none
  uint8_t door_echo_char = 0;      // 0: echo what is typed
  bool door_output_aborted = false;

  // ---- Door framework's own fields ------------------------------------------
  int16_t time_credit_at_start = 0;  // time_credit set aside at start for the write-back
};

// The one session of this process.  door_start() fills it from the drop file
// (the store sets door_offhook_on_loss and door_default_colour just before);
// from then on the door framework alone changes the caller's fields, the
// end flags and door_extended_key, while the store reads them.  The answer
// line door_input_buffer (with door_word) is the store's too: the door reads
// lines and words into it, the store's routines leave their markers in it.
// The store sets door_echo_char around a card number and
// door_page_length at start-up when the drop file gave none.
extern DoorSession door_session;

// Copies at most N - 1 bytes of `text` into `field` and terminates it.
template <size_t N>
void set_text(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N - 1 ? text.size() : N - 1;
  if (n > 0) std::memcpy(field, text.data(), n);
  std::memset(field + n, 0, N - n);
}
