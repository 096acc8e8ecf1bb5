#include "ordering/documents/documents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "call/call_files.h"
#include "call/leave.h"
#include "call/store_state.h"
#include "call/text_routines.h"
#include "door/door.h"
#include "ordering/documents/documents_format.h"
#include "ordering/documents/documents_tokens.h"
#include "ordering/journal/finish_orders.h"
#include "ordering/journal/journal_files.h"
#include "ordering/journal/order_outcome.h"
#include "ordering/records/checks_table.h"
#include "ordering/records/invoice_counter.h"
#include "ordering/documents/purchase_note.h"
#include "ordering/order/order_prompts.h"
#include "ordering/payment/card_check.h"
#include "ordering/payment/check_payment.h"
#include "ordering/records/order_catalog.h"
#include "platform/binary_file.h"
#include "platform/dos_path.h"
#include "platform/text_file.h"
#include "rules/amounts.h"
#include "rules/amounts_config.h"
#include "rules/amounts_request.h"
#include "rules/amounts_round.h"

namespace {

struct PricedLine {
  OrderLine line;
  OrderItem item;
};

struct Build {
  Build(Order& built_order, DocumentPass build_pass) : order(built_order), pass(build_pass) {}

  Order& order;
  DocumentPass pass;
  std::vector<PricedLine> priced;
  std::vector<AmountItem> amount_items;
  AmountSettings settings;
  OrderFacts facts;
  int32_t invoice_number = 1;
  std::string* out = nullptr;  // the copy being written
  bool archive = false;
};

std::string bank_phone_text(std::string phone) {
  trim_end(phone);
  std::string area = phone.substr(0, std::min<size_t>(3, phone.size()));
  std::string exchange = phone.size() > 3 ? phone.substr(3, 3) : "";
  std::string last = phone.size() >= 4 ? phone.substr(phone.size() - 4) : "";
  if (phone.empty()) return "() ";
  return "(" + area + ") " + exchange + "-" + last;
}

std::string method_text(int method) {
  switch (method) {
    case kPayCreditCard: return "Credit Card     ";
    case kPayCod: return "Cash On Delivery";
    case kPayMoneyOrder: return "Money Order     ";
    case kPayCheck: return "Check           ";
    default: return "None            ";
  }
}

// The shipping method's name: the configured name of the chosen method, or
// the name last chosen when none is chosen now.
std::string shipping_text(const Order& order) {
  if (order.shipping_choice >= 1 && order.shipping_choice <= kShippingMethods)
    return ship_method(store_config, order.shipping_choice);
  return order.shipping_name;
}

// The card number as a document prints it: with dashes in a confirmed credit
// card order's final documents and in every later document of the call.
std::string card_number_text(const Build& build) {
  const CardFields& card = build.order.card;
  bool dashed = card.printed_dashed ||
                (build.pass == DocumentPass::confirmed && build.order.order_method == kPayCreditCard);
  return dashed ? card_number_dashed(card.card_number) : card.card_number;
}

std::vector<TokenValue> text_tokens(const Build& build) {
  const Order& order = build.order;
  CheckDocumentFields check = check_document_fields(order);
  LocalTime today = local_time_now();
  char invoice[16];
  std::snprintf(invoice, sizeof invoice, "%05d", static_cast<int>(build.invoice_number));
  auto field = [&order](CustomerField f) { return customer_field(order.customer, f); };
  std::vector<TokenValue> values = {
      {"@TAXEXEMPTNO@", order.tax_exempt_number},
      {"@BANKNAME@", check.bank_name},
      {"@BANKSTREET@", check.bank_street},
      {"@BANKCITY@", check.bank_city},
      {"@BANKSTATE@", check.bank_state},
      {"@BANKZIP@", check.bank_zip},
      {"@BANKPHONE@", bank_phone_text(check.bank_phone)},
      {"@UPPERABA@", check.upper_aba},
      {"@LOWERABA@", check.lower_aba},
      {"@CKTYPECKACT@", check.type_acct},
      {"@CKCOMPANY@", check.comp_name},
      {"@CKF_NAME1@", check.f_name1},
      {"@CKL_NAME1@", check.l_name1},
      {"@CKF_NAME2@", check.f_name2},
      {"@CKL_NAME2@", check.l_name2},
      {"@CKAUTHNAME@", check.auth_name},
      {"@CKCHECKNO@", check.ck_number},
      {"@CKROUTENO@", check.ck_aba},
      {"@CKACT@", check.ck_acct},
      {"@CKMEMO@", check.check_memo},
      {"@CKDLNUM@", check.ck_dlnum},
      {"@CKSSN@", check.ck_ssnum},
      {"@BBSFNAME@", door_session.door_user_name},
      {"@BOARD@", store_config.board_name},
      {"@DATE@", door_session.door_date},
  };
  static constexpr std::string_view kDateTokens[] = {"@DATE0@", "@DATE1@", "@DATE2@", "@DATE3@", "@DATE4@", "@DATE5@"};
  for (int layout = 0; layout < 6; ++layout) values.push_back({kDateTokens[layout], document_date(layout, today)});
  std::vector<TokenValue> rest = {
      {"@TIME@", door_session.door_time},
      {"@CARDTYPE@", order.card.card_type_name},
      {"@CCNAME@", field(CustomerField::name)},
      {"@STREET@", field(CustomerField::street)},
      {"@CITY@", field(CustomerField::city)},
      {"@STATE@", field(CustomerField::state)},
      {"@ZIP@", field(CustomerField::zip)},
      {"@HPHONE@", field(CustomerField::home_phone)},
      {"@WPHONE@", field(CustomerField::work_phone)},
      {"@PROCESSOR@", store_config.processor_name},
      {"@CARDNUMBER@", card_number_text(build)},
      {"@TAXSTATE@", store_config.tax_state},
      {"@CCEXPIRE@", order.card.card_expiry},
      {"@TYPEORD@", method_text(order.payment_choice)},
      {"@SHIPTYPE@", shipping_text(order)},
      {"@INVNO@", invoice},
  };
  for (TokenValue& value : rest) values.push_back(std::move(value));
  return values;
}

AmountRequest work_out_amount(Build& build, std::string_view token) {
  static constexpr struct {
    std::string_view text;
    AmountToken token;
  } kTokens[] = {
      {"@SUB_TOTAL@", AmountToken::sub_total}, {"@BREAK@", AmountToken::price_break},
      {"@TAX@", AmountToken::tax},             {"@VTAX@", AmountToken::vtax},
      {"@GST@", AmountToken::gst},             {"@PST@", AmountToken::pst},
      {"@SHIPPING@", AmountToken::shipping},   {"@HANDLING@", AmountToken::handling},
      {"@TOTAL@", AmountToken::total},
  };
  AmountRequest request;
  for (const auto& entry : kTokens) {
    if (entry.text != token) continue;
    AmountInputs inputs{build.amount_items, build.settings, build.facts, ""};
    AmountAnswer answer = request_amount(entry.token, build.order.amounts, inputs);
    for (std::string_view message : answer.local_messages) local_message(message);
    if (answer.pause_after_messages) order_wait_seconds(5);
    request.value = answer.value;
    request.drop_line = answer.remove_line;
  }
  return request;
}

std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void write_item_lines(Build& build) {
  std::string& out = *build.out;
  for (const PricedLine& p : build.priced) {
    char price[64];
    std::snprintf(price, sizeof price, "%.2f",
                  p.line.quantity * (p.item.amounts.cost + p.item.amounts.cost * p.item.amounts.markup));
    long width = 70 - static_cast<long>(std::string_view(price).size());
    out += padded(std::to_string(p.line.quantity), 6);
    out += padded(p.item.description, width > 0 ? static_cast<size_t>(width) : 0);
    out += price;
    out += '\n';
    if (!p.line.note.empty()) out += "      " + p.line.note + "\n";
    if (build.archive && !p.item.stock_number.empty()) out += "      Stock Num: " + p.item.stock_number + "\n";
    out += '\n';
  }
}

// The copy, or nothing when the template cannot be read (that copy is then
// not written at all).
std::optional<std::string> copy_template(Build& build, const std::string& template_name, bool keep_colour) {
  std::string out;
  DosTextReader reader;
  if (template_name.empty() || !reader.open(template_name)) return std::nullopt;
  TokenSource source;
  source.values = text_tokens(build);
  build.out = &out;
  source.write_items = [&build] { write_item_lines(build); };
  source.amount = [&build](std::string_view token) { return work_out_amount(build, token); };
  source.amount_text = [](double x) { return amount_token_text(x, currency_symbol); };
  std::string line;
  while (reader.read_line(line, kTemplateLineLimit)) {
    if (reader.hit_end()) break;  // a last line without a line end is not copied
    if (!substitute_tokens(line, source)) continue;
    out += keep_colour ? line : strip_colour_codes(line);
  }
  build.out = nullptr;
  return out;
}

// Writes a document anew, readable by the owner only (card and bank data).
bool write_private(std::string_view dos_name, std::string_view text, bool append) {
  return write_private_file(dos_name, dos_text_encode(text), append);
}

// The order's lines priced from the catalog; a line whose record cannot be
// read is left out.
void price_lines(Build& build, OrderCatalog& catalog) {
  for (const OrderLine& line : build.order.lines) {
    if (!amount_quantity_valid(line.quantity)) continue;
    PricedLine p{line, {}};
    if (!catalog.read(line.record, p.item)) continue;
    p.item.amounts.quantity = line.quantity;
    build.amount_items.push_back(p.item.amounts);
    build.priced.push_back(std::move(p));
  }
}

OrderFacts order_facts(const Order& order) {
  OrderFacts facts;
  facts.order_method = order.order_method;
  facts.intended_method = order.intended_method;
  facts.shipping_choice = order.shipping_choice;
  facts.tax_exempt_number = order.tax_exempt_number;
  facts.customer_state = customer_field(order.customer, CustomerField::state);
  return facts;
}

// The order's total, worked out whether or not a template prints @TOTAL@,
// without touching the amounts the documents keep.
double order_total(const Build& build) {
  Amounts scratch = build.order.amounts;
  AmountInputs inputs{build.amount_items, build.settings, build.facts, ""};
  return round2(request_amount(AmountToken::total, scratch, inputs).value);
}

// Says that a confirmed order could not be recorded at all.
bool refuse_order(std::string_view why) {
  local_message(std::string(why) + ": the order was not recorded");
  door_puts_codes("\r\n@X0CYour order could not be recorded.  Please tell the sysop.@X07\r\n");
  order_wait_seconds(2);
  return false;
}

bool refuse_order(InvoiceNumberTaken taken) {
  return refuse_order(taken == InvoiceNumberTaken::damaged ? "The invoice counter INV\\QMART.CNT is damaged"
                                                           : "Cannot write the invoice counter INV\\QMART.CNT");
}

long file_size(const std::string& dos_name) {
  struct stat st;
  std::string path = dos_path(dos_name);
  return !path.empty() && ::stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The ordered items with the stock each will have, read while the order
// lock keeps every other order away from the stock.
void add_lines(const Build& build, OrderCatalog& catalog, OrderEntry& entry) {
  for (const PricedLine& p : build.priced) {
    EntryLine line;
    line.record = p.line.record;
    line.quantity = p.line.quantity;
    line.price = p.line.quantity * (p.item.amounts.cost + p.item.amounts.cost * p.item.amounts.markup);
    if (!catalog.read_stock(line.record, line.before, line.stock_number)) continue;
    line.after = stock_after_order(line.before, line.quantity);
    entry.lines.push_back(std::move(line));
  }
}

// The archive copy as it will go to disk, at the end of INV\<n>.INV.
void add_archive(Build& build, OrderEntry& entry) {
  build.archive = true;
  std::optional<std::string> text = copy_template(build, store_config.archive_template, true);
  build.archive = false;
  if (!text) return;
  entry.archive_name = "INV\\" + std::to_string(build.invoice_number) + ".INV";
  entry.archive_offset = file_size(entry.archive_name);
  entry.archive_bytes = dos_text_encode(*text);
}

// The check as the checks table gets it, when the store records checks.
void add_check(const Build& build, OrderEntry& entry, double total) {
  const Order& order = build.order;
  if (order.payment_choice != kPayCheck || !record_checks_on()) return;
  entry.check = order.check;
  complete_check_record(entry.check, check_settings, door_session.door_date, local_time_now().year, total,
                        order.company_check);
  if (!check_amount_fits(entry.check.ck_amnt)) {
    local_message("\r\nCheck not recorded: the order total does not fit the checks table.");
    return;
  }
  entry.has_check = true;
  entry.check_table = todays_checks_table();
  entry.checks_location = store_config.checks_location;
  entry.merchant_id = check_settings.merchant_id;
  entry.archive_directory = check_settings.archive_directory;
}

// The whole confirmed order, numbered, as its journal entry holds it.
OrderEntry order_entry(Build& build, OrderCatalog& catalog, double total) {
  OrderEntry entry;
  entry.invoice_number = build.invoice_number;
  entry.node = door_session.door_node;
  entry.caller = door_session.door_user_name;
  entry.date = door_session.door_date;
  entry.time = door_session.door_time;
  entry.method = build.order.order_method;
  entry.total = total;
  add_lines(build, catalog, entry);
  add_archive(build, entry);
  entry.note_name = purchase_note_name();
  entry.note_bytes = dos_text_encode(purchase_note_text());
  entry.customer = build.order.customer;
  add_check(build, entry, total);
  return entry;
}

// Tells the sysop (and, for the stock, the caller) what could not be done.
void tell_outcome(const EntryOutcome& outcome) {
  for (const std::string& problem : outcome.problems) local_message(problem);
  if (!outcome.complete) {
    local_message("The order stays in the order journal and is completed by the next start of the store");
    std::string why = outcome.problems.empty() ? std::string() : ": " + outcome.problems.back();
    note_store_fault("order " + std::to_string(outcome.invoice_number) +
                     " is not complete and stays in the order journal" + why);
  }
  if (outcome.stock_not_written) {
    door_puts_codes("Error Writing Record!\n");
    order_wait_seconds(2);
  }
}

// A confirmed order, recorded through the journal under the counter lock:
// orders a stopped node left are completed first; then this one is
// numbered, written whole to its entry and only then applied.  False when
// nothing of it was recorded.
bool record_order(Build& build, OrderCatalog& catalog, DocumentsBuilt& built, std::optional<CheckRecord>& check) {
  EntryOutcome outcome;
  {
    CounterLock lock;
    if (!lock.held()) return refuse_order(InvoiceNumberTaken::cannot_write);
    LeftOrders left = finish_entries_held(catalog);
    for (const std::string& line : left_orders_report(left)) local_message(line);
    int32_t number = 0;
    InvoiceNumberTaken taken = read_invoice_counter(number);
    if (taken != InvoiceNumberTaken::taken) return refuse_order(taken);
    build.invoice_number = std::max(number, left.highest_number + 1);
    built.total = order_total(build);
    OrderEntry entry = order_entry(build, catalog, built.total);
    if (build.order.payment_choice == kPayCheck && record_checks_on()) check = entry.check;
    if (!write_journal_entry(entry)) return refuse_order("Cannot write the order journal entry " +
                                                         journal_entry_name(entry.invoice_number));
    outcome = apply_entry(entry, catalog, true);
    order_finished(entry, OrderFinish::recorded, outcome);
  }
  tell_outcome(outcome);
  built.checks_table_not_created = outcome.checks_table_not_created;
  return true;
}

// The call's three copies.
void write_call_copies(Build& build) {
  const struct {
    const char* prefix;
    const char* extension;
    bool keep_colour;
  } copies[] = {{"QTE_", ".TXT", false}, {"INV_", ".TXT", false}, {"INV_", ".TMP", true}};
  for (const auto& copy : copies) {
    std::optional<std::string> text = copy_template(build, store_config.document_template, copy.keep_colour);
    if (text) write_private(call_file(copy.prefix, copy.extension), *text, false);
  }
}

}  // namespace

DocumentsBuilt build_documents(Order& order, DocumentPass pass) {
  DocumentsBuilt built;
  OrderCatalog catalog;
  catalog.open();
  Build build(order, pass);
  price_lines(build, catalog);
  build.settings = amount_settings_from(store_config);
  build.facts = order_facts(order);

  const bool confirmed = pass == DocumentPass::confirmed;
  if (store_config.use_pnt_table && !dos_exists(kPriceBreakFile)) {
    local_message(kPriceBreakFileMessage);
    // A confirmed order is still numbered, archived and taken from stock:
    // only quotes and previews go without documents.
    if (!confirmed) return built;
  }
  // A store set up without INV\ would lose every order without a word.
  std::string inv = dos_path("INV");
  if (!inv.empty() && ::mkdir(inv.c_str(), 0755) != 0 && errno != EEXIST) local_message("Cannot make the INV directory");
  build.invoice_number = peek_invoice_number();

  std::optional<CheckRecord> recorded_check;
  if (confirmed) {
    if (!record_order(build, catalog, built, recorded_check)) return built;  // no receipt for an order that is not there
    built.recorded = true;
  }
  built.invoice_number = build.invoice_number;
  write_call_copies(build);
  if (confirmed && order.order_method == kPayCreditCard) order.card.printed_dashed = true;
  // The documents show the check as the caller typed it; from now on the
  // order holds it as it was recorded.
  if (recorded_check) order.check = *recorded_check;
  return built;
}
