#!/usr/bin/python3
"""A modem line between a sender on a pseudo-terminal and a receiver program.

    line_relay.py --link PATH [options] -- receiver command...

Makes a pseudo-terminal whose far end appears at PATH (the sender opens it),
starts the receiver with its standard input and output on a socket, and
forwards both directions:

  --rate BPS        each direction carries BPS/10 bytes a second (0: no limit);
                    only 25 ms of line time is read ahead, so a sender that
                    writes faster than the line is held back by the
                    pseudo-terminal
  --latency MS      one-way delay added to every byte
  --corrupt-from N  flip bits of the sender's byte number N (counted from 0),
  --corrupt-every K and of every K-th byte after it,
  --corrupt-count C at most C times
  --reply-corrupt-from, --reply-corrupt-every, --reply-corrupt-count
                    the same for the receiver's bytes
  --drop-from N, --drop-every K, --drop-count C
                    lose the sender's byte number N and every K-th after it,
                    C times at most
  --stall-replies-after N, --stall-seconds S
                    once the receiver has sent N bytes, hold its bytes back
                    for S seconds (below 0: for good)
  --crc16           clear the 32-bit CRC flag in the receiver's ZRINIT headers
  --zrinit-clear HEX  clear these flags in the receiver's ZRINIT headers
  --zrinit-buffer N   make the receiver's ZRINIT headers announce a buffer of
                    N bytes
  --hangup-after N  drop the line (close the pseudo-terminal, stop the
                    receiver) once N bytes went from the sender to the receiver
  --dir DIR         the receiver's working directory
  --stats FILE      write figures as JSON at the end: bytes each way, the
                    frame kinds the sender used, when the line was dropped,
                    when the receiver's ZFIN reached the sender

The relay ends when the receiver has ended and its last bytes are delivered,
or on SIGTERM, and exits with the receiver's status.
"""

import argparse
import collections
import json
import os
import re
import select
import signal
import socket
import subprocess
import sys
import time
import tty

# Read-ahead when the rate is limited: a few bytes, or what the line sends in
# 25 ms if that is more, so a relay that the scheduler wakes late still finds
# the bytes the wire would have sent meanwhile (the sender's queue kept the
# wire busy), while a sender that writes faster than the line is held back by
# the pseudo-terminal.
WIRE_BYTES = 16
WIRE_SECONDS = 0.025


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


ZFIN_HEX = b"**\x18B08"
ZRINIT_HEX = re.compile(rb"\*\*\x18B01([0-9a-f]{8})([0-9a-f]{4})")


def rewrite_zrinit(chunk, clear, buffer):
    """The receiver's hex ZRINIT headers with flags cleared and, when
    `buffer` is not None, another buffer length."""
    def fix(m):
        fields = bytearray(bytes.fromhex(m.group(1).decode()))
        fields[3] &= ~clear & 0xFF
        if buffer is not None:
            fields[0], fields[1] = buffer & 0xFF, buffer >> 8
        body = bytes([1]) + bytes(fields)
        return b"**\x18B01" + fields.hex().encode() + b"%04x" % crc16(body)
    return ZRINIT_HEX.sub(fix, chunk)


BINARY_TYPES = {10: "zdata", 11: "zeof", 4: "zfile", 8: "zfin", 6: "znak"}


class FrameCounter:
    """Counts what the sender's stream shows: header kinds (header_A,
    header_C), binary header types (zdata, zeof, ...), frame ends (end_h to
    end_k) and XON bytes outside the data (xon)."""

    def __init__(self):
        self.after_zdle = False
        self.in_type = False  # the next byte (escaped or not) is a binary header's type
        self.prev = 0
        self.counts = collections.Counter()

    def header_type(self, t):
        self.in_type = False
        self.counts[BINARY_TYPES.get(t, "type_%d" % t)] += 1

    def feed(self, data):
        for b in data:
            if self.after_zdle:
                self.after_zdle = False
                if self.in_type:
                    self.header_type(b ^ 0x40)
                elif b in b"hijk":
                    self.counts["end_" + chr(b)] += 1
                elif b in b"AC" and self.prev_before == 0x2A:
                    self.counts["header_" + chr(b)] += 1
                    self.in_type = True
            elif b == 0x18:
                self.after_zdle = True
                self.prev_before = self.prev
            elif self.in_type:
                self.header_type(b)
            elif b == 0x11:
                self.counts["xon"] += 1
            self.prev = b


