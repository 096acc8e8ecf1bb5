/*
 * Defines the call-wide order_state and card_fields; clearing the card leaves printed_dashed as it
 * was.
 */
#include "ordering/order/order_state.h"

OrderState order_state;
CardFields card_fields;

void clear_card_fields() {
  card_fields.card_entry.clear();
  card_fields.card_number.clear();
  card_fields.card_type = kCardInvalid;
  card_fields.card_type_name.clear();
  card_fields.card_expiry.clear();
}
