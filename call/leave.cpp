/*
 * Ends a call in one place: leave_store deletes the call's temporary files, draws the farewell,
 * runs the registered hooks in the order they were added, ends the door and exits. store_fault,
 * set by note_store_fault, picks exit status 2 over 0. fatal_exit goes through leave_store_for
 * once the door has started, and otherwise exits with status 1 without ending the door.
 */
#include "call/leave.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "call/call_files.h"
#include "call/store_state.h"
#include "call/title.h"
#include "door/door.h"
#include "platform/dos_path.h"
#include "platform/system_log.h"

namespace {

bool store_fault = false;

std::vector<LeaveHook>& leave_hooks() {
  static std::vector<LeaveHook> hooks;
  return hooks;
}

void remove_call_file(const char* prefix, const char* extension) {
  std::string path = dos_path(call_file(prefix, extension));
  if (!path.empty()) ::unlink(path.c_str());  // a missing file is no error
}

}  // namespace

void on_leave_store(LeaveHook hook) { leave_hooks().push_back(hook); }

void leave_store() {
  remove_call_file("INV_", ".TXT");
  remove_call_file("QTE_", ".TXT");
  remove_call_file("INV_", ".TMP");
  door_newline();
  door_newline();
  door_newline();
  door_set_colour(10);
  farewell_logo();
  door_newline();
  // Hooks run after the farewell and before door_end.
  for (LeaveHook hook : leave_hooks()) hook();
  door_end();
  std::exit(store_fault ? kExitStoreFault : kExitCallEnded);
}

void note_store_fault(std::string_view what) {
  system_log(LogLevel::error, what);
  store_fault = true;
}

void leave_store_for(std::string_view what) {
  note_store_fault(what);
  door_note_end("the store ended it: " + std::string(what));
  leave_store();
}

void fatal_exit(std::string_view message) {
  door_clear_screen();
  door_puts_ansi(message);
  // The message as the caller saw it, without its line ends.
  std::string what(message);
  while (!what.empty() && (what.back() == '\n' || what.back() == '\r')) what.pop_back();
  // leave_store_for never returns, so the two lines below run only before the door has started.
  if (door_started) leave_store_for(what);
  system_log(LogLevel::error, what);
  std::exit(kExitCannotStart);
}
