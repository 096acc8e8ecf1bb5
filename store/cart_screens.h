// The cart screens of the main menu: view (3 or V) and edit (2 or E, also
// offered by the order dialogue).
#pragma once

// Both open the catalog at their start and close it at their end, and leave
// door_input_buffer empty.
void view_cart();
void edit_cart();
