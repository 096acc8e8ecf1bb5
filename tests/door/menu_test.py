"""qmart's start, title and main menu, as a caller on PORT:STD:0 sees them."""

import random

from qmart_harness import Session, Store, check, door_sys, run_tests

MAINSCR = "@X0BMAIN MENU@X07\n1) Catalog   7) Instructions   8) Return to the board\n"


def store_with_menu():
    store = Store()
    store.write_config(title_screen="Y")
    store.write("DOOR.SYS", door_sys())
    store.write("SCR/MAINSCR", MAINSCR)
    store.write("qmart.ins", "".join(f"Instruction line {i:02d}\n" for i in range(1, 31)))
    return store


def start(store, extra=()):
    return Session(store, ["DOOR.SYS", "PORT:STD:0", *extra])


def test_title_colours_and_prompt():
    with store_with_menu() as store, start(store) as s:
        s.wait_for("Press (Enter) to continue")
        scr = s.screen
        row, col = scr.find("Quillmart Online Shopping Store")
        check((row, col) == (5, 25), f"product name at row 5, column 25 (found {row}, {col})")
        initial, rest = scr.cell(5, 25), scr.cell(5, 26)
        check(initial.data == "Q" and initial.fg == "brown" and initial.bold, "initial in yellow (bold brown)")
        check(rest.fg == "white" and rest.bold, "rest of the word in bright white")
        tm = scr.find("(tm)")
        check(tm is not None and scr.cell(*tm).fg == "black" and scr.cell(*tm).bold, "(tm) in dark grey")
        check(scr.row(4)[22] == "\u2552" and scr.row(4)[22:59].count("\u2550") == 35,
              "top border of 37 box characters indented 22 columns")
        pause = scr.find("Press (Enter) to continue")
        check(pause[0] == 23, "the pause sits on row 23")
        check(scr.cell(*pause).fg == "green" and scr.cell(*pause).bold, "the pause in light green")
        s.send("\r")
        s.wait_for("Enter Selection - ")
        check(s.screen.find("MAIN MENU") == (1, 1), "SCR\\MAINSCR drawn from the top")
        check(s.screen.find("Enter Selection - ") == (23, 1), "prompt on row 23")
        check(s.screen.cursor() == (23, 19), "cursor after the prompt")
        check(s.screen.cell(23, 1).fg == "white" and s.screen.cell(23, 1).bold, "prompt in white")
        s.send("r\r")
        check(s.wait_exit() == 0, "lower-case r leaves with status 0")
        check(b"Returning to system, Please wait...      \r\n" in s.screen.raw, "closing message, exact")


def test_empty_line_reprompts_without_redraw():
    with store_with_menu() as store, start(store) as s:
        s.pass_title()
        drawn = s.screen.raw.count(b"MAIN MENU")
        s.send("\r")
        s.pump(0.3)
        s.send("\r")
        s.pump(0.5)
        check(s.screen.raw.count(b"MAIN MENU") == drawn, "an empty line does not redraw the menu")
        check(s.screen.raw.count(b"Enter Selection - ") == 3, "the prompt is asked again each time")
        s.send("Z\r")  # no such key: the menu comes back
        s.pump(0.5)
        s.wait_for("Enter Selection - ")
        check(s.screen.raw.count(b"MAIN MENU") == drawn + 1, "an unknown key redraws the menu")
        s.send("8\r")
        check(s.wait_exit() == 0, "8 leaves")


def test_stacked_commands_and_paging():
    for separator in (";", " "):
        with store_with_menu() as store, start(store) as s:
            s.pass_title()
            drawn = s.screen.raw.count(b"MAIN MENU")
            s.send(f"7{separator}8\r")
            s.wait_for("Press (Enter) to continue")
            # 30 lines at a page length of 23: the pause comes after 22 lines.
            check(s.screen.find("Instruction line 22") is not None, "22 lines before the pause")
            check(s.screen.find("Instruction line 23") is None, "not the 23rd")
            s.send("\r")
            s.wait_for("Instruction line 30")
            s.wait_for("Press (Enter) to continue")
            s.send("\r")
            check(s.wait_exit() == 0, f"7{separator}8 shows the instructions, then leaves")
            check(s.screen.raw.count(b"MAIN MENU") == drawn, "no menu drawn between stacked keys")
            check(b"Quillmart" in s.screen.raw.split(b"Instruction line 30")[-1], "farewell after them")


def test_door_cannot_start():
    # The caller is on the terminal (PORT:STD:0): a refusal shows the caller
    # nothing, not even on standard error, which shares the caller's line;
    # the sysop finds it in the log (tests/door/refusals_test.py).
    cases = [
        (["", "PORT:STD:0"], "no drop file"),
        (["MISSING.SYS", "PORT:STD:0"], "unknown drop file name"),
        (["DOOR.SYS", "PORT:STD:0"], "drop file missing"),
        (["DOOR.SYS", "PORT:STD:0", "PORT:2F8"], "port option with one colon"),
        (["DOOR.SYS", "PORT:STD:0", "PORT:D:1"], "DigiBoard"),
    ]
    for args, what in cases:
        with Store() as store:
            if what != "drop file missing":
                store.write("DOOR.SYS", door_sys())
            with Session(store, args) as s:
                status = s.wait_exit()
                check(status == 1, f"{what}: exit status 1 (got {status})")
                check(s.screen.raw == b"", f"{what}: nothing shown (got {bytes(s.screen.raw)[:80]!r})")
                check(store.log.wait_for("refused to start: ") is not None, f"{what}: logged")


def test_screen_file_title():
    with Store() as store:
        store.write_config(title_screen="MYTITLE")
        store.write("DOOR.SYS", door_sys())
        store.write("scr/mytitle", "".join(f"Title line {i}\n" for i in range(1, 31)) + "no line end")
        with start(store) as s:
            s.wait_for("Press (Enter) to continue")
            check(s.screen.raw.count(b"Press (Enter)") == 1, "a title screen file shows without page pauses")
            check(b"Title line 30" in s.screen.raw, "every line shown")
            check(b"no line end" not in s.screen.raw, "a last line without a line end is not shown")
            s.send("\r8\r")
            check(s.wait_exit() == 0, "ends")


def test_junk_at_the_prompt():
    # Thousands of bytes a caller's line may carry: controls, NULs (extended
    # keys), 0xFF, punctuation and high bytes; no letter or digit, so no menu
    # key runs.  The door keeps answering and the caller still leaves.
    rng = random.Random(7)
    alphabet = [b for b in range(256) if not chr(b).isalnum() and b not in (0x0D, 0x13, 0x0B)]
    junk = bytes(rng.choice(alphabet) for _ in range(6000))
    with store_with_menu() as store, start(store) as s:
        s.pass_title()
        for i in range(0, len(junk), 500):
            s.send(junk[i:i + 500])
            s.pump(0.05)
        s.send("\r")
        s.pump(1.0)
        s.send("\r8\r")
        check(s.wait_exit(timeout=30) == 0, "still answering after the junk: 8 leaves")


run_tests(test_junk_at_the_prompt, test_title_colours_and_prompt, test_empty_line_reprompts_without_redraw,
          test_stacked_commands_and_paging, test_door_cannot_start, test_screen_file_title)
