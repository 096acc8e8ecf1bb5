#!/bin/sh
# Sends one file to the caller with sb (lrzsz).  qmart runs this with the
# caller's line as standard input and output and the arguments of the DOS
# command tail: the port base followed by a comma, the IRQ, and the file's
# path.  The exit status tells qmart whether the transfer completed.
for file; do :; done   # the last argument is the file
[ -n "$file" ] && [ -f "$file" ] || exit 1
exec sb -- "$file"
