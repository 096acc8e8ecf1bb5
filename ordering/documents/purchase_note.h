// The purchase note PURCHASE.<node>: tells the BBS that the caller has
// bought something ("Quillmart Version SE01", a blank line, then
// "<caller> has completed an online purchase").
#pragma once

#include <string>

std::string purchase_note_name();
std::string purchase_note_text();
// Writes the note anew for this call's node.
bool write_purchase_note();
