"""besedka-bot under load: many private chats writing at once, against the Bot API stand-in.

  python3 bench/bot_bench.py BESEDKA_BOT MAKE_PHRASE_BASE [--chats N] [--keys K] [--idle M]

Each of N chats writes one message, all at once, and then, once every reply is in, a second
one (a learning turn: it answers the first reply). For each message it reports the time from
the update being queued at the stand-in to its reply reaching the stand-in, and the replies a
second over the whole wave. Telegram's limits are lifted, so the service itself is measured;
every reply is durable before it is sent. Then, on the starter base, M conversations are opened
and the service's resident memory before and after gives the bytes per idle conversation.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "bot"))
from bot_api_stand_in import StandIn  # noqa: E402

TOKEN = "123456:BENCH-token"
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def start(bot, folder, api):
    token = os.path.join(folder, "token")
    with open(token, "w") as f:
        f.write(TOKEN)
    os.chmod(token, 0o600)
    config = os.path.join(folder, "bot.toml")
    with open(config, "w") as f:
        f.write('base = "%s"\n[telegram]\ntoken_file = "%s"\napi_url = "%s"\nremarks = false\n'
                'chat_interval_ms = 0\nmessages_per_second = 1000000\n'
                'group_messages_per_minute = 1000000\n' % (folder, token, api.url()))
    return subprocess.Popen([bot, "--config", config], stderr=subprocess.DEVNULL)


def wave(api, chats, text, timeout):
    first = len(api.sent)
    queued = {}
    for chat in range(1, chats + 1):
        api.message(chat, text % chat)
        queued[chat] = time.monotonic()
    start_time = min(queued.values())
    api.wait_sent(first + chats, timeout)
    with api.lock:
        sent = api.sent[first:first + chats]
        times = api.sent_times[first:first + chats]
    latencies = sorted(t - queued[m["chat_id"]] for m, t in zip(sent, times))
    seconds = max(times) - start_time
    return chats / seconds, latencies


def quantile(values, q):
    return values[min(len(values) - 1, int(q * len(values)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bot")
    parser.add_argument("make_phrase_base")
    parser.add_argument("--chats", type=int, default=1000)
    parser.add_argument("--keys", type=int, default=100000)
    parser.add_argument("--idle", type=int, default=10000)
    args = parser.parse_args()

    folder = tempfile.mkdtemp(prefix="besedka-bot-bench-")
    api = StandIn(TOKEN)
    try:
        subprocess.run([args.make_phrase_base, folder, str(args.keys)], check=True,
                       stdout=subprocess.DEVNULL)
        # Files just written have unsettled stamps for 3 s, which the working
        # stores check by reading the files again at every turn; a base in
        # service has been at rest for longer.
        time.sleep(3.5)
        bot = start(args.bot, folder, api)
        print("chats: %d, base: %d key lines, cores: %d" %
              (args.chats, args.keys, len(os.sched_getaffinity(0))))
        for name, text in (("first turns", "привет номер %d"), ("learning turns", "фраза от чата %d")):
            rate, latencies = wave(api, args.chats, text, timeout=3600)
            print("%-15s %8.1f replies/s   p50 %7.3f s   p99 %7.3f s" %
                  (name, rate, quantile(latencies, 0.5), quantile(latencies, 0.99)))
        # The state is in the base's journal until it is folded: at the end.
        bot.send_signal(signal.SIGTERM)
        bot.wait(60)
        state = os.path.getsize(os.path.join(folder, "besedka-bot.state"))
        print("state file: %d bytes for %d conversations" % (state, args.chats))

        # Memory per idle conversation, on the starter base.
        shutil.rmtree(os.path.join(folder, "Base"))
        os.remove(os.path.join(folder, "besedka-bot.state"))
        shutil.copytree(os.path.join(ROOT, "data", "Base"), os.path.join(folder, "Base"))
        bot = start(args.bot, folder, api)
        wave(api, 10, "разогрев %d", timeout=600)
        before = resident_kib(bot.pid)
        rate, _ = wave(api, args.idle, "привет, это %d", timeout=3600)
        time.sleep(1)
        after = resident_kib(bot.pid)
        print("idle conversations: %d, resident memory %d KiB -> %d KiB: %.0f bytes each" %
              (args.idle, before, after, (after - before) * 1024.0 / args.idle))
        bot.send_signal(signal.SIGTERM)
        bot.wait(60)
        print("state file: %d bytes for %d conversations" %
              (os.path.getsize(os.path.join(folder, "besedka-bot.state")), args.idle + 10))
    finally:
        api.close()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
