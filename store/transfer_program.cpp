/*
 * Builds the argument vector of a transfer: the protocol's batch file resolved to its real path,
 * then the port base in upper-case hex with a comma, the IRQ in hex, and the real path of the
 * file. An unknown protocol gives an empty vector, and nothing is resolved.
 */
#include "store/transfer_program.h"

#include <cstdio>
#include <filesystem>

#include "door/session.h"
#include "platform/dos_path.h"

namespace {

std::string hex_upper(unsigned value) {
  // Both values arrive as uint16_t, so at most four digits: 0x3F8 gives "3F8".
  char text[8];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

}  // namespace

const char* transfer_batch_file(int protocol) {
  switch (protocol) {
    case 1: return "QSZ.BAT";
    case 2: return "QYZ.BAT";
    case 3: return "QXZ.BAT";
    default: return nullptr;
  }
}

std::vector<std::string> transfer_arguments(uint16_t base, uint16_t irq, const std::string& file) {
  return {hex_upper(base) + ",", hex_upper(irq), file};
}

std::string real_path(std::string_view dos_name) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path path = fs::absolute(dos_path(dos_name), error);
  // If no absolute path can be made, the DOS name converted by dos_path is returned as it is.
  if (error) return dos_path(dos_name);
  // weakly_canonical resolves the part that exists, links included, and keeps the rest as spelled;
  // if it fails, the absolute path is used.
  fs::path resolved = fs::weakly_canonical(path, error);
  return (error ? path : resolved).string();
}

std::vector<std::string> transfer_command(int protocol, std::string_view file) {
  const char* batch = transfer_batch_file(protocol);
  if (batch == nullptr) return {};
  std::vector<std::string> command{real_path(batch)};
  for (std::string& a : transfer_arguments(door_session.door_port_base, door_session.door_port_irq, real_path(file)))
    command.push_back(std::move(a));
  return command;
}
