// The card dialogues of a credit-card order: the card number (with the
// refused-card list, five tries and the card types the store takes), the
// expiry date, and the screens that refuse a card.
#pragma once

#include "ordering/order/card_fields.h"

// Asks for the card number until a valid one is typed.  "A" abandons the
// order: the caller goes back to the main menu ("A" is left in the answer
// line and the function returns false).  Five invalid numbers, or one on the
// refused-card list, end the call.  True with the card set otherwise.
bool card_number_entry(CardFields& card);

// Asks for the expiry date (mmyy) until a valid one is typed; five invalid
// dates end the call.
void card_expiry_entry(CardFields& card);

// "Sorry, We do not accept" the card's type; then the card type is cleared.
void card_type_refusal_screen(CardFields& card);

// The unacceptable-card screen; the call ends without the farewell.
[[noreturn]] void card_refused_end();
