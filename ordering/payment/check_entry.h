// Check entry: the caller types the details of a paper check (and, when the
// operator asks for them, of the bank), watching a picture of the check fill
// in.  Every answer is checked by the rules of check_rules.h.
#pragma once

#include "ordering/order/order.h"

// Runs the dialogue: fills the order's check record, company switch, bank
// data and, when it is completed, the customer's name, street, city, state,
// zip and home phone.  Leaves "A" in door_input_buffer when the caller
// abandons it (the order is then abandoned too), else an empty buffer.
void check_entry(Order& order);
