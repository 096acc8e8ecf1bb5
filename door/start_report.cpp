/*
 * Builds the sysop's wording for door_start's error codes and decides whether standard error may
 * carry it. describe_start_refusal picks the port option door_start used. It sends codes 7 and 8
 * to the DOOR32.SYS handle wording when no option is chosen and the drop file is a DOOR32.SYS, and
 * otherwise to the port wording. All other codes get the drop-file wording, and each result ends
 * with its code in brackets. tell_sysop_on_stderr writes only when stderr_is_sysops_terminal finds
 * standard error to be a character terminal other than the caller's line.
 */
#include "door/start_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "door/drop_file.h"
#include "door/port_option.h"
#include "platform/dos_path.h"
#include "platform/path_problem.h"

namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string quoted(const char* text) { return std::string("\"") + (text ? text : "") + "\""; }

std::string reason(const std::string& path) {
  std::string why = path_problem(path);
  // An empty answer from path_problem means it found no cause, so a general one is given.
  return why.empty() ? "it would not open" : why;
}

bool is_door32(const char* drop_path) {
  std::string name = upper(drop_path ? drop_path : "");
  size_t slash = name.find_last_of("\\/");
  // Compares only the last path component, after either separator and without regard to case;
  // "c:\bbs\door32.sys" matches.
  return name.substr(slash == std::string::npos ? 0 : slash + 1) == "DOOR32.SYS";
}

// A DOOR32.SYS names the caller's connection by its handle on line 2.
std::string door32_handle_refusal(int code, const char* drop_path) {
  std::string name = quoted(drop_path);
  // Code 7 is a handle that is not a number; any other code here is a connection the door cannot
  // use.
  if (code == 7) return "the handle on line 2 of " + name + " is not a number: the BBS wrote the drop file wrongly";
  return "the connection on line 2 of " + name +
         " is not one the door can use (not an open descriptor, not a socket where comm type 2 wants one, or a "
         "listening socket): check that the BBS runs the door as a DOOR32.SYS socket door";
}

std::string drop_file_refusal(int code, const char* drop_path) {
  if (drop_path == nullptr || drop_path[0] == 0)
    return "no drop file given: run qmart <drop file> [PORT:kind:n] (see qmart --help)";
  std::string name = quoted(drop_path);
  switch (code) {
    case 1: {
      bool pcboard = upper(drop_path).find("PCBOARD") != std::string::npos;
      std::string why = path_problem(dos_path(drop_path));
      // When no path problem is found, a PCBOARD.SYS that will not open is put down to another
      // door holding it.
      if (why.empty() && pcboard) why = "another door holds it locked";
      if (why.empty()) why = "it cannot be read";
      return "the drop file " + name + " cannot be opened: " + why +
             "; check the drop file's path in the BBS's set-up of the door";
    }
    case 2:
      if (is_door32(drop_path))
        return "the drop file " + name + " is not a whole DOOR32.SYS: it needs eleven lines and a comm type of 0, "
               "1 or 2 on its first";
      return "the drop file " + name + " holds no caller (a single byte, or a PCBOARD.SYS without the caller's name)";
    case 3:
      return name + " is not a drop file qmart reads: the name must be DOOR.SYS, DORINFOn.DEF, CALLINFO.BBS, "
             "GENERIC.SYS, PCBOARD.SYS or DOOR32.SYS";
    case 9:
      return "the drop file " + name + " is too large to be a drop file";
  }
  // Unknown codes get an empty text, which describe_start_refusal replaces with a general
  // sentence.
  return {};
}

