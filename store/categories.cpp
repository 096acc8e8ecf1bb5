/*
 * Shows the category list and takes the shopper's choice. Up to 45 categories fit one screen in
 * columns sized to their count; more are paged 45 at a time with a prompt under each full page.
 * choose_category repeats showing the list and reading an answer from door_input_buffer. A
 * category number is passed to list_category, which reads the same buffer; "S" starts a search,
 * "B" shows the list from the beginning, and "M" returns to the menu. start carries the first
 * category shown between rounds.
 */
#include "store/categories.h"

#include <cstring>
#include <string>

#include "call/answer_number.h"
#include "call/leave.h"
#include "call/screen_file.h"
#include "door/door.h"
#include "store/browse.h"
#include "store/category_list.h"
#include "store/text_search.h"

namespace {

constexpr long kOnePage = 45;

constexpr const char* kPrompt =
    "@X0F<@X0EReturn@X0F> to continue, @X0ES@X0F)earch, or enter @X0EN@X0Fumber@X0F, @X0EM@X0F)ain Menu: ";
constexpr const char* kPagedPrompt =
    "@X0F<@X0EReturn@X0F> to continue, @X0ES@X0F)earch, @X0EB@X0F)eginning, or enter @X0EN@X0Fumber@X0F, "
    "@X0EM@X0F)ain Menu: ";

long category_total() { return static_cast<long>(category_entries.size()); }

char* answer() { return door_session.door_input_buffer; }
bool answer_is(const char* word) { return std::strcmp(answer(), word) == 0; }

void leave_if_gone() {
  if (door_session.door_exiting) leave_store();
}

// "k", three blanks below 10 and two from 10 on, and the name.
void write_entry(long k, int16_t row, int16_t col) {
  // Numbers are 1-based, and any CR or LF at the end of the entry is dropped before drawing.
  std::string text = std::to_string(k) + (k < 10 ? "   " : "  ");
  const std::string& entry = category_entries[static_cast<size_t>(k - 1)];
  size_t end = entry.size();
  while (end > 0 && (entry[end - 1] == '\n' || entry[end - 1] == '\r')) --end;
  text.append(entry, 0, end);
  door_gotoxy(row, col);
  door_puts(text);
}

void show_one_page() {
  const long n = category_total();
  door_clear_screen();
  door_gotoxy(1, 1);
  show_screen_file("SCR\\CATSCR");
  // Up to 15 categories get one column at 30, up to 31 get columns at 20 and 45, and more get 5,
  // 30 and 55. With exactly 31, the last one lands at column 70.
  int16_t c = n <= 15 ? 30 : n <= 31 ? 20 : 5;
  for (long k = 1; k <= n; ++k) {
    if (k <= 15) {
      write_entry(k, static_cast<int16_t>(k + 4), c);
    } else if (k <= 30) {
      write_entry(k, static_cast<int16_t>(k - 11), static_cast<int16_t>(c + 25));
    } else {
      write_entry(k, static_cast<int16_t>(k - 26), static_cast<int16_t>(c + 50));
    }
  }
}

void page_heading(bool first) {
  door_clear_screen();
  show_screen_file("SCR\\CATSCR");
  door_set_colour(15);
  if (!first) door_clear_line(23);
}

}  // namespace

void show_categories(long& start) {
  const long n = category_total();
  // A start of 0 or past the end restarts at the first category.
  if (start < 1 || start > n) start = 1;
  if (n <= kOnePage) {
    show_one_page();
    return;
  }
  long k = start;
  bool first = true;
  for (;;) {
    page_heading(first);
    first = false;
    long j = 0;
    // Position j on the page places 15 entries each on rows 6 to 20 in columns 3, 30 and 57.
    for (; j < kOnePage && k <= n; ++j, ++k) {
      if (j < 15) {
        write_entry(k, static_cast<int16_t>(j + 6), 3);
      } else if (j < 30) {
        write_entry(k, static_cast<int16_t>(j - 9), 30);
      } else {
        write_entry(k, static_cast<int16_t>(j - 24), 57);
      }
    }
    if (j < kOnePage) return;  // the categories ran out: the loop prompts
    door_gotoxy(23, 1);
    door_puts_codes(kPagedPrompt);
    door_read_command();
    leave_if_gone();
    // "B" and a finished search page again from category 1. A number returns so that
    // choose_category acts on it. Any other answer pages on.
    if (answer_is("B")) {
      k = 1;
    } else if (answer_number(answer()) > 0) {
      return;
    } else if (answer_is("M")) {
      door_clear_line(23);
      return;
    } else if (answer_is("S")) {
      search_text();
      k = 1;
    } else if (k > n) {
      return;  // nothing left to page to: the loop's prompt follows this page
    }
  }
}

void choose_category() {
  const long n = category_total();
  long start = 0;
  // The menu's leftover text must not be taken for a category choice.
  answer()[0] = 0;  // what is left of the menu line is not an answer here
  for (;;) {
    show_categories(start);
    leave_if_gone();
    long number = answer_number(answer());
    if (answer()[0] == 'M' || answer()[0] == 'm') {
      answer()[0] = 0;
      return;
    }
    // An empty answer turns into "M". The prompt repeats only while the number read exceeds the
    // count.
    if (number < 1 || number > n) {
      for (;;) {
        door_gotoxy(23, 1);
        answer()[0] = 0;
        door_set_colour(15);
        door_puts_codes(n <= kOnePage ? kPrompt : kPagedPrompt);
        door_read_command();
        leave_if_gone();
        if (answer()[0] == 0) std::strcpy(answer(), "M");
        number = answer_number(answer());
        if (number <= n) break;
        door_gotoxy(23, 1);
        door_clear_eol();
        answer()[0] = 0;
      }
    }
    // A start outside the range, such as 0 from a letter answer, is reset to 1 by the next
    // show_categories.
    start = number;
    if (answer_is("S")) {
      search_text();
    } else if (answer()[0] == 'M') {
      answer()[0] = 0;
      return;
    } else if (answer_is("B")) {
      // the screen again from the beginning
    } else if (number >= 1 && number <= n) {
      list_category();
    } else if (last_listed_category() >= 1 && last_listed_category() <= n) {
      list_category();
    }
    // With nothing listed yet, an answer that names no category only
    // shows the screen again.
  }
}
