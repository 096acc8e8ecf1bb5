#include "store/item_prompt.h"

#include <cstring>
#include <string>

#include "call/answer_number.h"
#include "call/cart.h"
#include "call/leave.h"
#include "call/store_pause.h"
#include "door/door.h"
#include "store/description.h"
#include "store/download_picture.h"
#include "store/stock_search.h"

namespace {

char* answer() { return door_session.door_input_buffer; }
void set_answer(const char* text) { set_text(door_session.door_input_buffer, text); }

void leave_if_gone() {
  if (door_session.door_exiting) leave_store();
}

void show_choices() {
  answer()[0] = 0;
  door_set_colour(15);
  door_clear_line(22);
  door_puts_codes("@X0EV@X0F) View Description  @X0EEnter@X0F) View more Items @X0EF@X0F) Finished");
  door_newline();
  door_puts_codes("@X0ED@X0F) Download Picture  @X0ENum@X0F) Select by Number  @X0ES@X0F)tock No.   @X0A? ");
}

// A refusal on rows 22-23 with a pause.
void refuse(const std::string& text) {
  door_clear_line(22);
  door_clear_line(23);
  door_set_colour(12);
  door_gotoxy(22, 1);
  door_puts_codes(text);
  door_gotoxy(23, 1);
  door_set_colour(10);
  door_press_enter();
  door_clear_line(22);
  door_clear_line(23);
  answer()[0] = 0;
}

// Marks item `record`; 0 when the caller gave up (quantity 0 or less).
int mark_item(const Catalog& catalog, long record) {
  const std::string typed = answer();
  door_clear_line(23);
  if (cart.used >= kCartSlots) {
    refuse("Your cart is full: an order holds at most 25 items.");
    set_answer("Q");
    return 1;
  }
  door_set_colour(10);
  door_puts_ansi("Item number ");
  door_set_colour(15);
  door_puts_ansi(typed);
  door_set_colour(10);
  door_puts_ansi(" marked,");

  CartSlot& slot = cart.slots[cart.used];
  bool refused = false;
  for (;;) {
    answer()[0] = 0;
    door_set_colour(14);
    door_puts_ansi(refused ? " Enter Quantity Desired (0 to abort): " : " Enter Quantity Desired: ");
    door_set_colour(15);
    TypedLine typed_quantity = door_read_command();
    leave_if_gone();
    long quantity = answer_number(typed_quantity.text);
    bool supplied = quantity > 0 && check_stock(catalog, record, quantity);
    if (quantity <= 0) {
      slot = CartSlot{};
      return 0;
    }
    if (supplied && quantity > kCartQuantityMax) {
      refuse("Sorry, at most 32767 of one item can be ordered at a time.");
      supplied = false;
    }
    slot.record = static_cast<int16_t>(record);
    slot.quantity = static_cast<int16_t>(quantity > kCartQuantityMax ? kCartQuantityMax : quantity);
    if (supplied) break;
    slot = CartSlot{};  // a refused quantity never stays in the cart
    refused = true;
    // Back to the quantity question on row 23.
    door_gotoxy(23, 1);
  }

  ++cart.used;
  door_clear_line(22);
  door_set_colour(15);
  door_puts_ansi("Enter additional information if Applicable (ie., size, color etc)");
  door_clear_line(23);
  door_set_colour(10);
  door_puts_ansi("<Return> when completed: ");
  door_set_colour(15);
  TypedLine note = door_read_command();
  leave_if_gone();
  set_text(slot.note, note.text);
  set_answer("Q");
  return 1;
}

// The stock-number search: the item found becomes the answer, as if its
// number had been typed; when nothing was found the prompt asks again.  A
// search the caller stopped with Ctrl-K gives the prompt anew, and the answer
// that ended that prompt carries on here.
void answer_from_stock_search(Catalog& catalog, const ListPage& page) {
  StockSearch found = search_stock_number(catalog);
  switch (found.end) {
    case StockSearch::End::kFound:
      set_answer(std::to_string(found.record).c_str());
      break;
    case StockSearch::End::kNothing:
      set_answer("Q");
      break;
    case StockSearch::End::kStopped:
      item_prompt(catalog, page);
      break;
  }
}

}  // namespace

int check_stock(const Catalog& catalog, long record, long quantity) {
  CatalogItem item;
  catalog_read(catalog, record, item);
  std::string stock = stock_text(item);
  if (stock_unlimited(stock) || stock_count(stock) >= quantity) return 1;
  refuse("Sorry we only have " + stock + " available");
  return 0;
}

int item_prompt(Catalog& catalog, const ListPage& page) {
  for (;;) {
    show_choices();
    door_read_command();
    leave_if_gone();

    if (answer()[0] == 'S') answer_from_stock_search(catalog, page);
    if (answer()[0] == 'D') {
      if (download_picture(catalog) == 0) return 0;
      set_answer("Q");
    }
    if (answer()[0] == 'V') {
      view_description(catalog, page);
      set_answer("Q");
    }
    long number = answer_number(answer());
    if (number > kCartRecordMax && number <= catalog.count) {
      // Cart slots hold 16-bit item numbers: a bigger catalog's tail cannot
      // be ordered.
      refuse("Items numbered above 32767 cannot be ordered here.");
      set_answer("Q");
    } else if (number >= 1 && number <= catalog.count) {
      if (mark_item(catalog, number) == 0) return 0;
    } else if (number > catalog.count) {
      door_clear_line(23);
      door_set_colour(12);
      door_puts_ansi("\t\t\t\t\t\tItem number does not exist! ");
      store_pause(1500);  // long enough to be read before the row is cleared
      set_answer("Q");
      door_clear_line(23);
    }
    leave_if_gone();
    if (answer()[0] != 'Q') return 1;
  }
}
