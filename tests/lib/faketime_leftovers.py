"""The faketime wrapper names its shared memory and semaphore in /dev/shm
after its own process number and leaves both behind when it is killed (as a
call hung up or a crash test ends it).  A later wrapper that happens to get
the same number then refuses to start ("sem_open: File exists").  Before
starting one, the leftovers of processes that no longer run are removed."""

import os
import re

_NAME = re.compile(r"(?:sem\.)?faketime_(?:shm|sem)_(\d+)")


def clear_faketime_leftovers(directory="/dev/shm"):
    try:
        names = os.listdir(directory)
    except OSError:
        return
    for name in names:
        match = _NAME.fullmatch(name)
        if match and not os.path.exists("/proc/" + match.group(1)):
            try:
                os.unlink(os.path.join(directory, name))
            except OSError:
                pass  # another test removed it first
