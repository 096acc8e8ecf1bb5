/*
 * Draws the view and edit screens of the cart from cart.slots. Each used slot's catalog record
 * supplies the name and price, and a grand total is built from quantity times unit price.
 * view_cart only displays, with one pause after the fifteenth slot position. edit_cart asks for
 * each item whether to keep it and how many, clears the slot when it is dropped, and redraws the
 * total under each kept line. Both clear the answer buffer, close the catalog, and leave the store
 * when door_exiting is set after a wait.
 */
#include "store/cart_screens.h"

#include <cstring>
#include <string>

#include "call/answer_number.h"
#include "call/cart.h"
#include "call/catalog.h"
#include "call/leave.h"
#include "call/screen_file.h"
#include "call/text_routines.h"
#include "door/door.h"

namespace {

std::string right(const std::string& text, size_t width) {
  // A text at least as wide as the field is returned whole, not cut.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string right(long value, size_t width) { return right(std::to_string(value), width); }
std::string right_money(double value, size_t width) { return right(money_text(value), width); }

std::string left(long value, size_t width) {
  std::string text = std::to_string(value);
  pad_right(text, width);
  return text;
}

std::string nomencla_34(const CatalogItem& item) { return std::string(item.nomencla, strnlen(item.nomencla, 34)); }

void clear_rows(int16_t first, int16_t last) {
  for (int16_t row = first; row <= last; ++row) door_clear_line(row);
}

// The bounds check lets callers ask about slot + 1 past the last slot.
bool slot_used(int slot) { return slot < kCartSlots && cart.slots[slot].record > 0; }

bool item_after(int slot) {
  for (int later = slot + 1; later < kCartSlots; ++later) {
    if (slot_used(later)) return true;
  }
  return false;
}

// The dashes under the list and the grand total ending in column 77.
void write_total(int16_t row, double total) {
  door_set_colour(12);
  door_gotoxy(row, 71);
  door_puts_codes("-------");
  door_gotoxy(static_cast<int16_t>(row + 1), 1);
  door_puts_codes(right_money(total, 77));
  door_set_colour(15);
}

void leave_if_gone() {
  if (door_session.door_exiting) leave_store();
}

}  // namespace

void view_cart() {
  Catalog catalog;
  catalog_open(catalog);  // a missing catalog lists the items without names or prices
  door_clear_screen();
  show_screen_file("SCR\\viewscr");
  door_set_colour(15);
  int16_t row = 6;
  double total = 0;
  CatalogItem item;
  for (int slot = 0; slot < kCartSlots; ++slot) {
    const CartSlot& s = cart.slots[slot];
    if (s.record > 0) {
      catalog_read(catalog, s.record, item);
      double price = unit_price(item);
      double line_total = s.quantity * price;
      // Columns: record number left in 8, name in 34, a blank, then right-aligned price in 10,
      // quantity in 8 and line total in 15.
      std::string line = left(s.record, 8) + nomencla_34(item) + " " + right_money(price, 10) +
                         right(s.quantity, 8) + right_money(line_total, 15);
      door_gotoxy(row, 2);
      door_puts_codes(line);
      ++row;
      door_newline();
      total += line_total;
    }
    // A second page after the fifteenth slot position when an item follows
    // (empty slots count as positions).
    if (slot == 14 && item_after(slot)) {
      // The pause clears rows 6 to 22 and drawing restarts at row 6, while the running total
      // carries over to the next page.
      door_set_colour(10);
      door_gotoxy(23, 1);
      door_press_enter();
      leave_if_gone();
      clear_rows(6, 22);
      door_set_colour(15);
      row = 6;
    }
  }
  // The dashes and grand total end in column 77 under the last row used.
  door_set_colour(12);
  door_gotoxy(row, 71);
  door_puts_ansi("-------");
  door_gotoxy(static_cast<int16_t>(row + 1), 1);
  door_puts_ansi(right_money(total, 77));
  door_set_colour(15);
  door_clear_line(23);
  door_press_enter();
  // Emptying the answer keeps the leftover input from being read again as a menu choice.
  door_session.door_input_buffer[0] = 0;
  catalog_close(catalog);
  leave_if_gone();
}

void edit_cart() {
  Catalog catalog;
  catalog_open(catalog);
  door_clear_screen();
  show_screen_file("SCR\\editscr");
  door_set_colour(15);
  int16_t row = 6;
  double total = 0;
  int counter = 0;
  std::string last_line;
  CatalogItem item;
  for (int slot = 0; slot < kCartSlots; ++slot) {
    CartSlot& s = cart.slots[slot];
    if (s.record <= 0) {
      // Empty slots are counted as positions too, which brings the page break forward.
      ++counter;
    } else {
      catalog_read(catalog, s.record, item);
      const double price = unit_price(item);
      door_set_colour(10);
      door_gotoxy(21, 2);
      door_clear_eol();
      door_puts_codes(left(s.record, 8));
      door_puts_codes(std::string(item.manufactu, strnlen(item.manufactu, 15)));
      door_puts(" ");
      door_puts_codes(nomencla_34(item));
      door_puts_codes(right_money(price, 11));
      door_newline();

      door_clear_line(23);
      door_gotoxy(23, 1);
      door_set_colour(15);
      door_puts_codes("This Item marked for Purchase. Keep It? (Y/n) ");
      TypedLine keep = door_read_command();
      leave_if_gone();
      // An empty answer keeps the item. Otherwise only an upper-case "Y" first keeps it, so "y"
      // drops it.
      bool kept = keep.text.empty() || keep.text[0] == 'Y';
      if (kept) {
        door_clear_line(23);
        door_gotoxy(23, 1);
        door_set_colour(10);
        door_puts_codes("Enter quantity to purchase or ");
        door_set_colour(15);
        door_puts_codes("<RETURN>");
        door_set_colour(10);
        door_puts_codes(" for (");
        door_set_colour(15);
        door_puts_codes(std::to_string(s.quantity));
        door_set_colour(10);
        door_puts_codes(") ");
        door_set_colour(15);
        TypedLine typed = door_read_command();
        leave_if_gone();
        if (!typed.text.empty()) {
          long quantity = answer_number(typed.text);
          // A quantity of 0 or less drops the item; one above kCartQuantityMax is capped there.
          if (quantity <= 0) {
            kept = false;
          } else {
            s.quantity = static_cast<int16_t>(quantity > kCartQuantityMax ? kCartQuantityMax : quantity);
          }
        }
      }
      if (!kept) {
        // A zeroed record marks the slot empty for every later screen.
        s.record = 0;
        s.quantity = 0;
      } else {
        const double line_total = s.quantity * price;
        last_line = left(s.record, 8) + nomencla_34(item) + " " + right_money(price, 11) +
                    right(s.quantity, 8) + right_money(line_total, 14);
        door_gotoxy(row, 2);
        door_puts_codes(last_line);
        total += line_total;
        // The dashes and total are drawn on the row below each new line, so the next line
        // overwrites them and they always follow the latest item.
        write_total(static_cast<int16_t>(row + 1), total);
        ++row;
        ++counter;
      }
    }
    // After 13 counted positions, when the next slot holds an item, the screen restarts with the
    // last line at row 6 and the total beneath it. New lines then begin at row 7, over the old
    // dashes.
    if (counter >= 13 && slot_used(slot + 1)) {
      clear_rows(6, 22);
      door_gotoxy(6, 2);
      door_puts_codes(last_line);
      write_total(7, total);
      row = 7;
      counter = 0;
    }
  }
  // Clears the item details on row 21 and the prompts on row 23 before the final pause.
  clear_rows(20, 23);
  door_press_enter();
  door_session.door_input_buffer[0] = 0;
  catalog_close(catalog);
  leave_if_gone();
}
