#!/usr/bin/python3
"""Screenshots of the demonstration store, from its real output:

    scripts/screenshots.py BIN-DIR OUT-DIR

A fresh demonstration store is prepared in a scratch directory and qmart runs
in it for a caller on standard input and output, driven through the test
harness as a caller would type.  At each stop the caller's 80 x 25 screen, as
the terminal emulator pyte shows it, is written back out as an ANSI file
(CP437 text with colour sequences) and rendered to PNG by ansilove.
scripts/screenshots builds the programs first and calls this."""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "lib"))

import qmart_harness  # noqa: E402  (found through the path above)

COLOURS = ["black", "red", "green", "brown", "blue", "magenta", "cyan", "white"]


def colour_index(name, default):
    return COLOURS.index(name) if name in COLOURS else default


def cell_sgr(cell):
    fg = colour_index(cell.fg, 7)
    bg = colour_index(cell.bg, 0)
    if cell.reverse:
        fg, bg = bg, fg
    return f"\x1b[0;{'1;' if cell.bold else ''}{30 + fg};{40 + bg}m"


def screen_as_ansi(screen):
    """The screen's 25 rows as CP437 bytes with colour sequences."""
    out = bytearray()
    for y in range(qmart_harness.ROWS):
        row = screen.buffer[y]
        cells = [row[x] for x in range(qmart_harness.COLS)]
        # Blank cells on black at the end of a row need not be drawn, and an
        # 80-column row would wrap in ansilove before its line end.
        while cells and cells[-1].data == " " and colour_index(cells[-1].bg, 0) == 0 and not cells[-1].reverse:
            cells.pop()
        cells = cells[:79]
        last = None
        for cell in cells:
            sgr = cell_sgr(cell)
            if sgr != last:
                out += sgr.encode()
                last = sgr
            out += cell.data.encode("cp437", "replace")
        out += b"\x1b[0m"
        if y < qmart_harness.ROWS - 1:
            out += b"\r\n"
        elif not cells:
            out += b" "  # keeps the last row, so every picture has 25
    return bytes(out)


def shoot(session, out_dir, name):
    session.pump(0.4)  # let the screen settle
    ans = os.path.join(out_dir, name + ".ans")
    with open(ans, "wb") as f:
        f.write(screen_as_ansi(session.screen.screen))
    png = os.path.join(out_dir, name + ".png")
    subprocess.run(["ansilove", "-q", "-o", png, ans], check=True)
    os.unlink(ans)
    print(f"{png}")


def answer(session, text, then):
    session.send(text)
    session.wait_for(then)


def walk(session, out_dir):
    s = session
    s.wait_for("Press (Enter) to continue")
    shoot(s, out_dir, "title")
    answer(s, "\r", "Enter Selection - ")
    shoot(s, out_dir, "menu")
    answer(s, "1\r", "M)ain Menu:")
    shoot(s, out_dir, "categories")
    answer(s, "2\r", "S)tock No.")
    shoot(s, out_dir, "items")
    answer(s, "119\r", "Desired:")
    answer(s, "2\r", "completed:")
    answer(s, "\r", "S)tock No.")
    answer(s, "124\r", "Desired:")
    answer(s, "1\r", "completed:")
    answer(s, "FOR THE OFFICE\r", "S)tock No.")
    answer(s, "F\r", "M)ain Menu:")
    answer(s, "M\r", "Enter Selection - ")
    answer(s, "3\r", "Press (Enter)")
    shoot(s, out_dir, "cart")
    answer(s, "\r", "Enter Selection - ")
    answer(s, "6\r", "Press (Enter)")
    answer(s, "\r", "Tax Exemption Number")
    answer(s, "\r", "payment method")
    answer(s, "4\r", "Press (Enter)")
    answer(s, "\r", "P)ersonal or C)ompany")
    shoot(s, out_dir, "check")
    s.send("@\r")
    s.close()


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: screenshots.py BIN-DIR OUT-DIR")
    bin_dir, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="qmart-screens-")
    try:
        store = os.path.join(work, "store")
        subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "examples", "prepare_demo_store.py"), bin_dir, store],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(work, "DOOR.SYS"), "wb") as f:
            f.write(qmart_harness.door_sys(com="COM1:", name="JANE CALLER", city="HARBOUR TOWN, ME", minutes="60"))
        qmart_harness.QM_BIN = bin_dir

        class Store:
            dir = store

        walk(qmart_harness.Session(Store, [os.path.join(work, "DOOR.SYS"), "PORT:STD:0"]), out_dir)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
