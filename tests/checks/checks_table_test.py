"""Confirmed check orders in the checks table: its name by day and batch,
every field as python3-dbfread and Perl XBase read it, and two nodes
recording at the same moment."""

import os
import stat

from qmart_harness import Session, Store, check, door_sys, run_tests, skip_receipt_download
from checks_fixture import (FIELD_NAMES, REVIEW, check_store, company_check, fill_cart, finish_order,
                            pages_until, personal_check, read_dbfread, read_xbase, reply)
from store_fixture import settle

PERSONAL = {
    "MER_ID": "12345", "SUB_ID": "", "WA_ID": 0.0, "TRANS_ID": 1.0, "ENTRY_DATE": "20261005", "TYPE_ACCT": "C",
    "COMP_NAME": "", "F_NAME1": "Mary Ann", "L_NAME1": "Jones", "F_NAME2#10": "John Q", "F_NAME2#11": "Public",
    "ADDRESS": "12 Main Street", "CITY": "New York", "STATE": "NY", "ZIPCODE": "10001", "PHONE": "2125551234",
    "AUTH_NAME": "Mary Ann Jones", "CK_DATE": "20261005", "CK_NUMBER": "1001", "CK_AMNT": 50.0,
    "CK_ABA": "011000015", "CK_ACCT": "987654", "CK_MEMO": "Quillmart order", "CK_DLNUM": "",
    "CK_SSNUM": "123456789", "CK_VERIFY": "V", "CK_GUAR": "G", "WA_CARD": 0.0, "ENTERED_BY": "QM",
    "SYS1": "", "SYS2": "",
}


def keyed(names, values):
    """Field values keyed by name; the two F_NAME2 fields by their place."""
    out = {}
    for i, (name, value) in enumerate(zip(names, values)):
        out[f"{name}#{i + 1}" if name == "F_NAME2" else name] = value
    return out


def compare(found, expected, reader):
    for name, want in expected.items():
        got = found.get(name)
        if isinstance(want, float):
            ok = got not in (None, "") and abs(float(got) - want) < 0.001
        else:
            ok = isinstance(got, str) and got.rstrip() == want
        check(ok, f"{reader}: {name} is {got!r}, expected {want!r}")


def read_both(path, expected_records):
    """Reads the table with both readers; checks the layout and the records."""
    table, records = read_dbfread(path)
    check([f.name for f in table.fields] == FIELD_NAMES, f"dbfread field names: {[f.name for f in table.fields]}")
    check(table.fields[19].type == "N" and table.fields[19].length == 7 and table.fields[19].decimal_count == 2,
          "CK_AMNT is N(7,2)")
    check(len(records) == len(expected_records), f"dbfread: {len(records)} records")
    for record, expected in zip(records, expected_records):
        compare(keyed([n for n, _ in record], [v for _, v in record]), expected, "dbfread")

    names, types, xrecords = read_xbase(path)
    check(names == FIELD_NAMES, f"XBase field names: {names}")
    check(types[4] == "D8.0" and types[3] == "N5.0" and types[27] == "N16.0", f"XBase types: {types}")
    check(len(xrecords) == len(expected_records), f"XBase: {len(xrecords)} records")
    for record, expected in zip(xrecords, expected_records):
        check(record[0] == "LIVE", "no record is marked deleted")
        compare(keyed(names, record[1:]), expected, "XBase")


def confirmed_order(store, when, kind="personal", status=0):
    """status: 2 when the check cannot be recorded (the call still ends in
    order, and its exit status reports the fault)."""
    with Session(store, ["DOOR.SYS", "PORT:STD:0"], faketime=when) as s:
        s.pass_title(20)
        fill_cart(s)
        if kind == "personal":
            personal_check(s)
        else:
            company_check(s)
        s.send("\r")
        finish_order(s)
        s.send("8\r")
        got = s.wait_exit()
        check(got == status, f"leaves with status {status} (got {got})")


def check_logged_without_bank_data(store, table):
    """The order and its check are in the system log, by invoice number and
    amount; no account, routing or security number is."""
    order = store.log.wait_for("order recorded: invoice 1, total 50.00, paid by check")
    recorded = store.log.wait_for("check recorded: invoice 1, amount 50.00, record 1 of ")
    check(order is not None and recorded is not None and recorded.text.endswith(table),
          f"order and check logged: {store.log.all()!r}")
    secrets = ("011000015", "987654", "123456789", "123-45-6789")
    check(not any(secret in line.raw for line in store.log.all() for secret in secrets),
          f"no bank data in the log: {store.log.all()!r}")


def tables(store):
    return sorted(n for n in os.listdir(store.path("CHECKS")) if n.upper().endswith(".DBF"))


def test_fifth_of_october():
    with check_store(Store()) as store:
        confirmed_order(store, "@2026-10-05 11:00:00")
        check(tables(store) == ["A5012345.DBF"], f"the table of 5 October: {tables(store)}")
        path = store.path("CHECKS/A5012345.DBF")
        check(stat.S_IMODE(os.stat(path).st_mode) == 0o600, "the table of bank accounts is the owner's only")
        read_both(path, [PERSONAL])
        check_logged_without_bank_data(store, os.path.join("CHECKS", "A5012345.DBF"))


