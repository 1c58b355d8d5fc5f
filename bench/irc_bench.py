"""besedka-bot on IRC under a flood, and its memory per channel conversation, against a real
InspIRCd on loopback (its flood limits lifted, so that the bot's own pace is what is measured).

  python3 bench/irc_bench.py BESEDKA_BOT [--flood N] [--paced P] [--conversations M]

Flood: one person sends N lines at once in a private query. It reports how long the bot took to
make them all durable turns, its resident memory before and after, and the pace of the first
4 + P replies (a burst of 4, then one line every 2 s is the pace it must hold).
Conversations: in a channel, M people (one client changing its nick, so that the server holds
one connection) each address one line to the bot; the resident memory before and after gives
the bytes per channel conversation (each with its one reply still waiting in the queue).
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "bot"))
from irc_end_to_end_test import replies_made, resident_kib  # noqa: E402
from irc_servers import InspircdWithServices  # noqa: E402
from irc_test_client import IrcTestClient  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def start_bot(bot, folder, port):
    config = os.path.join(folder, "bot.toml")
    with open(config, "w") as f:
        f.write('base = "%s"\n[irc.bench]\nserver = "127.0.0.1"\nport = %d\ntls = false\n'
                'nick = "besedka"\nchannels = ["#bench"]\nremarks = false\n' % (folder, port))
    log = open(os.path.join(folder, "stderr"), "wb")
    process = subprocess.Popen([bot, "--config", config], stderr=log)
    deadline = time.time() + 30
    while "registered as besedka" not in open(os.path.join(folder, "stderr")).read():
        if time.time() > deadline:
            raise RuntimeError("the bot did not register")
        time.sleep(0.05)
    return process


def wait_turns(folder, count, timeout):
    deadline = time.time() + timeout
    while replies_made(folder) < count:
        if time.time() > deadline:
            raise RuntimeError("%d turns of %d" % (replies_made(folder), count))
        time.sleep(0.02)


def run(bot, measure):
    folder = tempfile.mkdtemp(prefix="besedka-irc-bench-")
    shutil.copytree(os.path.join(ROOT, "data", "Base"), os.path.join(folder, "Base"))
    server = InspircdWithServices(folder)
    process = None
    try:
        process = start_bot(bot, folder, server.port)
        measure(folder, server, process)
    finally:
        if process:
            process.send_signal(signal.SIGTERM)
            process.wait(60)
        server.close()
        shutil.rmtree(folder, ignore_errors=True)


def flood(lines, paced):
    def measure(folder, server, process):
        client = IrcTestClient(server.port, "flooder")
        before = resident_kib(process.pid)
        start = time.monotonic()
        for i in range(lines):
            client.say("besedka", "строка номер %d из потока" % i)
        wait_turns(folder, lines, 600)
        taken = time.monotonic() - start
        after = resident_kib(process.pid)
        replies = client.wait_messages("besedka", 4 + paced, timeout=4 + 2 * paced + 30)
        gaps = [b.at - a.at for a, b in zip(replies[4:], replies[5:])]
        burst = replies[3].at - replies[0].at
        print("flood of %d lines: all durable turns %.2f s after the first was sent "
              "(%.0f turns/s); resident memory %d KiB -> %d KiB" %
              (lines, taken, lines / taken, before, after))
        print("replies: the first 4 within %.2f s, then %d gaps of %.3f s on average "
              "(shortest %.3f s, longest %.3f s)" %
              (burst, len(gaps), sum(gaps) / len(gaps), min(gaps), max(gaps)))
        client.close()
    return measure


def conversations(count):
    def measure(folder, server, process):
        client = IrcTestClient(server.port, "person0")
        client.join("#bench")
        before = resident_kib(process.pid)
        for i in range(count):
            client.send("NICK person%d" % (i + 1))
            client.say("#bench", "besedka: привет, я человек номер %d" % i)
        wait_turns(folder, count, 600)
        after = resident_kib(process.pid)
        state = sum(os.path.getsize(os.path.join(folder, name))
                    for name in ("besedka-bot.state", "besedka-bot.changes")
                    if os.path.exists(os.path.join(folder, name)))
        print("channel conversations: %d, resident memory %d KiB -> %d KiB: %.0f bytes each "
              "(with its reply waiting); the state on disk %.0f bytes each" %
              (count, before, after, (after - before) * 1024.0 / count, state / count))
        client.close()
    return measure


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bot")
    parser.add_argument("--flood", type=int, default=1000)
    parser.add_argument("--paced", type=int, default=30)
    parser.add_argument("--conversations", type=int, default=5000)
    args = parser.parse_args()
    run(args.bot, flood(args.flood, args.paced))
    run(args.bot, conversations(args.conversations))


if __name__ == "__main__":
    main()
