// What the list of calls in progress (qmart-console without a node) shows of
// this call: the node, the caller, the drop file, the minutes since the door
// started and what the caller is doing - answering a prompt (its text, from
// the screen), chatting with the sysop, waiting while the sysop is in a shell.
#pragma once

#include <string>
#include <string_view>

#include "door/screen_model.h"

// The body of the INFO message (door/console_protocol.h) as things stand,
// with the local screen `screen`.
std::string console_info_now(const ScreenModel& screen);

// A line input begins: the text left of the screen's cursor is its prompt.
void console_info_prompt_begins(const ScreenModel& screen);

// What the door is doing for the sysop, while it lasts (chat, the shell);
// the activity before comes back when the note ends.
class ActivityNote {
 public:
  explicit ActivityNote(std::string_view doing);
  ~ActivityNote();
  ActivityNote(const ActivityNote&) = delete;
  ActivityNote& operator=(const ActivityNote&) = delete;

 private:
  std::string before_;
};
