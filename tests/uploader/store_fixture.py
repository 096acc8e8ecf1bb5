"""Store files for wiredrop's tests: QMART.CNF, CK.DAT and checks tables,
written byte by byte from their record layouts, and a store node that appends
checks the way qmart does (under the table's lock, re-checking that the file
it locked is still the table).

Run as a program it is that store node:
  store_fixture.py <qvd dir> <archive dir> <merchant> <first number> <count> <pause s>
"""

import datetime
import fcntl
import os
import struct
import sys
import time

CHECK_FIELDS = [
    ("MER_ID", "C", 5, 0), ("SUB_ID", "C", 5, 0), ("WA_ID", "N", 6, 0), ("TRANS_ID", "N", 5, 0),
    ("ENTRY_DATE", "D", 8, 0), ("TYPE_ACCT", "C", 1, 0), ("COMP_NAME", "C", 40, 0),
    ("F_NAME1", "C", 20, 0), ("L_NAME1", "C", 20, 0), ("F_NAME2", "C", 20, 0), ("F_NAME2", "C", 20, 0),
    ("ADDRESS", "C", 40, 0), ("CITY", "C", 30, 0), ("STATE", "C", 3, 0), ("ZIPCODE", "C", 10, 0),
    ("PHONE", "C", 10, 0), ("AUTH_NAME", "C", 40, 0), ("CK_DATE", "D", 8, 0), ("CK_NUMBER", "C", 6, 0),
    ("CK_AMNT", "N", 7, 2), ("CK_ABA", "C", 9, 0), ("CK_ACCT", "C", 18, 0), ("CK_MEMO", "C", 40, 0),
    ("CK_DLNUM", "C", 28, 0), ("CK_SSNUM", "C", 9, 0), ("CK_VERIFY", "C", 1, 0), ("CK_GUAR", "C", 1, 0),
    ("WA_CARD", "N", 16, 0), ("ENTERED_BY", "C", 3, 0), ("SYS1", "C", 4, 0), ("SYS2", "C", 4, 0),
]
HEADER_LENGTH = 32 + 32 * len(CHECK_FIELDS) + 1
RECORD_LENGTH = 1 + sum(f[2] for f in CHECK_FIELDS)
LOCK_START, LOCK_LENGTH = 0, 32


def slot_record(size, slots):
    """A binary settings record: {offset: (slot size, text)}."""
    record = bytearray(size)
    for offset, (slot, text) in slots.items():
        data = text.encode("latin-1")[: slot - 1]
        record[offset:offset + len(data)] = data
    return bytes(record)


def write_qmart_cnf(store_dir, checks_location):
    with open(os.path.join(store_dir, "QMART.CNF"), "wb") as f:
        f.write(slot_record(1377, {1294: (81, checks_location)}))


CK_SLOTS = {"merchant_id": (0, 6), "irq_number": (100, 2), "port_number": (102, 2), "line_speed": (104, 7),
            "service_phone": (111, 26), "modem_init": (137, 26), "login_name": (163, 26),
            "conference": (189, 5), "archive_directory": (198, 81)}


def write_ck_dat(store_dir, **fields):
    values = {"merchant_id": "12345", "irq_number": "4", "port_number": "1", "line_speed": "19200",
              "service_phone": "555-0100", "modem_init": "", "login_name": "QUILL STORE",
              "conference": "7", "archive_directory": ""}
    values.update(fields)
    slots = {CK_SLOTS[k][0]: (CK_SLOTS[k][1], v) for k, v in values.items()}
    with open(os.path.join(store_dir, "CK.DAT"), "wb") as f:
        f.write(slot_record(281, slots))


def month_day_code(day=None):
    day = day or datetime.date.today()
    digits = "123456789ABCDEFGHIJKLMNOPQRSTUV"
    return "123456789ABC"[day.month - 1] + digits[day.day - 1]


def table_header(count):
    today = datetime.date.today()
    header = struct.pack("<BBBBIHH20x", 3, today.year - 1900, today.month, today.day, count,
                         HEADER_LENGTH, RECORD_LENGTH)
    for name, kind, width, dec in CHECK_FIELDS:
        header += struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), width, dec)
    return header + b"\r"


def check_record(trans_id, ck_number, amount=12.5, merchant="12345"):
    values = {"MER_ID": merchant, "SUB_ID": "", "WA_ID": "0", "TRANS_ID": str(trans_id),
              "ENTRY_DATE": datetime.date.today().strftime("%Y%m%d"), "TYPE_ACCT": "C",
              "F_NAME1": "PAT", "L_NAME1": "PAYER", "CK_DATE": datetime.date.today().strftime("%Y%m%d"),
              "CK_NUMBER": str(ck_number), "CK_AMNT": "%.2f" % amount, "CK_ABA": "011000015",
              "CK_ACCT": "123456789", "WA_CARD": "0"}
    out = b" "
    for name, kind, width, dec in CHECK_FIELDS:
        text = values.get(name, "")
        out += (text.rjust(width) if kind == "N" else text.ljust(width))[:width].encode()
    assert len(out) == RECORD_LENGTH
    return out


def write_checks_table(path, numbers):
    with open(path, "wb") as f:
        f.write(table_header(len(numbers)))
        for i, n in enumerate(numbers, 1):
            f.write(check_record(i, n))
        f.write(b"\x1a")


def table_name(archive_dir, merchant):
    code = month_day_code()
    n = 0
    while os.path.exists(os.path.join(archive_dir, "%s%d%s.ZIP" % (code, n, merchant))):
        n += 1
    return "%s%d%s.DBF" % (code, n, merchant)


def append_check(qvd_dir, archive_dir, merchant, ck_number):
    """Appends one check as a store node does; returns the table's file name."""
    while True:
        name = table_name(archive_dir, merchant)
        path = os.path.join(qvd_dir, name)
        if not os.path.exists(path):
            temp = path + ".new%d" % os.getpid()
            with open(temp, "wb") as f:
                f.write(table_header(0) + b"\x1a")
            try:
                os.link(temp, path)
            except FileExistsError:
                pass
            os.unlink(temp)
        try:
            fd = os.open(path, os.O_RDWR)
        except FileNotFoundError:
            continue
        try:
            fcntl.lockf(fd, fcntl.LOCK_EX, LOCK_LENGTH, LOCK_START)
            try:
                st = os.stat(path)
            except FileNotFoundError:
                continue  # removed while this node waited: find the table again
            if st.st_ino != os.fstat(fd).st_ino or name != table_name(archive_dir, merchant):
                continue
            count = struct.unpack("<I", os.pread(fd, 4, 4))[0]
            os.pwrite(fd, check_record(count + 1, ck_number, merchant=merchant) + b"\x1a",
                      HEADER_LENGTH + count * RECORD_LENGTH)
            os.pwrite(fd, struct.pack("<I", count + 1), 4)
            os.fsync(fd)
            return name
        finally:
            os.close(fd)  # also lets go of the lock


def check_numbers(table_bytes):
    """CK_NUMBER of every record of a table image (read here, byte by byte)."""
    count, header_length, record_length = struct.unpack("<I2H", table_bytes[4:12])
    offset = 1 + sum(f[2] for f in CHECK_FIELDS[:18])
    numbers = []
    for i in range(count):
        start = header_length + i * record_length + offset
        numbers.append(table_bytes[start:start + 6].decode().strip())
    return numbers


if __name__ == "__main__":
    qvd, archive, merchant, first, count, pause = sys.argv[1:7]
    for n in range(int(first), int(first) + int(count)):
        append_check(qvd, archive, merchant, n)
        time.sleep(float(pause))
