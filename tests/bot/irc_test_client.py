"""A small IRC client of the tests' own: it registers, joins, says lines (as UTF-8 or as raw
bytes), answers the server's pings, and keeps every line it is sent, with the time it came, so
that a test waits on what it expects with a timeout instead of sleeping."""

import socket
import ssl
import threading
import time


class Line:
    def __init__(self, raw, at):
        self.raw = raw
        self.at = at
        text = raw.decode("utf-8", "replace")
        self.tags = ""
        if text.startswith("@"):
            self.tags, _, text = text.partition(" ")
        self.source = ""
        if text.startswith(":"):
            self.source, _, text = text[1:].partition(" ")
        head, _, trailing = text.partition(" :")
        words = head.split(" ")
        self.command = words[0].upper()
        self.params = words[1:] + ([trailing] if _ else [])

    @property
    def nick(self):
        return self.source.split("!")[0]

    def __repr__(self):
        return repr(self.raw)


class IrcTestClient:
    def __init__(self, port, nick, tls_ca=None, host="127.0.0.1"):
        self.nick = nick
        sock = socket.create_connection((host, port), timeout=20)
        if tls_ca:
            context = ssl.create_default_context(cafile=tls_ca)
            sock = context.wrap_socket(sock, server_hostname=host)
        sock.settimeout(None)
        self.sock = sock
        self.lines = []
        self.closed = False
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.send("NICK " + nick)
        self.send("USER %s 0 * :test client" % nick)
        self.wait_for(lambda l: l.command == "001", what="registration of " + nick)

    def _read(self):
        buffer = b""
        while True:
            try:
                data = self.sock.recv(65536)
            except OSError:
                data = b""
            if not data:
                with self.changed:
                    self.closed = True
                    self.changed.notify_all()
                return
            buffer += data
            while b"\n" in buffer:
                raw, buffer = buffer.split(b"\n", 1)
                line = Line(raw.rstrip(b"\r"), time.monotonic())
                if line.command == "PING":
                    self.send("PONG :" + (line.params[-1] if line.params else ""))
                with self.changed:
                    self.lines.append(line)
                    self.changed.notify_all()

    def send(self, text):
        self.send_raw(text.encode("utf-8") if isinstance(text, str) else text)

    def send_raw(self, data):
        try:
            self.sock.sendall(data + b"\r\n")
        except OSError:
            pass

    def say(self, target, text):
        if isinstance(text, bytes):
            self.send_raw(b"PRIVMSG " + target.encode() + b" :" + text)
        else:
            self.send("PRIVMSG %s :%s" % (target, text))

    def wait_for(self, predicate, timeout=20, what="a line", start=0):
        """The first line from start on that predicate takes; fails after timeout."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                for line in self.lines[start:]:
                    if predicate(line):
                        return line
                left = deadline - time.monotonic()
                if left <= 0 or self.closed:
                    raise AssertionError("%s never came to %s; it got %r" %
                                         (what, self.nick, self.lines[-15:]))
                self.changed.wait(left)

    def mark(self):
        """Where the lines that come from now on begin."""
        with self.changed:
            return len(self.lines)

    def messages_from(self, nick, start=0):
        with self.changed:
            return [l for l in self.lines[start:] if l.command == "PRIVMSG" and l.nick == nick]

    def wait_messages(self, nick, count, timeout=20, start=0):
        """The texts of the first count PRIVMSGs from nick, from start on."""
        self.wait_for(lambda l: len(self.messages_from(nick, start)) >= count, timeout,
                      "%d messages from %s" % (count, nick), start)
        # The predicate above runs under the lock; its lines are all there now.
        return self.messages_from(nick, start)[:count]

    def join(self, channel):
        start = self.mark()
        self.send("JOIN " + channel)
        self.wait_for(lambda l: l.command == "JOIN" and l.nick == self.nick, what="JOIN",
                      start=start)

    def close(self):
        try:
            self.send("QUIT :bye")
            self.sock.close()
        except OSError:
            pass
