"""The caller on a pseudo-terminal named by PORT:TTY:, with the sysop's local
screen on qmart's own terminal; and a local session."""

from qmart_harness import Session, Store, check, door_sys, run_tests


def store(com="COM1:"):
    s = Store()
    s.write_config(title_screen="Y")
    s.write("DOOR.SYS", door_sys(com=com, node="12", name="MARY SMITH", city="AUSTIN, TX"))
    s.write("SCR/MAINSCR", "@X0EMAIN MENU@X07\n\u2554\u2550\u2557 box\n")
    return s


def test_tty_session_with_local_screen():
    with store() as st, Session(st, ["DOOR.SYS"], line="tty") as s:
        s.wait_for("Press (Enter) to continue")
        s.wait_for("Quillmart Online Shopping Store", term=s.local)
        s.wait_for("12 (14400E) MARY SMITH", term=s.local)  # the status lines follow the window's output
        caller, local = s.screen, s.local
        check(caller.find("Quillmart Online Shopping Store") == local.find("Quillmart Online Shopping Store"),
              "the local screen mirrors the caller's")
        q = local.cell(*local.find("Quillmart"))
        check(q.fg == "brown" and q.bold, "colours on the local screen too")
        # Status lines: node in light cyan, the caller, the time; the date and banner.
        row24, row25 = local.row(24), local.row(25)
        check(row24.startswith("12 (14400E) MARY SMITH - AUSTIN, TX"), f"status row 24: {row24!r}")
        check(local.cell(24, 1).fg == "cyan" and local.cell(24, 1).bold, "node in light cyan")
        check(local.cell(24, 4).bg == "white" and local.cell(24, 4).fg == "black", "status in black on grey")
        check(row24[68] == ":" or row24[70] == ":", f"the time at columns 69-73: {row24!r}")
        check("Sec=110" in row25 and row25[45:55] == "ALT-H=Help" and row25[63:79] == "Quillmart SE 02b",
              f"status row 25: {row25!r}")
        check("Quillmart" not in caller.row(25) and "MARY" not in caller.row(24), "the caller sees no status lines")
        # The sysop's keyboard answers for the caller.
        s.send_local("\r")
        s.wait_for("Enter Selection - ")
        s.wait_for("Enter Selection - ", term=s.local)
        check(local.find("\u2554\u2550\u2557 box") is not None, "CP437 box drawing shown as UTF-8 locally")
        check(caller.find("\u2554\u2550\u2557 box") is not None, "CP437 bytes reach the caller")
        check(local.find("Enter Selection - ") == (23, 1), "the window ends at row 23")
        s.send("8")  # typed by the caller: echoed to both
        s.wait_for("Enter Selection - 8", term=s.local)
        s.send("\r")
        check(s.wait_exit() == 0, "exit status 0")
        check(local.find("Returning to system, Please wait...") is not None, "closing message shown locally")
        check(caller.find("Returning to system, Please wait...") is not None, "and to the caller")


def test_local_session():
    with store(com="COM0:") as st, Session(st, ["DOOR.SYS"], line="local") as s:
        s.pass_title()
        s.wait_for("12 (Local) MARY SMITH")
        check(s.screen.row(24).startswith("12 (Local) MARY SMITH"), f"status row 24: {s.screen.row(24)!r}")
        # A local up-arrow ends a line as Enter does; the empty answer asks again.
        s.send("\x1b[A")
        s.pump(0.5)
        s.send("8\r")
        check(s.wait_exit() == 0, "exit status 0")


def test_unknown_com_port_has_no_line():
    # COM5 without a port option: a remote session with no line at all.  The
    # local screen shows the session; the sysop ends it with Ctrl-Break.
    with Store() as st:
        st.write_config(title_screen="Y")
        st.write("DOOR.SYS", door_sys(com="COM5:"))
        with Session(st, ["DOOR.SYS"], line="local") as s:
            s.wait_for("Press (Enter) to continue")
            s.send("\x03")
            check(s.wait_exit() == 0, "exit status 0")


run_tests(test_tty_session_with_local_screen, test_local_session, test_unknown_com_port_has_no_line)
