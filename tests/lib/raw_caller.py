"""A caller driving qmart by its raw output, without a screen emulator: for
tests and benchmarks that run many sessions and only need to answer
prompts.  A prompt is matched in the bytes the caller's line carries, where
colour changes may come between any two of its characters.

    child = pexpect.spawn(qmart, ["DOOR.SYS", "PORT:STD:0"], cwd=store)
    child.expect(prompt("Press (Enter) to continue"))
    play(child, [("", "Enter Selection - "), ("1", "M)ain Menu:")])
"""

import re

_ESCAPES = rb"(?:\x1b\[[0-9;]*[A-Za-z])*"
_PROMPTS = {}


def prompt(text):
    """The compiled pattern of a prompt's text."""
    if text not in _PROMPTS:
        _PROMPTS[text] = re.compile(_ESCAPES.join(re.escape(bytes([c])) for c in text.encode("cp437")))
    return _PROMPTS[text]


def play(child, steps):
    """Answers in turn: each (answer, prompt) types the answer and a carriage
    return, then waits for the prompt."""
    for answer, text in steps:
        child.send(answer.encode("cp437") + b"\r")
        child.expect(prompt(text))
