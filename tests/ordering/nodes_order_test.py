"""Four nodes ordering at once in one store directory: every order gets its
own invoice number and archive file, the stock goes down by exactly what was
ordered, and each caller has one customer record."""

import re
import struct
import threading

import dbfread

from qmart_harness import Session, check, door_sys, run_tests, skip_receipt_download
from order_fixture import Item, mark, order_store

NODES, ORDERS = 4, 20
ARC = "ARCHIVE @INVNO@ @BBSFNAME@\n@ITEMS@\nEND\n"
DOC = "INVOICE @INVNO@ @TOTAL@\n"


def place_order(s, first):
    s.send("6\r")
    s.wait_for("WARNING SCREEN", 30)
    s.send("\r")
    s.wait_for("Enter payment method - ", 30)
    s.send("1\r")
    s.wait_for("YOUR DETAILS", 30)
    if first:
        for value in ("NAME", "STREET", "CITY", "VA", "ZIP", "HOME", "WORK"):
            s.send(value + "\r")
            s.wait_for(value, 30)
    s.wait_for("Enter Shipping desired:", 30)
    s.send("1\r")
    s.wait_for("To Continue", 30)
    s.send("C\r")
    s.wait_for("PURCHASE MENU", 30)
    s.wait_for("Enter Selection - ", 30)
    s.send("4\r")
    s.wait_for("INVOICE", 30)
    s.wait_for("Press (Enter)", 30)
    s.send("\r")
    s.wait_for("Enter your selection?", 30)
    s.send("Y\r")
    s.wait_for("THANK YOU", 30)
    s.wait_for("Press (Enter)", 30)
    s.send("\r")
    skip_receipt_download(s, 30)
    s.wait_for("MAIN MENU", 30)
    s.wait_for("Enter Selection - ", 30)


def node_calls(store, node, failures):
    try:
        with Session(store, [f"N{node}/DOOR.SYS", "PORT:STD:0"]) as s:
            s.pass_title(30)
            mark(s, 1, 1, node)
            mark(s, 1, 2, 1)
            for i in range(ORDERS):
                place_order(s, i == 0)
            s.send("8\r")
            if s.wait_exit(30) != 0:
                failures.append(f"node {node}: exit status {s.exit_status}")
    except Exception as e:  # reported by the main thread
        failures.append(f"node {node}: {e}")


def test_nodes_ordering_at_once():
    items = [Item("PARTS", "P-1", "WIDGET", 10.0), Item("PARTS", "P-2", "GADGET", 20.0)]
    with order_store(items, {1: {"QUANTITY": "1000"}, 2: {"QUANTITY": "500"}},
                     templates={"DOC.TPL": DOC, "ARC.TPL": ARC}, accept_credit_card="N",
                     ask_tax_exemption="N") as store:
        for node in range(1, NODES + 1):
            store.write(f"N{node}/DOOR.SYS", door_sys(node=str(node), name=f"CALLER {node}"))
        failures = []
        threads = [threading.Thread(target=node_calls, args=(store, n, failures)) for n in range(1, NODES + 1)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        check(not failures, "; ".join(failures)[:3000])

        total = NODES * ORDERS
        check(store.read("INV/QMART.CNT") == str(total + 1).encode(), f"counter: {store.read('INV/QMART.CNT')!r}")
        per_caller = {}
        ordered = {"P-1": 0, "P-2": 0}
        for n in range(1, total + 1):
            text = store.read(f"INV/{n}.INV").decode("cp437")
            heads = re.findall(r"^ARCHIVE (\d+) (CALLER \d)\r$", text, re.M)
            check(len(heads) == 1 and int(heads[0][0]) == n and text.count("END\r\n") == 1,
                  f"INV/{n}.INV holds exactly its own order: {text!r}")
            per_caller[heads[0][1]] = per_caller.get(heads[0][1], 0) + 1
            for quantity, stockno in re.findall(r"^(\d+) .*\r\n(?:.*\r\n)*?      Stock Num: (P-\d)\r$", text, re.M):
                ordered[stockno] += int(quantity)
        check(per_caller == {f"CALLER {n}": ORDERS for n in range(1, NODES + 1)}, f"orders per caller: {per_caller}")
        expected = {"P-1": ORDERS * sum(range(1, NODES + 1)), "P-2": ORDERS * NODES}
        check(ordered == expected, f"archived quantities {ordered}, expected {expected}")
        stock = {r["STOCKNO"].strip(): int(r["QUANTITY"]) for r in dbfread.DBF(store.path("QMART.DBF"))}
        check(stock == {"P-1": 1000 - expected["P-1"], "P-2": 500 - expected["P-2"]},
              f"stock lowered by exactly what was ordered: {stock}")
        use = store.read("QMART.USE")
        names = [use[k * 212 + 2:k * 212 + 28].split(b"\0")[0].decode() for k in range(1, len(use) // 212)]
        numbers = [struct.unpack_from("<H", use, k * 212)[0] for k in range(1, len(use) // 212)]
        check(len(use) == (NODES + 1) * 212 and sorted(names) == [f"CALLER {n}" for n in range(1, NODES + 1)],
              f"one customer record per caller: {names}")
        check(numbers == list(range(2, NODES + 2)), f"records numbered by their place: {numbers}")


run_tests(test_nodes_ordering_at_once)
