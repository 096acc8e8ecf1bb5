/*
 * Names the note after the door node with its blanks dropped, and fills it from the caller's name.
 * The note is written as a private file in DOS text.
 */
#include "ordering/documents/purchase_note.h"

#include "door/session.h"
#include "platform/binary_file.h"
#include "platform/text_file.h"

std::string purchase_note_name() {
  std::string node;
  for (const char* p = door_session.door_node; *p; ++p) {
    if (*p != ' ') node += *p;
  }
  return "PURCHASE." + node;
}

std::string purchase_note_text() {
  return std::string("Quillmart Version SE01\n\n") + door_session.door_user_name + " has completed an online purchase";
}

// The note names the caller: owner-only, like the order archive.
bool write_purchase_note() { return write_private_file(purchase_note_name(), dos_text_encode(purchase_note_text())); }
