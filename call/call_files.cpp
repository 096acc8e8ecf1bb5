#include "call/call_files.h"

#include "door/session.h"

std::string call_file(const char* prefix, const char* extension) {
  std::string node;
  for (const char* p = door_session.door_node; *p; ++p) {
    if (*p != ' ') node += *p;
  }
  return std::string("INV\\") + prefix + node + extension;
}
