#include "call/leave.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "call/call_files.h"
#include "call/store_state.h"
#include "call/title.h"
#include "door/door.h"
#include "platform/dos_path.h"

namespace {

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
  for (LeaveHook hook : leave_hooks()) hook();
  door_end();
  std::exit(0);
}

void fatal_exit(std::string_view message) {
  door_clear_screen();
  door_puts_ansi(message);
  if (door_started) leave_store();
  std::exit(1);
}
