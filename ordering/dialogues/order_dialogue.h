// The dialogues that turn the cart into an order or a quote.
#pragma once

// The store's screens that the purchase screen offers.  The program hands
// them in, so the order dialogues never depend on the store's browsing code.
struct StoreScreens {
  void (*browse_catalog)();
  void (*edit_cart)();
  void (*view_cart)();
};

// Asks for a tax exemption number when the store is set to; the answer (cut
// to 29 characters, empty for none) is order_state.tax_exempt_number.
void tax_exemption_entry();

// Asks what a quote needs: the intended payment method, the state and the
// shipping method.  Leaves "A" in the answer line when the caller aborts.
void quote_dialogue();

// The order: payment menu, card or check, customer form, review, purchase
// screen, preview and confirmation; on confirmation the final documents.
// Returns with order_state.order_method 0 when nothing was ordered.
void order_dialogue(const StoreScreens& screens);

// The main menu's keys: 4 or S (a quote shown on screen; `name_method` for
// key 4 also clears the intended method), 5 or D (the quote built for
// downloading) and 6 or O (an order).
void quote_on_screen(bool clear_intended_method);
void build_quote_for_download();
void order_from_menu(const StoreScreens& screens);
