// Placeholder bodies while the index code is written: every operation fails.
#include "tables/tables.h"

// Each body returns its type's failure value: -1 for the int and long results, so any caller that
// tests for a negative result sees every call fail.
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
// The key type is a char, so failure here is the zero character rather than -1.
char index_key_type(int) { return 0; }
int index_is_unique(int) { return -1; }
int index_expression(int, char*) { return -1; }