def test_thirty_first_of_december_company():
    with check_store(Store(), type_switch="") as store:
        confirmed_order(store, "@2026-12-31 23:00:00", kind="company")
        check(tables(store) == ["CV012345.DBF"], f"the table of 31 December: {tables(store)}")
        expected = {"TYPE_ACCT": "B", "COMP_NAME": "Acme Widgets Inc", "AUTH_NAME": "Wile E Coyote",
                    "F_NAME1": "", "L_NAME1": "", "CK_DLNUM": "AZ1234567", "CK_SSNUM": "", "PHONE": "6025550199",
                    "CK_DATE": "20261231", "ENTRY_DATE": "20261231", "CK_ABA": "121000358", "CK_ACCT": "4400123",
                    "TRANS_ID": 1.0, "CK_AMNT": 50.0}
        read_both(store.path("CHECKS/CV012345.DBF"), [expected])


def test_archived_batch_and_type_switch():
    with check_store(Store(), type_switch="p") as store:
        store.write("ARCHIVE/a5012345.zip", b"PK\x05\x06" + bytes(18))  # batch 0 already sent
        confirmed_order(store, "@2026-10-05 09:30:00")
        check(tables(store) == ["A5112345.DBF"], f"the next batch's table: {tables(store)}")
        read_both(store.path("CHECKS/A5112345.DBF"), [dict(PERSONAL, TYPE_ACCT="E")])


def test_amount_without_a_total_in_the_templates():
    with check_store(Store()) as store:
        for name in ("INVOICE.TPL", "ARCHIVE.TPL"):
            text = store.read(name).replace(b"@TOTAL@", b"")
            store.write(name, text)
        confirmed_order(store, "@2026-10-05 11:00:00")
        read_both(store.path("CHECKS/A5012345.DBF"), [PERSONAL])


def test_recording_switched_off():
    with check_store(Store(), record="N") as store:
        confirmed_order(store, "@2026-10-05 11:00:00")
        check(tables(store) == [], "nothing is recorded when record_checks is N")


def test_damaged_table_is_left_alone():
    with check_store(Store()) as store:
        damaged = b"\x03\x7e\x0a\x05" + b"\xff" * 60
        store.write("CHECKS/A5012345.DBF", damaged)
        confirmed_order(store, "@2026-10-05 11:00:00", status=2)
        check(store.read("CHECKS/A5012345.DBF") == damaged, "a damaged table is not written to")
        # The check is not lost: the order stays in the journal until the
        # table can take it.
        line = store.log.wait_for("order 1 is not complete and stays in the order journal")
        check(line is not None and line.level == "err" and "A5012345.DBF cannot be opened or is damaged" in line.text,
              f"the check not yet recorded is logged as an error: {store.log.all()!r}")


def test_two_nodes_at_once():
    with check_store(Store()) as store:
        store.write("NODE1/DOOR.SYS", door_sys(node="1", name="ANN NODE ONE"))
        store.write("NODE2/DOOR.SYS", door_sys(node="2", name="BOB NODE TWO"))
        sessions = [Session(store, [f"NODE{n}/DOOR.SYS", "PORT:STD:0"], faketime="@2026-10-05 11:00:00")
                    for n in (1, 2)]
        try:
            for number, s in zip(("1001", "2002"), sessions):
                s.pass_title(20)
                fill_cart(s)
                personal_check(s)
                reply(s, "7", "Check Number?")
                reply(s, number, REVIEW)
                s.send("\r")
                s.wait_for("Enter Shipping desired:")
                reply(s, "1", "To Continue")
                reply(s, "C", "Enter Selection - ")
                s.send("4\r")
                pages_until(s, "Enter your selection?")
            for s in sessions:  # both confirm at the same moment
                s.send("Y\r")
            for s in sessions:
                s.wait_for("Press (Enter) to continue", 20)
                s.send("\r")
                skip_receipt_download(s)
                s.wait_for("Enter Selection - ")
                s.send("8\r")
                check(s.wait_exit() == 0, "leaves")
        finally:
            for s in sessions:
                s.close()
        check(tables(store) == ["A5012345.DBF"], f"one table: {tables(store)}")
        _, records = read_dbfread(store.path("CHECKS/A5012345.DBF"))
        check(len(records) == 2, f"both checks are recorded: {len(records)}")
        numbers = sorted(dict(r)["CK_NUMBER"] for r in records)
        check(numbers == ["1001", "2002"], f"each node's check once: {numbers}")
        for i, record in enumerate(records, 1):
            check(dict(record)["TRANS_ID"] == i, f"TRANS_ID of record {i} is its number")


if __name__ == "__main__":
    run_tests(test_fifth_of_october, test_thirty_first_of_december_company, test_archived_batch_and_type_switch,
              test_amount_without_a_total_in_the_templates, test_recording_switched_off,
              test_damaged_table_is_left_alone, test_two_nodes_at_once)
