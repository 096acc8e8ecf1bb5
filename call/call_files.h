// Names of the files that belong to one call, told apart by the node number.
#pragma once

#include <string>

// "INV\<prefix><node><extension>", e.g. call_file("INV_", ".TXT") is
// INV\INV_1.TXT on node 1.  Blanks around the node text (a drop file without
// a node gives five blanks) are left out, so the name stays a valid DOS name.
std::string call_file(const char* prefix, const char* extension);
