#include "door/console_info.h"

#include "door/console_protocol.h"
#include "door/session.h"
#include "door/session_time.h"
#include "platform/cp437.h"

namespace {

std::string activity;          // set while the sysop chats or has a shell
int prompt_row = 0, prompt_col = 0;  // where the last line input began

const char* drop_file_name(DropFileKind kind) {
  switch (kind) {
    case DropFileKind::PCBOARD_SYS: return "PCBOARD.SYS";
    case DropFileKind::CALLINFO_BBS: return "CALLINFO.BBS";
    case DropFileKind::DORINFO: return "DORINFO";
    case DropFileKind::DOOR_SYS: return "DOOR.SYS";
    case DropFileKind::GENERIC_SYS: return "GENERIC.SYS";
    case DropFileKind::DOOR32_SYS: return "DOOR32.SYS";
    case DropFileKind::NONE: break;
  }
  return "";
}

// CP437 text as UTF-8 for the sysop's terminal, control bytes as blanks.
std::string shown(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  }
  return cp437_to_utf8(text);
}

std::string trimmed(std::string text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// The prompt the caller answers: the row of the line input, left of where
// the typing began, while the cursor is still on that row.
std::string prompt_on_screen(const ScreenModel& screen) {
  if (prompt_row < 1 || screen.row() != prompt_row) return "";
  std::string text;
  for (int c = 1; c < prompt_col && c <= ScreenModel::kCols; ++c) text += static_cast<char>(screen.cell(prompt_row, c).ch);
  return trimmed(text);
}

std::string doing_now(const ScreenModel& screen) {
  if (!activity.empty()) return activity;
  if (door_session.door_remote_off) return "gone (the line dropped)";
  if (door_session.door_exiting) return "leaving";
  std::string prompt = prompt_on_screen(screen);
  if (!prompt.empty()) return "at \"" + shown(prompt) + "\"";
  return "reading";
}

int minutes_in_door() {
  int minutes = minutes_of(door_session.door_time) - minutes_of(door_session.start_clock);
  return minutes < 0 ? minutes + 24 * 60 : minutes;
}

}  // namespace

std::string console_info_now(const ScreenModel& screen) {
  format_clock(local_time_now(), door_session.door_time);
  ConsoleInfo info;
  info.node = shown(trimmed(door_session.door_node));
  info.caller = shown(trimmed(door_session.door_user_name));
  info.drop_file = drop_file_name(door_session.drop_kind);
  info.minutes = std::to_string(minutes_in_door());
  info.doing = doing_now(screen);
  return console_info_body(info);
}

void console_info_prompt_begins(const ScreenModel& screen) {
  prompt_row = screen.row();
  prompt_col = screen.col();
}

ActivityNote::ActivityNote(std::string_view doing) : before_(activity) { activity = doing; }

ActivityNote::~ActivityNote() { activity = before_; }
