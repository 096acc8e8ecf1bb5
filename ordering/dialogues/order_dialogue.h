// The dialogues that turn the cart into an order or a quote.  They work on
// the order the program keeps for the call, handed in by reference.
#pragma once

#include "ordering/order/order.h"

// The store's screens that the purchase screen offers.  The program hands
// them in, so the order dialogues never depend on the store's browsing code.
struct StoreScreens {
  void (*browse_catalog)();
  void (*edit_cart)();
  void (*view_cart)();
};

// Asks for a tax exemption number when the store is set to; the answer (cut
// to 29 characters, empty for none) is the order's tax_exempt_number.
void tax_exemption_entry(Order& order);

// Asks what a quote needs: the intended payment method, the state and the
// shipping method.  Leaves "A" in the answer line when the caller aborts.
void quote_dialogue(Order& order);

// The order: payment menu, card or check, customer form, review, purchase
// screen, preview and confirmation; on confirmation the final documents and,
// for a check, its record in the checks table.  Returns with the order's
// order_method 0 when nothing was ordered.
void order_dialogue(Order& order, const StoreScreens& screens);

// The main menu's keys: 4 or S (a quote shown on screen; key 4 also clears
// the intended method), 5 or D (the quote built for
// downloading) and 6 or O (an order).
void quote_on_screen(Order& order, bool clear_intended_method);
void build_quote_for_download(Order& order);
void order_from_menu(Order& order, const StoreScreens& screens);
