// Calendar dates as day numbers: the Julian day number, which is also what a
// date key in an index holds.  0 stands for the blank date.
#pragma once

// Day number of a Gregorian date; the caller has checked the date is valid.
long day_from_date(int year, int month, int day);

// True when year/month/day name a real date (years 1 to 9999).
bool date_is_valid(int year, int month, int day);

// The 8 bytes of a D field ("YYYYMMDD", or blanks) as a day number; blanks and
// anything that is not a valid date give 0.
long day_from_field(const char* bytes8);

// Writes a day number as the 8 bytes of a D field; 0 gives blanks.  False (and
// blanks written) for a negative day or one outside years 1 to 9999.
bool day_to_field(long day, char* bytes8);
