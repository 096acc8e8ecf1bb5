"""Stores for the check tests: the demonstration store's screens and
templates, a one-category catalog built by the real 2qmart, a QMART.CNF that
takes only checks, and a CK.DAT.  Steps a caller takes from the main menu to
the check and through it."""

import os
import shutil
import sys

from qmart_harness import QM_SOURCE, Session, check, skip_receipt_download

sys.path.insert(0, os.path.join(QM_SOURCE, "tests", "store"))
from store_fixture import Item, answer, convert, settle  # noqa: E402

QMART_CNF_SIZE = 1377
CNF_SLOTS = {"title_screen": (1012, 13), "accept_check": (591, 2), "ship_method_1": (607, 81),
             "document_template": (1119, 13), "archive_template": (1106, 13), "checks_location": (1294, 81),
             "board_name": (2, 81)}

CHECK_PROMPT = "Is this a P)ersonal or C)ompany check"
ITEM_PROMPT = "D) Download Picture  Num) Select by Number  S)tock No.   ?"
REVIEW = "Press <ENTER> to continue or ITEM NUMBER to change?"


def write_config(store, **fields):
    values = {"title_screen": "Y", "accept_check": "Y", "ship_method_1": "UPS Ground",
              "document_template": "INVOICE.TPL", "archive_template": "ARCHIVE.TPL",
              "checks_location": "CHECKS", "board_name": "Check Test Board"}
    values.update(fields)
    record = bytearray(QMART_CNF_SIZE)
    for name, value in values.items():
        offset, size = CNF_SLOTS[name]
        data = value.encode("cp437")[:size - 1]
        record[offset:offset + len(data)] = data
    store.write("QMART.CNF", bytes(record))


def check_store(store, bank="N", record="Y", type_switch="", merchant="12345", items=True):
    """Fills a harness Store: screens and templates, catalog, settings."""
    examples = os.path.join(QM_SOURCE, "examples", "store")
    shutil.copytree(os.path.join(examples, "SCR"), store.path("SCR"), dirs_exist_ok=True)
    for name in ("INVOICE.TPL", "ARCHIVE.TPL"):
        shutil.copy(os.path.join(examples, name), store.path(name))
    os.makedirs(store.path("INV"), exist_ok=True)
    os.makedirs(store.path("CHECKS"), exist_ok=True)
    os.makedirs(store.path("ARCHIVE"), exist_ok=True)
    write_config(store)
    store.write_ck_dat(merchant_id=merchant, check_memo="Quillmart order", verify_code="V",
                       guarantee_code="G", entered_by="QM", record_checks=record,
                       check_text="Check Test Board", type_switch=type_switch,
                       archive_directory="ARCHIVE", bank_details=bank)
    from qmart_harness import door_sys
    store.write("DOOR.SYS", door_sys())
    if items:
        convert(store, [Item("WIDGETS", "W-1", "BLUE WIDGET", 40.0)])
    return store


def start(store, faketime=None):
    s = Session(store, ["DOOR.SYS", "PORT:STD:0"], faketime=faketime)
    s.pass_title(20)
    return s


def fill_cart(s):
    answer(s, "1", "M)ain Menu:")
    answer(s, "1", ITEM_PROMPT)
    answer(s, "1", "Enter Quantity Desired:")
    answer(s, "1", "<Return> when completed:")
    answer(s, "", ITEM_PROMPT)
    answer(s, "F", "M)ain Menu:")
    answer(s, "M", "Enter Selection - ")


def to_check(s, kind="P"):
    """From the main menu (cart filled) to the check picture, kind answered."""
    s.send("6\r")
    s.wait_for("Press (Enter) to continue")
    s.send("\r")
    s.wait_for("Enter payment method - ")
    s.send("1\r")
    s.wait_for("P A Y I N G")
    s.wait_for("Press (Enter) to continue")
    s.send("\r")
    s.wait_for(CHECK_PROMPT)
    s.send(kind)  # one key: ends the input at once
    s.send("\r")


def reply(s, text, wait_for, timeout=10):
    """Types an answer and waits for the next prompt (settled)."""
    s.send(text + "\r")
    s.wait_for(wait_for, timeout)
    settle(s, 0.15)


def personal_check(s, bank=False, account_type="C"):
    """The questions of a personal check, every answer good."""
    to_check(s, "P")
    if not bank:
        s.wait_for("C)hecking or S)avings")
        s.send(account_type + "\r")
    s.wait_for("Do you have a check with you")
    reply(s, "Y", "Primary Name:")
    reply(s, "mary ann jones", "Is there another name on the account?")
    reply(s, "y", "Secondary Name:")
    reply(s, "john q public", "Street Address?")
    reply(s, "12 main street", "Enter City?")
    reply(s, "new york", "Enter State?")
    reply(s, "ny", "Enter Zipcode?")
    reply(s, "10001", "Enter phone number")
    reply(s, "(212) 555-1234", "Check Number?")
    reply(s, "1001", "Enter ROUTING number?")
    reply(s, "011000015", "Account Number?")
    reply(s, "987654", "Security Number  (D/S)")
    reply(s, "S", "Enter Social Security Number?")
    reply(s, "123-45-6789", REVIEW)


