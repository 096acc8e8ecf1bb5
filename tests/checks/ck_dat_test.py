"""CK.DAT at start-up as the sysop and the caller see it: missing, short, or
with no NULs in its slots; the bank-details switch taken only from an exact
"Y"; and a checks table that cannot be created."""

import os
import time

from qmart_harness import Session, Store, check, run_tests
from checks_fixture import check_store, fill_cart, personal_check, to_check, write_config


def test_missing_ck_dat_ends_the_call():
    with check_store(Store(), items=False) as store:
        os.remove(store.path("CK.DAT"))
        with Session(store, ["DOOR.SYS"], line="tty") as s:
            s.wait_for("Can not open CK.DAT!", 20, term=s.local)
            shown = time.monotonic()
            status = s.wait_exit(30)
            check(status == 2, f"the call ends with status 2, a store fault, not {status}")
            check(time.monotonic() - shown > 4, "the sysop has five seconds to read the message")
            check(b"Returning to system" in s.screen.raw, "the caller sees the farewell")
            check(s.screen.find("Enter Selection") is None, "no main menu")
        line = store.log.wait_for("call ended: the store ended it: CK.DAT cannot be opened")
        check(line is not None, f"the end and its reason are logged: {store.log.all()!r}")


def asks_account_type(store):
    """True when a personal check is asked checking or savings."""
    with Session(store, ["DOOR.SYS", "PORT:STD:0"]) as s:
        s.pass_title(20)
        fill_cart(s)
        to_check(s, "P")
        for _ in range(100):
            s.pump(0.1)
            if s.screen.find("C)hecking or S)avings"):
                return True
            if s.screen.find("Do you have a check with you"):
                return False
        check(False, "neither question came:\n" + s.screen.text())


def test_short_and_unterminated_settings():
    with check_store(Store()) as store:
        store.write("CK.DAT", b"12345\x00memo only")  # cut inside the memo's slot
        check(asks_account_type(store), "a short CK.DAT leaves bank details off")
        store.write("CK.DAT", b"Y" * 281)  # no NUL in any slot
        check(not asks_account_type(store), "a slot of Ys without NUL still reads as Y")
        store.write_ck_dat(bank_details="y")
        check(asks_account_type(store), "only an upper-case Y asks for bank details")
        store.write_ck_dat(bank_details="Yes")
        check(not asks_account_type(store), "a value beginning with Y does")


def test_table_that_cannot_be_created():
    with check_store(Store()) as store:
        write_config(store, checks_location="NO\\SUCH\\DIR")
        with Session(store, ["DOOR.SYS"], line="tty") as s:
            s.pass_title(20)
            fill_cart(s)
            personal_check(s)
            s.send("\r")
            s.wait_for("Enter Shipping desired:")
            s.send("1\r")
            s.wait_for("To Continue")
            s.send("C\r")
            s.wait_for("Enter Selection - ")
            s.send("4\r")
            for _ in range(40):
                s.pump(0.2)
                if s.screen.find("Enter your selection?"):
                    break
                if s.screen.find("Press (Enter) to continue"):
                    s.send("\r")
            s.send("Y\r")
            s.wait_for("Error in creating the CHECKS DATABASE file...Exiting...", 20, term=s.local)
            status = s.wait_exit(20)
            check(status == 2, f"the call ends in order, its status reporting the lost check (got {status})")
            check(b"Returning to system" in s.screen.raw, "the caller sees the farewell")
        check(not os.path.exists(store.path("NO")), "nothing was made in its place")
        line = store.log.wait_for("check not recorded: invoice ")
        check(line is not None and line.level == "err" and "cannot be created" in line.text,
              f"the lost check is logged as an error: {store.log.all()!r}")


if __name__ == "__main__":
    run_tests(test_missing_ck_dat_ends_the_call, test_short_and_unterminated_settings,
              test_table_that_cannot_be_created)
