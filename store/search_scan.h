// What the two catalog searches share: the question, the case-blind
// comparison, the progress display over the whole table, the line of a hit,
// and the caller's Ctrl-K that stops a scan.  While a search runs the
// inactivity limits are 5 and 10 minutes; end_search() puts back 1 and 3.
#pragma once

#include <cstddef>
#include <string>

#include "call/catalog.h"
#include "store/page_lines.h"

// The search text, ready for a case-blind scan of many fields (letters a-z
// fold as DOS folded them).
class Needle {
 public:
  explicit Needle(const std::string& text);
  // True when the text occurs in the first `width` bytes of `field` (up to
  // its NUL).
  bool in(const char* field, size_t width) const;

 private:
  unsigned char fold_[256];
  std::string folded_;
};

// The progress marks of a table of `count` records: count x 0.1 ... x 0.9 cut
// to whole numbers, then count itself.
struct ProgressMarks {
  long marks[10];
};
ProgressMarks progress_marks(long count);

// The question on row 23 with the search's longer inactivity limits; the
// answer (upper-cased) or empty.  A caller who is gone ends the call here.
std::string search_question(const char* question);

// The inactivity limits of normal work again, Ctrl-K checking off.
void end_search();

// "Database Searched" on row 23 and `tail` at column 30 in colour 10.
void search_status_row(const char* tail);

// Writes the percentages due at `record`; `next` is the first mark not yet
// passed.
void show_progress(long record, const ProgressMarks& progress, int& next);

// The line of a hit, the search text highlighted in the manufacturer and the
// description; `list_marks` adds the picture and description marks.
PageLine hit_line(long record, const CatalogItem& item, const std::string& text, bool list_marks);

// True when the caller stopped the scan with Ctrl-K at `record`: what is
// queued either way is thrown away, row 23 is cleared and the search has
// ended.  The line is looked at every 128th record, not for every one: a key
// poll costs far more than a record, and 128 records pass in well under a
// millisecond.
bool scan_stopped(long record);
