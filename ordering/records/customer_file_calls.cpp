// The customer file's operations for the current caller: a file that cannot
// be opened ends the call with the store's message.
#include <unistd.h>

#include <string>

#include "call/leave.h"
#include "door/session.h"
#include "ordering/records/customer_file.h"
#include "platform/dos_path.h"

void ensure_customer_file() { ensure_customer_file_at(kCustomerFile); }

void find_customer(CustomerRecord& record) {
  CustomerLookup result = find_customer_in(kCustomerFile, door_session.door_user_name, record);
  if (result == CustomerLookup::cannot_open || result == CustomerLookup::cannot_add)
    fatal_exit("Error in opening the QMART.USE file.\n");
}

void save_customer_record(const CustomerRecord& record) {
  std::string path = dos_path(kCustomerFile);
  if (path.empty() || ::access(path.c_str(), R_OK | W_OK) != 0) fatal_exit("Error in opening the Qmart.use file.\n");
  save_customer_record_in(kCustomerFile, record);  // a failed lock or write is not the caller's concern
}
