#include "ordering/documents/documents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "call/call_files.h"
#include "call/store_state.h"
#include "call/text_routines.h"
#include "door/door.h"
#include "ordering/documents/documents_format.h"
#include "ordering/documents/documents_tokens.h"
#include "ordering/documents/invoice_counter.h"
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

void lower_stock(Build& build, OrderCatalog& catalog) {
  for (const PricedLine& p : build.priced) {
    if (catalog.lower_stock(p.line.record, p.line.quantity)) continue;
    door_puts_codes("Error Writing Record!\n");
    order_wait_seconds(2);
  }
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

// Takes the invoice number for a confirmed order; tells the sysop and the
// caller when it cannot.
bool take_order_number(Build& build) {
  InvoiceNumberTaken taken = take_invoice_number(build.invoice_number);
  if (taken == InvoiceNumberTaken::taken) return true;
  local_message(taken == InvoiceNumberTaken::damaged
                    ? "The invoice counter INV\\QMART.CNT is damaged: the order was not recorded"
                    : "Cannot write the invoice counter INV\\QMART.CNT: the order was not recorded");
  door_puts_codes("\r\n@X0CYour order could not be recorded.  Please tell the sysop.@X07\r\n");
  order_wait_seconds(2);
  return false;
}

// What only a confirmed order does: stock, archive copy and purchase note.
void record_order(Build& build, OrderCatalog& catalog) {
  lower_stock(build, catalog);
  build.archive = true;
  std::optional<std::string> archive = copy_template(build, store_config.archive_template, true);
  build.archive = false;
  if (archive) write_private("INV\\" + std::to_string(build.invoice_number) + ".INV", *archive, true);
  write_purchase_note();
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

  if (confirmed) {
    if (!take_order_number(build)) return built;  // no receipt, no check recorded for an order that is not there
    built.recorded = true;
    built.total = order_total(build);
    record_order(build, catalog);
  }
  built.invoice_number = build.invoice_number;
  write_call_copies(build);
  if (confirmed && order.order_method == kPayCreditCard) order.card.printed_dashed = true;
  return built;
}
