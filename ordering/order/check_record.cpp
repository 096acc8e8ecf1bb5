/*
 * Clears a record by zeroing all of its bytes with memset.
 */
#include "ordering/order/check_record.h"

#include <cstring>

void clear_check_record(CheckRecord& record) { std::memset(&record, 0, sizeof record); }
