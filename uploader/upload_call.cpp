// The call: the board's identification, the login prompts, the upload
// conference and the upload itself.
#include <unistd.h>

#include "platform/dos_path.h"
#include "uploader/delivery_mark.h"
#include "uploader/script.h"
#include "uploader/serial_port.h"
#include "uploader/upload.h"
#include "uploader/upload_log.h"
#include "uploader/upload_zmodem_line.h"
#include "uploader/zmodem.h"

namespace {

// Each prompt wait in login, join_conference and upload_file lasts at most this many ticks; any
// result other than a listed prompt's digit, such as no match at all, falls to the switch's
// default branch and counts as a quiet pass.
constexpr int kPromptTicks = 180;
// Three quiet passes in a row end the prompt loops of login and join_conference; each recognised
// prompt except TXT418 resets the count to zero.
constexpr int kQuietPassesAllowed = 3;

// Serves both a board that never identifies itself and a TXT10 refusal: the queues are discarded,
// then end_program closes the port and exits with status 1, so finish_call is never reached.
[[noreturn]] void unsuccessful_login(UploadRun& run, const std::string& why) {
  show_message("Unsuccessful login!\n");
  log_upload_failed(run, "the login failed: " + why);
  SioTxDiscard(run.port);
  SioRxDiscard(run.port);
  end_program(run, 1);
}

// Sends the ZIP from the QVD directory, as the board's receiver expects a bare
// name.  The batch is marked delivered the moment the receiver confirms the
// ZIP, before the session is closed: once marked it counts as sent, whatever
// the rest of the session does.
bool send_zip(UploadRun& run) {
  DeliveryMark mark(run.zip_path);
  std::string qvd = dos_path(run.qvd_directory);
  // With an empty QVD directory or a failed chdir the full path is sent; otherwise the bare name
  // follows the last '/', e.g. /srv/qvd/A5012345.ZIP gives A5012345.ZIP, and a path with no '/'
  // makes rfind return npos, which wraps to 0 after + 1 and keeps the whole path.
  bool moved = !qvd.empty() && ::chdir(qvd.c_str()) == 0;
  std::string file = moved ? run.zip_path.substr(run.zip_path.rfind('/') + 1) : run.zip_path;
  // The line calls this lambda when the receiver confirms the ZIP; it writes through the
  // reference, so the local mark must outlive zmodem_send, which it does.
  UploaderZmodemLine line(run.port, [&mark] { mark.write(); });
  int result = zmodem_send(line, file, run.slow_link, run.zmodem_mode);
  if (moved && ::chdir(run.start_directory.c_str()) != 0) {
    // The start directory vanished; every path used later is absolute or from the settings.
  }
  // A confirmed ZIP counts as sent even when zmodem_send returns something other than 1, e.g. when
  // the session broke after the confirmation.
  return result == 1 || mark.written();
}

}  // namespace

