// Port set-up, modem initialisation and dialling.
#include <cstdio>
#include <cstdlib>

#include "uploader/debug_windows.h"
#include "uploader/script.h"
#include "uploader/serial_port.h"
#include "uploader/upload.h"
#include "uploader/upload_log.h"

namespace {

constexpr int kRxQueueCode = 9;  // 4096 bytes
constexpr int kTxQueueCode = 8;  // 2048 bytes
constexpr int kCtsWaitTicks = 180;
constexpr int kFifoTrigger = 3;

// What the sysop can change for a failing set-up step.
std::string port_advice(const UploadRun& run, int result) {
  // Both messages quote the CK.DAT text as it stands; any other negative code gets the port
  // description from sio_port_words.
  if (result == SIO_NO_SUCH_IRQ) return "CK.DAT's IRQ number \"" + run.settings.irq_number + "\" must be 0 to 7";
  if (result == SIO_NO_SUCH_PORT)
    return "CK.DAT's port number \"" + run.settings.port_number +
           "\" must be 1 to 4 (COM1 to COM4; WIREDROP_DEVICE then names any other device)";
  return sio_port_words(run.port) + "; set CK.DAT's port number, or name the modem's device in WIREDROP_DEVICE";
}

void check_step(UploadRun& run, int result) {
  // Only negative results are failures; zero and positive results let prepare_port go on.
  if (result >= 0) return;
  SioPrintError(result);
  std::string advice = port_advice(run, result);
  std::printf("  %s\r\n", advice.c_str());
  std::string text = sio_error_text(result);
  text.resize(text.size() - 2);  // the line end
  log_refusal("the modem's port cannot be set up: " + text + " (" + advice + ")");
  end_program(run, 1);
}

}  // namespace

void prepare_port(UploadRun& run) {
  const int port = run.port;
  // IRQ line, queue sizes and line format are set before SioOpenPort; decimal_value turns an IRQ
  // text without digits into 0.
  check_step(run, SioSetIrqLine(port, decimal_value(run.settings.irq_number)));
  check_step(run, SioSetRxQueue(port, kRxQueueCode));
  check_step(run, SioSetTxQueue(port, kTxQueueCode));
  check_step(run, SioSetLine(port, 0, 0, 3));
  check_step(run, SioOpenPort(port, run.speed_code));
  // Set right after the open succeeds, so a later failing step still has end_program close the
  // port.
  run.port_open = true;
  check_step(run, SioDtrControl(port, 'S'));
  check_step(run, SioRtsControl(port, 'S'));
  // These two results are not checked, unlike every other step here.
  SioHardwareFlow(port, kCtsWaitTicks);
  SioFifoLevel(port, kFifoTrigger);
  check_step(run, SioTxDiscard(port));
  check_step(run, SioRxDiscard(port));
}

void initialise_modem(UploadRun& run) {
  // Without an init string the modem is used as it is, without even the plain AT.
  if (run.settings.modem_init.empty()) return;
  script_send(run.port, 1, "AT!");
  script_await(run.port, 90, 1, "OK");
  show_message("(Initializing Modem)\n");
  script_send(run.port, 4, "AT " + run.settings.modem_init + "!");
  script_await(run.port, 90, 1, "OK");
  if (run.debug) window_write(WINDOW_MESSAGES, "\r\n");
}

bool dial(UploadRun& run) {
  show_message("\rDialing QVD BBS  <Press ESC to cancel>\n");
  bool connected = false;
  // With attempts at 0 nothing is dialled and false is returned; Escape during a wait ends the
  // program through key_check.
  for (int i = 0; !connected && i < run.attempts; ++i) {
    // Drops earlier modem output so an old BUSY or CONNECT cannot satisfy this attempt's await.
    SioRxDiscard(run.port);
    if (run.debug) window_write(WINDOW_MESSAGES, "\r\n");
    script_send(run.port, 3, "ATDT " + run.settings.service_phone + "!");
    int result = script_await(run.port, 800, 0, "BUSY|CONNECT");
    key_check(run);
    // With 3 attempts, a BUSY on the first reports 2 more; the last attempt reports 0.
    int left = run.attempts - i - 1;
    if (result == '0') {
      show_message(format_text("\rBUSY, Will Attempt %d more time(s)\n", left));
    } else if (result == '1') {
      show_message("\rConnecting");
      connected = true;
    } else {
      show_message(format_text("\rUnknown Error, Will Attempt %d more times\n", left));
    }
  }
  return connected;
}