def company_check(s):
    to_check(s, "C")
    s.wait_for("Do you have a check with you")
    check(s.screen.find("C)hecking or S)avings") is None, "a company check is not asked checking or savings")
    reply(s, "Y", "Company Name:")
    reply(s, "acme widgets inc", "Authorizing Name:")
    reply(s, "wile e coyote", "Street Address?")
    reply(s, "1 desert road", "Enter City?")
    reply(s, "phoenix", "Enter State?")
    reply(s, "az", "Enter Zipcode?")
    reply(s, "85001", "Enter phone number")
    reply(s, "602.555.0199", "Check Number?")
    reply(s, "5005", "Enter ROUTING number?")
    reply(s, "121000358", "Account Number?")
    reply(s, "4400123", "Security Number  (D/S)")
    reply(s, "D", "Enter Drivers License?")
    reply(s, "az1234567", REVIEW)


def bank_details(s, then=None):
    """The bank's questions after the check review; `then` is what follows
    the last answer (the bank review unless told)."""
    reply(s, "", "Enter name of bank?")
    reply(s, "first federal", "Enter street address of bank?")
    reply(s, "100 bank plaza", "Enter city bank is located in?")
    reply(s, "tempe", "Enter state bank is located in?")
    reply(s, "az", "Enter zip code for bank?")
    reply(s, "85281", "Enter phone number")
    reply(s, "", "Enter first part of identifier?")
    reply(s, "16-21", "Enter last part of identifier?")
    reply(s, "/1220", then or REVIEW)


def finish_order(s):
    """From the end of check entry to the confirmed order, back at the menu."""
    s.wait_for("Enter Shipping desired:")
    reply(s, "1", "To Continue")
    reply(s, "C", "Enter Selection - ")
    s.send("4\r")
    pages_until(s, "Enter your selection?")
    reply(s, "Y", "Press (Enter) to continue", timeout=20)
    s.send("\r")
    skip_receipt_download(s)
    s.wait_for("Enter Selection - ")
    settle(s, 0.15)


def pages_until(s, text, timeout=30):
    """Answers page pauses until `text` shows."""
    import time
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        settle(s, 0.2)
        if s.screen.find(text):
            return
        if s.screen.find("Press (Enter) to continue"):
            s.send("\r")
            s.pump(0.2)
    check(False, f"{text!r} never came; the screen holds:\n{s.screen.text()}")


# ---- Reading the checks table with independent readers ------------------------

FIELD_NAMES = ["MER_ID", "SUB_ID", "WA_ID", "TRANS_ID", "ENTRY_DATE", "TYPE_ACCT", "COMP_NAME", "F_NAME1",
               "L_NAME1", "F_NAME2", "F_NAME2", "ADDRESS", "CITY", "STATE", "ZIPCODE", "PHONE", "AUTH_NAME",
               "CK_DATE", "CK_NUMBER", "CK_AMNT", "CK_ABA", "CK_ACCT", "CK_MEMO", "CK_DLNUM", "CK_SSNUM",
               "CK_VERIFY", "CK_GUAR", "WA_CARD", "ENTERED_BY", "SYS1", "SYS2"]


def read_dbfread(path):
    """Records as lists of (name, text) in field order (both F_NAME2 kept);
    C fields with trailing blanks removed, dates as YYYYMMDD, numbers as given."""
    import dbfread
    table = dbfread.DBF(path, recfactory=list, char_decode_errors="strict")
    out = []
    for record in table:
        row = []
        for name, value in record:
            if hasattr(value, "strftime"):
                value = value.strftime("%Y%m%d")
            elif value is None:
                value = ""
            row.append((name, value if isinstance(value, str) else float(value)))
        out.append(row)
    return table, out


PERL_DUMP = r'''
use XBase;
my $t = new XBase($ARGV[0]) or die XBase->errstr;
print join("\t", $t->field_names), "\n";
print join("\t", map { $t->field_type($_) . $t->field_length($_) . "." . $t->field_decimal($_) } $t->field_names), "\n";
for my $n (0 .. $t->last_record) {
  my @r = $t->get_record($n);
  my $deleted = shift @r;
  print join("\t", $deleted ? "DELETED" : "LIVE", map { defined $_ ? $_ : "" } @r), "\n";
}
'''


def read_xbase(path):
    """Field names, types and records (lists of texts) as Perl XBase reads them."""
    import subprocess
    out = subprocess.run(["perl", "-e", PERL_DUMP, path], capture_output=True, check=True).stdout.decode("cp437")
    lines = out.split("\n")
    names = lines[0].split("\t")
    types = lines[1].split("\t")
    records = [line.split("\t") for line in lines[2:] if line]
    return names, types, records
