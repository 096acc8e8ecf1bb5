// The checks table's field definitions: the layout of CheckRecord as the
// table library creates and checks it.
#pragma once

#include "ordering/order/check_record.h"
#include "tables/tables.h"

inline constexpr int kCheckFieldCount = 31;

// The table's 31 field definitions, in order (the tenth and eleventh both
// named F_NAME2, as the check service expects).
const FieldDef* check_field_definitions();
