// The numbered payment menu of the order and quote dialogues: the methods the
// store takes, in the fixed order credit card, COD, money order, check.
#pragma once

#include <string_view>

// Shows `screen` and numbers the offered methods from `first_row`; asks with
// `prompt` until a listed number or C (cancel).  Returns the PaymentMethod
// chosen, or -1 for cancel.
int payment_menu(std::string_view screen, int first_row, std::string_view prompt);
