"""A terminal played by a script: the program runs on a pseudo-terminal, and the script answers
its queries (or leaves them unanswered), types keys and records every byte the program sends.
Used by the terminal's start-up tests and by its start-up benchmark."""

import fcntl
import os
import select
import struct
import subprocess
import termios
import time

DEVICE_QUERY = b"\x1b[c"
POSITION_QUERY = b"\x1b[6n"
ALTERNATE_SCREEN = b"\x1b[?1049h"


class FakeTerminal:
    def __init__(self, command, env, size=(100, 40), answer_device=True, answer_position=True,
                 device_answer=b"\x1b[?62;22c", cell_pixels=(0, 0)):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack(
            "HHHH", size[1], size[0], size[0] * cell_pixels[0], size[1] * cell_pixels[1]))
        self.answer_device = answer_device
        self.answer_position = answer_position
        self.device_answer = device_answer
        self.sent = b""  # everything the program has written to the terminal
        self.arrivals = []  # (time read, length of `sent` then) for each read
        self.answered = 0  # how much of `sent` has been looked at for queries
        self.started = time.monotonic()
        self.process = subprocess.Popen(command, env=env, stdin=slave, stdout=slave,
                                        stderr=subprocess.PIPE, start_new_session=True)
        os.close(slave)

    def type(self, data):
        os.write(self.master, data)

    def pump(self, seconds, until=None):
        """Reads what the program sends for up to `seconds` (or until it has sent `until`),
        answering its queries."""
        deadline = time.monotonic() + seconds
        while until is None or until not in self.sent:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            ready, _, _ = select.select([self.master], [], [], left)
            if not ready:
                return
            try:
                data = os.read(self.master, 65536)
            except OSError:  # the program has ended and closed the terminal
                return
            if not data:
                return
            self.sent += data
            self.arrivals.append((time.monotonic(), len(self.sent)))
            self.answer()

    def answer(self):
        while True:
            device = self.sent.find(DEVICE_QUERY, self.answered)
            position = self.sent.find(POSITION_QUERY, self.answered)
            found = [(at, query) for at, query in ((device, DEVICE_QUERY),
                                                   (position, POSITION_QUERY)) if at >= 0]
            if not found:
                return
            at, query = min(found)
            self.answered = at + len(query)
            if query == DEVICE_QUERY and self.answer_device:
                self.type(self.device_answer)
            elif query == POSITION_QUERY and self.answer_position:
                self.type(b"\x1b[1;1R")

    def wait_for(self, data, seconds):
        """Pumps until the program has sent `data`; the seconds from the start to the read that
        completed it, or None."""
        self.pump(seconds, until=data)
        at = self.sent.find(data)
        if at < 0:
            return None
        end = at + len(data)
        return next(when for when, length in self.arrivals if length >= end) - self.started

    def finish(self, seconds):
        """Pumps until the program ends; its exit status and standard error."""
        deadline = time.monotonic() + seconds
        while self.process.poll() is None and time.monotonic() < deadline:
            self.pump(0.05)
        if self.process.poll() is None:
            self.process.kill()
        status = self.process.wait()
        self.pump(0.05)
        stderr = self.process.stderr.read().decode("utf-8", "replace")
        self.process.stderr.close()
        os.close(self.master)
        return status, stderr