bool login(UploadRun& run) {
  const int port = run.port;
  script_await(port, 30, 0, "CONNECT");

  int identified = 0;
  // Up to two identification requests: script_await gives '0' for PCB152 and '1' for PCB145, and a
  // zero result (no match) lets the second pass ask again.
  for (int pass = 0; pass < 2 && !identified; ++pass) {
    script_send(port, 1, "\x1b[0t");
    identified = script_await(port, kPromptTicks, 1, "PCB152|PCB145");
  }
  if (!identified) unsuccessful_login(run, "the board did not identify itself as PCBoard");
  show_message(identified == '0' ? " - PCBoard 15.2x (Terse Mode ON)\n" : " - PCBoard 14.5 (Terse Mode ON)\n");

  bool reached_conference_prompt = false;
  // Only the default branch advances quiet; TXT396 sets it to the limit to leave with
  // reached_conference_prompt set, and TXT418 leaves it unchanged, so repeated TXT418 prompts keep
  // the loop running.
  for (int quiet = 0; quiet < kQuietPassesAllowed;) {
    int prompt = script_await(port, kPromptTicks, 1,
                              "TXT387|TXT149|TXT259|TXT196|TXT662|TXT296|TXT396|TXT418|TXT10");
    // carrier_check and key_check end the process through finish_call on lost carrier or Escape,
    // so in those cases neither this loop nor its caller returns.
    carrier_check(run);
    key_check(run);
    switch (prompt) {
      case '0':  // TXT387
        script_send(port, 1, "!");
        quiet = 0;
        break;
      case '1':  // TXT149
        script_send(port, 1, " N;Q;NS !");
        quiet = 0;
        break;
      case '2':  // TXT259
        script_send(port, 1, run.login_line);
        show_message("Performing Login Procedure\n");
        quiet = 0;
        break;
      case '3':
      case '4':
      case '5':  // TXT196, TXT662, TXT296
        script_send(port, 1, "N!");
        quiet = 0;
        break;
      case '6':  // TXT396
        script_send(port, 1, "J " + run.settings.conference + " !");
        show_message("Moving to upload area " + run.settings.conference);
        script_send(port, 1, "!");
        quiet = kQuietPassesAllowed;
        reached_conference_prompt = true;
        break;
      case '7':  // TXT418
        script_send(port, 1, "!");
        break;
      // unsuccessful_login never returns, so nothing falls through into default.
      case '8':  // TXT10
        unsuccessful_login(run, "the board refused it (TXT10)");
      default:
        carrier_check(run);
        script_send(port, 1, "!");
        ++quiet;
        break;
    }
    carrier_check(run);
  }
  return reached_conference_prompt;
}

bool join_conference(UploadRun& run) {
  const int port = run.port;
  for (int quiet = 0; quiet < kQuietPassesAllowed;) {
    int prompt = script_await(port, kPromptTicks, 1, "TXT196|TXT662|TXT296|TXT396|TXT418|TXT328");
    carrier_check(run);
    key_check(run);
    switch (prompt) {
      case '0':
      case '1':
      case '2':
        script_send(port, 1, "N!");
        quiet = 0;
        break;
      case '3':
      case '4':
        script_send(port, 1, "!");
        quiet = 0;
        break;
      case '5':  // TXT328
        script_send(port, 1, "!");
        show_message(" [Successful]\n");
        return true;
      default:
        carrier_check(run);
        script_send(port, 1, "!");
        ++quiet;
        break;
    }
  }
  return false;
}

bool upload_file(UploadRun& run) {
  const int port = run.port;
  int steps = 0;
  // Ends after 10 counted steps (TXT396, TXT238 and quiet passes count, ZIP sends do not) or after
  // the third failed send; TXT87 returns false at once.
  for (int attempt = 1; steps < 10 && attempt < 4;) {
    int prompt = script_await(port, kPromptTicks, 1, "TXT396|TXT238|**|TXT87");
    carrier_check(run);
    key_check(run);
    switch (prompt) {
      case '0':  // TXT396
        script_send(port, 2, "U " + run.zip_name + " Z   !");
        show_message("Attempting to upload " + run.zip_name + "\n");
        ++steps;
        break;
      case '1':  // TXT238
        script_send(port, 1, "Checks ! !");
        show_message("  - Uploading File Description\n");
        ++steps;
        break;
      case '2':  // "**": the board's receiver has started
        show_message("  - Uploading Database [Zmodem]\n");
        if (send_zip(run)) return true;
        // Attempt 1 failing prints (2) more attempts; when attempt 3 fails, attempt becomes 4 and
        // the loop returns false.
        show_message(format_text("\r  - Attempt %d failed!, (%d) more attempts.\n", attempt, 3 - attempt));
        ++attempt;
        break;
      case '3':  // TXT87
        return false;
      default:
        carrier_check(run);
        script_send(port, 1, "!");
        ++steps;
        break;
    }
    carrier_check(run);
  }
  return false;
}
