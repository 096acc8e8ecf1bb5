// The card acceptance switches taken from the store's configuration record.
#pragma once

#include "ordering/payment/card_type.h"
#include "settings/qmart_config.h"

CardAcceptance card_acceptance_from(const QmartConfig& config);
