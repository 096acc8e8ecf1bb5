/*
 * Decides which line the caller is on from the connect speed, the command-line options and the
 * drop file, filling a PortChoice and the session's port fields without opening anything.
 * choose_port tests for a local session first, then parses the option chosen_port_option picks, or
 * else falls back to the DOOR32.SYS handle or the drop file's COM number looked up in the standard
 * port table. A failed parse resets the choice and marks the session local.
 */
#include "door/port_option.h"

#include <cctype>
#include <string_view>

namespace {

struct StandardPort {
  uint16_t base, irq;
  const char* device;
};
// choose_port indexes this by COM number minus one, so the order is COM1 to COM4.
constexpr StandardPort standard_ports[] = {
    {0x3F8, 4, "/dev/ttyS0"},
    {0x2F8, 3, "/dev/ttyS1"},
    {0x3E8, 4, "/dev/ttyS2"},
    {0x2E8, 3, "/dev/ttyS3"},
};

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool mentions_port(const char* option) {
  if (option == nullptr) return false;
  std::string_view text(option);
  // Only the first 15 characters are searched, ignoring case, and PORT may appear anywhere in
  // them.
  return upper(text.substr(0, 15)).find("PORT") != std::string::npos;
}

// Digits of `text` in `base`, at most `max_digits` of them and at least one;
// false for anything else.
bool parse_digits(std::string_view text, int base, size_t max_digits, unsigned& value) {
  // The length limit also bounds the value: nine decimal digits stay below INT_MAX, and four hex
  // digits fit a uint16_t.
  if (text.empty() || text.size() > max_digits) return false;
  value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) {
      // For example, 'f' becomes 'F' - 'A' + 10 = 15.
      digit = std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
    } else {
      return false;
    }
    value = value * base + digit;
  }
  return true;
}

// A descriptor number: decimal digits only, small enough for an int.
bool parse_descriptor(std::string_view text, int& fd) {
  unsigned value = 0;
  if (!parse_digits(text, 10, 9, value)) return false;
  fd = static_cast<int>(value);
  return true;
}

// The line a DOOR32.SYS names when no option does.
int door32_line(const DoorSession& s, PortChoice& out) {
  if (!parse_descriptor(s.door32_handle, out.descriptor)) return 7;
  out.kind = s.door32_comm_type == 2 ? PortKind::SOCKET : PortKind::HANDLE;
  return 0;
}

int parse_option(std::string_view option, PortChoice& out) {
  std::string head = upper(option.substr(0, 12));
  size_t colons = 0;
  for (char c : head) colons += c == ':';
  // Only the first 12 characters are counted, so "PORT:TTY:a:b" fails with three colons, while a
  // colon later in a TTY path is kept.
  if (head.compare(0, 5, "PORT:") != 0 || colons != 2) return 7;

  // The second colon exists, because head began with "PORT:" and held exactly two colons.
  size_t second = option.find(':', 5);
  std::string kind = upper(option.substr(5, second - 5));
  std::string_view n = option.substr(second + 1);
  // "PORT::5" gives an empty kind and error 7.
  if (kind.empty() || kind.size() > 4) return 7;

  unsigned value = 0;
  if (kind == "STD") {
    out.kind = PortKind::STDIO;
  } else if (kind == "TTY") {
    if (n.empty()) return 7;
    out.kind = PortKind::TTY;
    out.path = std::string(n);
  } else if (kind == "SOCK" || kind == "TEL") {
    if (!parse_descriptor(n, out.descriptor)) return 7;
    out.kind = kind == "SOCK" ? PortKind::SOCKET : PortKind::TELNET;
  } else if (kind[0] == 'F') {
    // FOSSIL COM n is the serial device the BBS already set up.
    if (!parse_digits(n, 10, 2, value) || value < 1) return 8;
    out.kind = PortKind::FOSSIL;
    // For example, "PORT:F:2" gives driver_port 1 and /dev/ttyS1; 0 or three digits give error 8.
    out.driver_port = static_cast<int>(value) - 1;
    out.path = "/dev/ttyS" + std::to_string(out.driver_port);
  } else if (kind[0] == 'D') {
    return 8;  // no DigiBoard driver on this system
  } else {
    unsigned base = 0;
    // Hex kinds beginning with D or F never reach here. "PORT:2F8:3" gives base 0x2F8, irq 3 and
    // /dev/ttyS1; a base missing from the table leaves the path empty.
    if (!parse_digits(kind, 16, 4, base) || !parse_digits(n, 10, 2, value) || value > 15) return 7;
    out.kind = PortKind::UART;
    out.base = static_cast<uint16_t>(base);
    out.irq = static_cast<uint16_t>(value);
    out.path = standard_serial_device(out.base);
  }
  return 0;
}

}  // namespace

std::string standard_serial_device(uint16_t base) {
  for (const auto& port : standard_ports) {
    if (port.base == base) return port.device;
  }
  return "";
}

const char* chosen_port_option(const char* option2, const char* option3) {
  return mentions_port(option3) ? option3 : mentions_port(option2) ? option2 : nullptr;
}

int choose_port(DoorSession& s, const char* option2, const char* option3, PortChoice& out) {
  out = PortChoice{};
  std::string_view speed(s.door_connect_speed);
  // Any uppercase 'L' anywhere in the speed makes the session local.
  s.door_local = speed.find('L') != std::string_view::npos;
  if (s.door_local) return 0;

  const char* option = chosen_port_option(option2, option3);
  if (option == nullptr && s.drop_kind == DropFileKind::DOOR32_SYS) {
    // A comm type other than 2 is taken as a serial handle.
    int code = door32_line(s, out);
    if (code != 0) {
      out = PortChoice{};
      s.door_local = true;
    }
    return code;
  }
  if (option == nullptr) {
    // A COM number outside 1 to 4 leaves kind NONE, but the session stays remote and the result is
    // still 0.
    if (s.com_port >= 1 && s.com_port <= 4) {
      const StandardPort& port = standard_ports[s.com_port - 1];
      out.kind = PortKind::UART;
      out.base = port.base;
      out.irq = port.irq;
      out.path = port.device;
      s.door_port_base = port.base;
      s.door_port_irq = port.irq;
    }
    return 0;
  }

  int code = parse_option(option, out);
  if (code != 0) {
    out = PortChoice{};
    s.door_local = true;
    return code;
  }
  if (out.kind == PortKind::UART) {
    s.door_port_base = out.base;
    s.door_port_irq = out.irq;
  }
  return 0;
}
