// The customer form of the order dialogue: labels and values on the screen,
// the entry of empty (or changed) fields and the shipping method, and the
// review loop where the caller changes an item by its number.
#pragma once

#include "ordering/order/order.h"

// Labels for the order's method (credit card: card type and expiry first).
void draw_form_labels(const Order& order);
// The values: card type and expiry for a card, then name to work phone (a
// check order's work phone is emptied and shown as "N/A").
void draw_form_values(Order& order);
// Fills the empty fields, or the one numbered `change_item` (0: none), and
// the shipping choice.
void form_entry(Order& order, int change_item);
// "Enter Item Number To Change (C) To Continue" until C.
void review_loop(Order& order);
