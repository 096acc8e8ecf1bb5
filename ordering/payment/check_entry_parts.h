// Pieces shared by the steps of check entry: the help area, the prompt on
// row 23, the abort answer, and the check and bank field passes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ordering/order/order.h"

// door_input_buffer made empty.
void empty_input();
// The answer in door_input_buffer.
std::string current_answer();
// Rows 16 to 21 cleared.
void clear_help_area();
// A help screen at (17, 1); with a pause, "Press (Enter)" on row 23.
void show_help(std::string_view file, bool pause);
// Ends the call when the caller has gone.
void leave_if_gone();
// Asks on row 23 until an answer (or an extended key, or the caller has
// gone); the answer is capitalised, left in door_input_buffer and returned.
std::string ask_field(std::string_view prompt, int16_t max);
// True when the answer begins with "@" (the caller abandons the check).
bool answered_abort();
// A review prompt on row 23; the number typed (0 for none).
long review_choice();

// One pass through the order's check items (k = 0: the empty ones; else
// also item k).  False when the pass was left by an "@".
bool check_fields(Order& order, int k);
void draw_check_picture(const Order& order);
// The check's review, until Enter; then, for a check order, the customer's
// name, street, city, state, zip and home phone taken from the check.  False
// when an "@" left one of its passes (the review itself goes on).
bool check_review(Order& order);

// The same for the bank's items.
bool bank_fields(BankData& bank, int k);
void bank_review(BankData& bank);
