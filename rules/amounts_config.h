// The amount settings taken from the store's configuration record.
#pragma once

#include "rules/amounts.h"
#include "settings/qmart_config.h"

AmountSettings amount_settings_from(const QmartConfig& config);