class Direction:
    def __init__(self, name, src, dst, rate, latency):
        self.name = name
        self.src, self.dst = src, dst
        self.byte_time = 10.0 / rate if rate else 0.0
        self.latency = latency
        self.pending = bytearray()          # read, not yet on the wire
        self.in_flight = collections.deque()  # (arrival time, bytes)
        self.out = bytearray()               # arrived, not yet written
        self.wire_clock = time.monotonic()
        self.total = 0
        self.src_open = True
        self.held_until = 0.0  # arrived bytes wait until then
        self.delivered_tail = b""   # the last bytes delivered, to find headers across writes
        self.zfin_delivered = None  # when a hex ZFIN header reached the far side

    def took(self, data, now):
        """Bytes read from the source.  A wire that stood idle starts sending
        them now: the time it stood idle is gone, not saved up."""
        if not self.pending:
            self.wire_clock = max(self.wire_clock, now)
        self.pending += data

    def read_ahead(self):
        if not self.byte_time:
            return 65536
        return max(WIRE_BYTES, int(WIRE_SECONDS / self.byte_time))

    def wants_read(self):
        return self.src_open and len(self.pending) < self.read_ahead()

    def step(self, now, transform):
        """Moves bytes onto the wire as the rate allows; returns bytes sent."""
        if not self.pending:
            self.wire_clock = max(self.wire_clock, now)
            return b""
        if self.byte_time:
            n = int((now - self.wire_clock) / self.byte_time)
            n = min(n, len(self.pending))
            if n <= 0:
                return b""
            self.wire_clock += n * self.byte_time
        else:
            n = len(self.pending)
            self.wire_clock = now
        chunk = bytes(self.pending[:n])
        del self.pending[:n]
        chunk = transform(chunk)
        self.total += len(chunk)
        self.in_flight.append((self.wire_clock + self.latency, chunk))
        return chunk

    def deliver(self, now):
        while self.in_flight and self.in_flight[0][0] <= now:
            self.out += self.in_flight.popleft()[1]
        if self.out and now >= self.held_until:
            try:
                n = os.write(self.dst, self.out)
                self.out_written = self.out[:n]
                del self.out[:n]
                if n:
                    self.note_delivered(n)
            except BlockingIOError:
                pass
            except OSError:
                self.out.clear()

    def note_delivered(self, n):
        """Remembers when the first hex ZFIN header got through: for the
        receiver's bytes, the moment its sender has the session's end."""
        self.delivered_tail = (self.delivered_tail + bytes(self.out_written))[-32:]
        if self.zfin_delivered is None and ZFIN_HEX in self.delivered_tail:
            self.zfin_delivered = time.time()

    def next_event(self, now):
        times = []
        if self.pending:
            times.append(self.wire_clock + self.byte_time)
        if self.in_flight:
            times.append(self.in_flight[0][0])
        if self.out:
            times.append(max(now + 0.002, min(self.held_until, now + 0.05)))
        return min(times) if times else None

    def idle(self):
        return not self.pending and not self.in_flight and not self.out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--link", required=True)
    ap.add_argument("--rate", type=int, default=0)
    ap.add_argument("--latency", type=float, default=0.0)
    ap.add_argument("--corrupt-from", type=int, default=-1)
    ap.add_argument("--corrupt-every", type=int, default=0)
    ap.add_argument("--corrupt-count", type=int, default=1)
    ap.add_argument("--reply-corrupt-from", type=int, default=-1)
    ap.add_argument("--reply-corrupt-every", type=int, default=0)
    ap.add_argument("--reply-corrupt-count", type=int, default=1)
    ap.add_argument("--drop-from", type=int, default=-1)
    ap.add_argument("--drop-every", type=int, default=0)
    ap.add_argument("--drop-count", type=int, default=1)
    ap.add_argument("--stall-replies-after", type=int, default=-1)
    ap.add_argument("--stall-seconds", type=float, default=-1.0)
    ap.add_argument("--crc16", action="store_true")
    ap.add_argument("--zrinit-clear", type=lambda v: int(v, 16), default=0)
    ap.add_argument("--zrinit-buffer", type=int)
    ap.add_argument("--hangup-after", type=int, default=-1)
    ap.add_argument("--dir", default=".")
    ap.add_argument("--stats")
    ap.add_argument("command", nargs="+")
    args = ap.parse_args()

    master, slave = os.openpty()
    tty.setraw(slave)
    tty.setraw(master)
    try:
        os.unlink(args.link)
    except FileNotFoundError:
        pass
    os.symlink(os.ttyname(slave), args.link)

    ours, theirs = socket.socketpair()
    receiver = subprocess.Popen(args.command, stdin=theirs, stdout=theirs,
                                cwd=args.dir, close_fds=True)
    theirs.close()
    rfd = ours.fileno()
    for fd in (master, rfd):
        os.set_blocking(fd, False)

    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append(1))

    latency = args.latency / 1000.0
    to_receiver = Direction("to_receiver", master, rfd, args.rate, latency)
    to_sender = Direction("to_sender", rfd, master, args.rate, latency)
    frames = FrameCounter()
    stats = {"hangup_time": None, "receiver_end": None, "stall_time": None}
    class Corrupter:
        """Damages byte number `start` of a direction and every `every`-th
        byte after it, `count` times at most: flips its bits, or loses it."""

        def __init__(self, start, every, count, lose=False):
            self.start, self.every, self.count = start, max(every, 1), count
            self.lose = lose
            self.position = 0
            self.done = 0

        def hit(self, p):
            return (self.done < self.count and p >= self.start and
                    (p - self.start) % self.every == 0)

        def __call__(self, chunk):
            if self.start < 0:
                return chunk
            data = bytearray()
            for i, b in enumerate(chunk):
                if not self.hit(self.position + i):
                    data.append(b)
                    continue
                self.done += 1
                if not self.lose:
                    data.append(b ^ 0x5A)
            self.position += len(chunk)
            return bytes(data)

    corrupt = Corrupter(args.corrupt_from, args.corrupt_every, args.corrupt_count)
    drop = Corrupter(args.drop_from, args.drop_every, args.drop_count, lose=True)
    corrupt_reply = Corrupter(args.reply_corrupt_from, args.reply_corrupt_every,
                              args.reply_corrupt_count)

    def sender_side(chunk):
        chunk = drop(corrupt(chunk))
        frames.feed(chunk)
        return chunk

    zrinit_clear = args.zrinit_clear | (0x20 if args.crc16 else 0)
    rewrites = zrinit_clear or args.zrinit_buffer is not None

    def receiver_side(chunk):
        return corrupt_reply(chunk)

    def from_receiver(data):
        # Rewritten as read, where rz's headers come whole.
        return rewrite_zrinit(data, zrinit_clear, args.zrinit_buffer) if rewrites else data

    receiver_done_at = None
    line_up = True
    while not stopping:
        now = time.monotonic()
        if line_up:
            to_receiver.step(now, sender_side)
            to_sender.step(now, receiver_side)
            if (stats["stall_time"] is None and args.stall_replies_after >= 0 and
                    to_sender.total >= args.stall_replies_after):
                stats["stall_time"] = time.time()
                forever = args.stall_seconds < 0
                to_sender.held_until = float("inf") if forever else now + args.stall_seconds
            to_receiver.deliver(now)
            to_sender.deliver(now)
        if line_up and args.hangup_after >= 0 and to_receiver.total >= args.hangup_after:
            line_up = False
            stats["hangup_time"] = time.time()
            os.close(master)
            os.close(slave)
            receiver.terminate()
            break

        if receiver_done_at is None and receiver.poll() is not None:
            receiver_done_at = now
            stats["receiver_end"] = time.time()
        if receiver_done_at is not None and not to_sender.src_open and to_sender.idle():
            break
        if receiver_done_at is not None and now - receiver_done_at > 5:
            break

        rlist = []
        if to_receiver.wants_read():
            rlist.append(master)
        if to_sender.wants_read():
            rlist.append(rfd)
        wlist = [d.dst for d in (to_receiver, to_sender) if d.out]
        events = [t for t in (to_receiver.next_event(now), to_sender.next_event(now)) if t]
        timeout = max(0.0, min(events) - now) if events else 0.05
        timeout = min(timeout, 0.05)
        try:
            readable, _, _ = select.select(rlist, wlist, [], timeout)
        except InterruptedError:
            continue
        for d in (to_receiver, to_sender):
            if d.src in readable:
                try:
                    data = os.read(d.src, d.read_ahead() - len(d.pending))
                except BlockingIOError:
                    continue
                except OSError:
                    data = b""
                if data:
                    d.took(from_receiver(data) if d is to_sender else data, time.monotonic())
                elif d is to_sender:
                    d.src_open = False
                # An empty read of the pseudo-terminal just means no sender yet.

    if receiver.poll() is None:
        receiver.terminate()
        try:
            receiver.wait(5)
        except subprocess.TimeoutExpired:
            receiver.kill()
            receiver.wait()
    if line_up:
        # Let the sender take the last bytes before the line goes.
        time.sleep(0.2)
    if args.stats:
        stats.update({
            "to_receiver": to_receiver.total,
            "to_sender": to_sender.total,
            "corrupted": corrupt.done,
            "corrupted_replies": corrupt_reply.done,
            "dropped": drop.done,
            "zfin_reply": to_sender.zfin_delivered,
            "frames": dict(frames.counts),
        })
        with open(args.stats, "w") as f:
            json.dump(stats, f)
    try:
        os.unlink(args.link)
    except FileNotFoundError:
        pass
    sys.exit(receiver.returncode if receiver.returncode is not None and receiver.returncode >= 0 else 1)


if __name__ == "__main__":
    main()
