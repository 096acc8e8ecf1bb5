/*
 * Copies the configuration record's eight accept_ flags, one for one, into a CardAcceptance value.
 */
#include "ordering/payment/card_config.h"

CardAcceptance card_acceptance_from(const QmartConfig& config) {
  CardAcceptance accept;
  accept.visa = config.accept_visa;
  accept.american_express = config.accept_american_express;
  accept.mastercard = config.accept_mastercard;
  accept.diners_ancillary = config.accept_diners_ancillary;
  accept.diners_club = config.accept_diners_club;
  accept.carte_blanche = config.accept_carte_blanche;
  accept.discover = config.accept_discover;
  accept.bankcard = config.accept_bankcard;
  return accept;
}
