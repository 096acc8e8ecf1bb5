"""Chat between the sysop at an attached console and the caller, and the
sysop's shell on the console's own terminal while the caller waits."""

from console_fixture import call_with_console, store_with
from qmart_harness import KEYS, Session, check, pc_attr, run_tests

LIGHT_GREEN = 0x0A
YELLOW = 0x0E


def colour_at(term, text):
    """The PC attribute of the first character of `text` on a screen."""
    where = term.find(text)
    check(where is not None, f"{text!r} is on the screen:\n{term.text()}")
    return pc_attr(term.cell(*where)) & 0x0F


def test_chat_both_ways():
    with store_with(node="2") as st, call_with_console(st, "2") as (s, c):
        c.send("F10")
        s.wait_for("Press (ESC) to end chat mode. Sysop chat active. ")
        c.wait_for("Press (ESC) to end chat mode. Sysop chat active. ")
        s.send("hello sysop\r")
        c.wait_for("hello sysop")
        c.send("hi caller\r")
        s.wait_for("hi caller")
        s.send("\x1b")  # the caller's ESC does not end the chat
        s.send("still here\r")
        c.wait_for("still here")
        for name, term in (("caller", s.screen), ("console", c.screen)):
            check(colour_at(term, "hello sysop") == LIGHT_GREEN, f"{name}: the caller's words in light green")
            check(colour_at(term, "hi caller") == YELLOW, f"{name}: the sysop's words in yellow")
            mine, theirs = term.find("hello sysop"), term.find("hi caller")
            check(theirs == (mine[0] + 1, 1), f"{name}: Enter starts a new line at its start ({mine} then {theirs})")
        c.send("Esc")
        s.wait_for("Sysop chat ended. ")
        c.wait_for("Sysop chat ended. ")
        check(b"hello sysop\r\n" in s.screen.raw and b"hi caller\r\n" in s.screen.raw, "CR followed by LF")
        # The menu's prompt goes on as before: the caller leaves from it.
        s.send("8\r")
        check(s.wait_exit() == 0, "the call goes on after the chat and ends as usual")


def test_shell_on_the_console_terminal():
    with store_with(node="8") as st, call_with_console(st, "8", console_env={"COMSPEC": "/bin/sh"}) as (s, c):
        c.send("F5")
        s.wait_for("Sysop has exited to DOS, please standby ...")
        c.pump(0.5)
        c.send("echo SHELL-$((6*7)) $0\r")
        c.wait_for("SHELL-42 /bin/sh")
        s.send("8")  # typed while the sysop is away: kept for the prompt
        check(s.quiet(0.5) == 0, "the caller gets nothing while the shell runs")
        c.send("exit\r")
        s.wait_for("Sysop has returned. Thanks for waiting. ")
        c.wait_for("ALT-H=Help", row=25)
        c.wait_for("Sysop has returned. Thanks for waiting. ")
        check("SHELL-42" not in s.screen.text() and b"SHELL" not in s.screen.raw,
              "nothing of the shell reaches the caller's line")
        # The call goes on: the key typed meanwhile answers the menu.
        s.send("\r")
        check(s.wait_exit() == 0, "the call ends as usual after the shell")


def test_shell_on_the_door_terminal():
    # A door started from the sysop's terminal, its caller on another line:
    # the shell runs on that terminal, and Ctrl-C there is the shell's, not
    # the door's Ctrl-Break.
    with store_with(node="9") as st, Session(st, ["DOOR.SYS"], line="tty", env={"COMSPEC": "/bin/sh"}) as s:
        s.pass_title()
        s.send_local(KEYS["F5"])
        s.wait_for("Sysop has exited to DOS, please standby ...")
        s.pump(0.5)
        s.send_local("sleep 5\r")
        s.pump(0.3)
        s.send_local("\x03")
        s.send_local("echo LOCAL-$((2+3))\r")
        s.wait_for("LOCAL-5", term=s.local)
        s.send_local("exit\r")
        s.wait_for("Sysop has returned. Thanks for waiting. ")
        s.wait_for("ALT-H=Help", term=s.local)
        check("LOCAL-5" not in s.screen.text(), "the shell's output stays on the sysop's terminal")
        s.send("8\r")
        check(s.wait_exit() == 0, "the call went on and ends as usual")
        check(b"Returning to system, Please wait..." in s.screen.raw, "with the normal closing message")


run_tests(test_chat_both_ways, test_shell_on_the_console_terminal, test_shell_on_the_door_terminal)
