/*
 * Holds the checks table's 31 field definitions as one constant array and hands out a pointer to
 * its first entry. C widths leave out the NUL that CheckRecord's arrays add; D fields are eight
 * characters wide in the table but held as day numbers in the record.
 */
#include "ordering/records/check_fields.h"

namespace {

// The order must follow CheckRecord's members, because the layout check compares this array entry
// by entry with the fields of an opened table.
constexpr FieldDef kCheckFields[kCheckFieldCount] = {
    {"MER_ID", 'C', 5, 0},     {"SUB_ID", 'C', 5, 0},     {"WA_ID", 'N', 6, 0},
    {"TRANS_ID", 'N', 5, 0},   {"ENTRY_DATE", 'D', 8, 0}, {"TYPE_ACCT", 'C', 1, 0},
    {"COMP_NAME", 'C', 40, 0}, {"F_NAME1", 'C', 20, 0},   {"L_NAME1", 'C', 20, 0},
    {"F_NAME2", 'C', 20, 0},   {"F_NAME2", 'C', 20, 0},   {"ADDRESS", 'C', 40, 0},
    {"CITY", 'C', 30, 0},      {"STATE", 'C', 3, 0},      {"ZIPCODE", 'C', 10, 0},
    {"PHONE", 'C', 10, 0},     {"AUTH_NAME", 'C', 40, 0}, {"CK_DATE", 'D', 8, 0},
    {"CK_NUMBER", 'C', 6, 0},  {"CK_AMNT", 'N', 7, 2},    {"CK_ABA", 'C', 9, 0},
    {"CK_ACCT", 'C', 18, 0},   {"CK_MEMO", 'C', 40, 0},   {"CK_DLNUM", 'C', 28, 0},
    {"CK_SSNUM", 'C', 9, 0},   {"CK_VERIFY", 'C', 1, 0},  {"CK_GUAR", 'C', 1, 0},
    {"WA_CARD", 'N', 16, 0},   {"ENTERED_BY", 'C', 3, 0}, {"SYS1", 'C', 4, 0},
    {"SYS2", 'C', 4, 0},
};

}  // namespace

const FieldDef* check_field_definitions() { return kCheckFields; }
