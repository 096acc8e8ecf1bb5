/*
 * Routes a sysop's key word to its action. common_key handles the keys of every drop file, and
 * only when it declines does flag_key try the flag and mark keys. flag_key refuses them under
 * DOOR.SYS or CALLINFO.BBS, so there they fall through. sysop_key returns true only when one of
 * the two acted on the key.
 */
#include "door/sysop_keys.h"

#include "door/local_keys.h"
#include "door/session.h"
#include "door/status_line.h"
#include "door/sysop_chat.h"
#include "door/sysop_shell.h"
#include "door/sysop_toggles.h"

namespace {

// Alt-H: pages 1, 2, 3 and round again.
void next_status_page() {
  if (!door_session.door_display_on) return;
  status_clear();
  // Steps round the three pages: 1 becomes 2, 2 becomes 3, and 3 becomes 1, since 3 % 3 + 1 = 1.
  status_draw(status_current_page() % kStatusPort + 1);
}

void send_caller_back() {
  door_session.door_exit_reason = ExitReason::SYSOP_RETURN;
  door_session.door_exiting = 1;
}

// The keys of every drop file.
bool common_key(uint16_t key) {
  switch (key) {
    case KEY_ALT_H: next_status_page(); return true;
    case KEY_F5: sysop_shell(); return true;
    case KEY_F8: send_caller_back(); return true;
    case KEY_F9: toggle_display(); return true;
    case KEY_F10: sysop_chat(); return true;
    default: return false;
  }
}

// The BBS flags and the sysop-next mark, not with DOOR.SYS or CALLINFO.BBS.
bool flag_key(uint16_t key) {
  DropFileKind kind = door_session.drop_kind;
  if (kind == DropFileKind::DOOR_SYS || kind == DropFileKind::CALLINFO_BBS) return false;
  switch (key) {
    case KEY_ALT_X: mark_sysop_next('X'); return true;
    case KEY_ALT_N: mark_sysop_next('N'); return true;
    case KEY_F3: toggle_flag(SysopFlag::printer); return true;
    case KEY_F7: toggle_flag(SysopFlag::caller_alarm); return true;
    case KEY_F4: toggle_flag(SysopFlag::page_bell); return true;
    default: return false;
  }
}

}  // namespace

// The || short-circuits, so flag_key runs only when common_key returned false.
bool sysop_key(uint16_t key_word) { return common_key(key_word) || flag_key(key_word); }
