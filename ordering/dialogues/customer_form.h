// The customer form of the order dialogue: labels and values on the screen,
// the entry of empty (or changed) fields and the shipping method, and the
// review loop where the caller changes an item by its number.
#pragma once

// Labels for the order's method (credit card: card type and expiry first).
void draw_form_labels();
// The values: card type and expiry for a card, then name to work phone.
void draw_form_values();
// Fills the empty fields, or the one numbered order_state.change_item, and
// the shipping choice.
void form_entry();
// "Enter Item Number To Change (C) To Continue" until C.
void review_loop();
