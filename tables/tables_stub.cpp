// Placeholder bodies while the library is written: every operation fails.
#include "tables/tables.h"

// Each function here ignores its arguments, touches no file and returns its failure value at once.
// For the int and long results that value is -1, so a caller checking for -1, or for a handle or
// count above 0, sees the call fail.
int table_create(const char*, int, const FieldDef*) { return -1; }
int table_create_if_missing(const char*, int, const FieldDef*) { return -1; }
int table_open(const char*, TableMode) { return -1; }
int table_close(int) { return -1; }
long table_count(int) { return -1; }
int table_field_count(int) { return -1; }
int table_field_info(int, int, FieldDef*) { return -1; }
int table_field_index(int, const char*) { return -1; }
// Both size queries give -1, so a caller that sizes a buffer from them must guard the value, as
// read_everything in the damaged-file tests does by falling back to one byte.
long record_struct_size(int) { return -1; }
long record_field_offset(int, int) { return -1; }
int record_read(int, long, void*) { return -1; }
int record_write(int, long, const void*) { return -1; }
long record_append(int) { return -1; }
int record_lock(int, long) { return -1; }
int record_unlock(int, long) { return -1; }
int table_lock(int) { return -1; }
int table_unlock(int) { return -1; }
long memo_read(int, long, char*, size_t) { return -1; }
int memo_write(int, void*, const char*) { return -1; }
int index_create(const char*, int, char, int, const char*) { return -1; }
int index_open(const char*, TableMode) { return -1; }
int index_close(int) { return -1; }
long index_seek(int, const char*, char*) { return -1; }
long index_seek_number(int, double, char*) { return -1; }
long index_top(int, char*) { return -1; }
long index_next(int, char*) { return -1; }
long index_prev(int, char*) { return -1; }
int index_add_key(int, const char*, long) { return -1; }
int index_add_number(int, double, long) { return -1; }
int index_replace_key(int, const char*, const char*, long) { return -1; }
int index_replace_number(int, double, double, long) { return -1; }
int index_key_length(int) { return -1; }
// A char result has no -1, so 0 is the failure value here; it matches no key type letter such as
// 'C', 'N' or 'D'.
char index_key_type(int) { return 0; }
int index_is_unique(int) { return -1; }
int index_expression(int, char*) { return -1; }
long date_to_day(const char*) { return -1; }
// Returns false without writing the three out-parameters, so a caller must not read them after
// this call.
bool day_to_date(long, int*, int*, int*) { return false; }