std::string port_refusal(int code, const char* option) {
  std::string name = quoted(option);
  if (code == 7)
    return "the port option " + name +
           " is malformed: write PORT:kind:n with two colons in its first 12 characters, such as PORT:STD:0, "
           "PORT:TTY:/dev/ttyUSB0 or PORT:2F8:3 (an IRQ of at most 15)";
  std::string_view text = option ? option : "";
  // The kind starts after "PORT:" at offset 5; "PORT:TTY:/dev/ttyUSB0" gives kind "TTY" and n
  // "/dev/ttyUSB0".
  size_t second = text.find(':', 5);
  std::string kind = second == std::string_view::npos ? "" : upper(text.substr(5, second - 5));
  std::string n = second == std::string_view::npos ? "" : std::string(text.substr(second + 1));
  if (kind == "SOCK" || kind == "TEL")
    return "the descriptor " + n + " named by " + name +
           " is not an open connection the door can use (a connected socket" +
           (kind == "TEL" ? std::string(", or a terminal or pipe for descriptor 0") : std::string()) +
           "): check how the BBS or the listener starts the door";
  if (!kind.empty() && kind[0] == 'D')
    return "the port option " + name +
           " asks for a DigiBoard driver, which this system does not have: name the caller's device with "
           "PORT:TTY:<device>";
  if (kind == "TTY")
    return "the caller's line " + n + " named by " + name + " cannot be opened: " + reason(n) +
           "; check the device the BBS hands the door";
  if (!kind.empty() && kind[0] == 'F') {
    char* end = nullptr;
    // The number must be the whole text and lie between 1 and 99; COM n is the device
    // /dev/ttyS(n-1), so F:2 names /dev/ttyS1.
    long com = std::strtol(n.c_str(), &end, 10);
    if (n.empty() || *end != 0 || com < 1 || com > 99)
      return "the port option " + name + " names no FOSSIL port: the number after F: is the COM port, 1 or more";
    std::string device = "/dev/ttyS" + std::to_string(com - 1);
    return "the FOSSIL port of " + name + " is the serial device " + device + ", which cannot be opened: " +
           reason(device) + "; PORT:TTY:<device> names another device";
  }
  return "the line of the port option " + name + " cannot be opened";
}

dev_t terminal_of(int fd) {
  struct stat st;
  // 0 stands for "no terminal" here, so comparisons with a device that could not be found never
  // match.
  if (!::isatty(fd) || ::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
  return st.st_rdev;
}

// True when `option` asks for the caller on standard input and output, or
// might: a malformed PORT:STD still tells where the BBS put the caller.
bool names_standard_io(const char* option) {
  if (option == nullptr) return false;
  std::string text = upper(option);
  // A loose match on both words anywhere in the uppercased text, so a malformed option still
  // counts.
  return text.find("PORT") != std::string::npos && text.find("STD") != std::string::npos;
}

// The device a PORT:TTY:<path> option names, or 0.
dev_t named_device(const char* option) {
  if (option == nullptr) return 0;
  std::string text = option;
  if (upper(text).rfind("PORT:TTY:", 0) != 0) return 0;
  struct stat st;
  // The prefix is compared without regard to case, while the path after its nine characters is
  // used exactly as written.
  if (::stat(text.c_str() + 9, &st) != 0 || !S_ISCHR(st.st_mode)) return 0;
  return st.st_rdev;
}

}  // namespace

std::string describe_start_refusal(int code, const char* drop_path, const char* option2, const char* option3) {
  const char* option = chosen_port_option(option2, option3);
  std::string text;
  if (code == 7 || code == 8)
    text = option == nullptr && is_door32(drop_path) ? door32_handle_refusal(code, drop_path) : port_refusal(code, option);
  else
    text = drop_file_refusal(code, drop_path);
  if (text.empty()) text = "the door could not start";
  return text + " (error " + std::to_string(code) + ")";
}

bool stderr_is_sysops_terminal(const char* option2, const char* option3) {
  dev_t err = terminal_of(2);
  // When standard error is not a terminal, nothing is ever written.
  if (err == 0) return false;
  for (const char* option : {option2, option3}) {
    // With PORT:STD, a standard error on the same device as standard input or output is the
    // caller's line.
    if (names_standard_io(option) && (err == terminal_of(0) || err == terminal_of(1))) return false;
    if (err == named_device(option)) return false;
  }
  return true;
}

void tell_sysop_on_stderr(const char* program, const std::string& text, const char* option2, const char* option3) {
  if (!stderr_is_sysops_terminal(option2, option3)) return;
  std::string line = std::string(program) + ": " + text + "\n";
  // A terminal in raw mode would not return the carriage.
  for (size_t at = 0; (at = line.find('\n', at)) != std::string::npos; at += 2) line.insert(at, "\r");
  (void)!::write(2, line.data(), line.size());
}
