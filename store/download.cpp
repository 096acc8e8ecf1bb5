/*
 * download works out the file's path and shown name with file_of, then loops over the dialogue.
 * ask_protocol draws the screen and reads an answer. F ends the loop. 1 to 3 goes to send_file,
 * which builds the transfer command for that protocol, runs it and shows the outcome. Any other
 * answer, or a transfer that fails, draws the dialogue again. Both ways out leave "A" as the
 * answer.
 */
#include "store/download.h"

#include <string>
#include <vector>

#include "call/answer_number.h"
#include "call/call_files.h"
#include "call/leave.h"
#include "call/screen_file.h"
#include "call/store_pause.h"
#include "door/door.h"
#include "door/run_program.h"
#include "store/transfer_program.h"

namespace {

constexpr int kOutcomePauseMs = 2000;

struct DownloadFile {
  const char* title;
  std::string path;   // the DOS name in the store's directory
  std::string shown;  // the name the caller sees
};

DownloadFile file_of(DownloadKind kind, std::string_view picture_name) {
  switch (kind) {
    case DownloadKind::receipt: {
      std::string path = call_file("INV_", ".TXT");
      // The name shown to the caller is the path without its first four characters.
      return {"@X0F Download the Receipt", path, path.substr(4)};
    }
    case DownloadKind::picture:
      return {"@X0F Download the Picture", "PIC\\" + std::string(picture_name), std::string(picture_name)};
    case DownloadKind::quote:
    default: {
      std::string path = call_file("QTE_", ".TXT");
      return {"@X0F  Download the Quote", path, path.substr(4)};
    }
  }
}

void set_answer(const char* text) { set_text(door_session.door_input_buffer, text); }

// The dialogue's screen and question; the answer as typed (upper-cased).
std::string ask_protocol(const DownloadFile& file) {
  door_set_colour(7);
  door_clear_screen();
  door_gotoxy(3, 28);
  door_puts_codes(file.title);
  show_screen_file("SCR\\ftscr");
  door_clear_line(23);
  door_set_colour(15);
  door_puts_codes("@X0FEnter your selection? ");
  TypedLine answer = door_read_command();
  if (door_session.door_exiting) leave_store();
  return answer.text;
}

// Sends the file with the protocol's program; true when it completed.
bool send_file(const DownloadFile& file, int protocol) {
  door_gotoxy(23, 1);
  door_puts_codes("@X0ESending @X0F" + file.shown + " @X0Enow... ");
  std::vector<std::string> command = transfer_command(protocol, file.path);
  door_newline();
  door_newline();
  door_puts_codes("@X0CStart your download now...@X07");
  int status = door_run_program(command);
  if (door_session.door_exiting) leave_store();
  door_gotoxy(18, 31);
  door_puts_ansi(status != 0 ? "Transfer aborted" : "Transfer complete");
  store_pause(kOutcomePauseMs);
  // Protocol bytes the caller's program sent after the end are no answer.
  door_purge_input();
  door_set_colour(0);
  return status == 0;
}

}  // namespace

void download(DownloadKind kind, std::string_view picture_name) {
  const DownloadFile file = file_of(kind, picture_name);
  for (;;) {
    std::string answer = ask_protocol(file);
    // F is tested before the number, so "F" never reaches answer_number.
    if (!answer.empty() && answer[0] == 'F') break;
    long protocol = answer_number(answer);
    // Any answer that gives no number from 1 to 3 just shows the dialogue again.
    if (protocol < 1 || protocol > 3) continue;  // the dialogue again
    // A nonzero status from the transfer program counts as a failure and returns to the protocol
    // choice.
    if (send_file(file, static_cast<int>(protocol))) break;
  }
  // Callers find "A" in the answer line whether the file was sent or the caller quit.
  set_answer("A");
}
