/*
 * download_picture asks for an item number and checks it against catalog.count and catalog_read.
 * It takes the item's GIFNAME without trailing blanks, maps it with picture_file to a path under
 * PIC\, and checks that the file exists before handing the name to download. Each refusal is shown
 * on row 23 and held for two seconds before returning -1.
 */
#include "store/download_picture.h"

#include <cstring>
#include <string>

#include "call/answer_number.h"
#include "call/leave.h"
#include "call/store_pause.h"
#include "call/text_routines.h"
#include "door/door.h"
#include "store/download.h"
#include "store/picture_file.h"

namespace {

constexpr int kRefusalPauseMs = 2000;

long ask_item_number() {
  door_clear_line(23);
  door_session.door_input_buffer[0] = 0;
  door_set_colour(10);
  door_puts_codes("@X0FEnter the @X0EItem Number@X0F for picture to download? ");
  door_set_colour(15);
  TypedLine typed = door_read_command();
  if (door_session.door_exiting) leave_store();
  return answer_number(typed.text);
}

// A refusal on row 23 in light red.
void refuse(const char* text) {
  door_clear_line(23);
  door_set_colour(12);
  door_puts_codes(text);
}

std::string picture_name_of(const CatalogItem& item) {
  std::string name(item.gifname, strnlen(item.gifname, sizeof item.gifname));
  trim_end(name);
  return name;
}

}  // namespace

int download_picture(const Catalog& catalog) {
  long number = ask_item_number();
  // A 0 answer returns -1 at once, with no refusal and no pause.
  if (number == 0) return -1;
  CatalogItem item;
  // A negative number, a number past the catalog, and a record that cannot be read all get the
  // same refusal.
  if (number < 0 || number > catalog.count || !catalog_read(catalog, number, item)) {
    refuse("Item number does not exist! ");
  } else if (std::string name = picture_name_of(item); name.empty()) {
    refuse("This item has @X0FNO@X0C associated picture file! \a\a");
  } else if (std::optional<std::string> file = picture_file(name); file && file_exists(*file)) {
    // download gets the bare name, not the checked path, because file_of adds "PIC\" itself.
    download(DownloadKind::picture, name);
    return 0;
  } else {
    refuse("This file was not found on disk! \a\a");
  }
  store_pause(kRefusalPauseMs);
  return -1;
}
