"""besedka-bot on IRC end to end: the real program against real IRC servers on loopback.

Run by ctest as: python3 irc_end_to_end_test.py BESEDKA_BOT BESEDKA_BASE [unittest arguments].
Every test starts its own servers (ngircd; InspIRCd with Atheme for accounts and SASL) and its
own bot in a temporary folder, talks to the bot through test clients of its own, waits on what
it expects with timeouts, and stops what it started.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from irc_servers import (InspircdWithServices, Ngircd, have_inspircd_with_services,  # noqa: E402
                         have_ngircd)
from irc_test_client import IrcTestClient  # noqa: E402
from known_base import lines_of, write_base  # noqa: E402

BOT = BASE_TOOL = None
CHANNEL = "#besedka"


def state_words(folder):
    """The lines of the service's saved state as it stands: the newer of its two files."""
    def read(name):
        try:
            with open(os.path.join(folder, name)) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []
    whole, changes = read("besedka-bot.state"), read("besedka-bot.changes")

    def generation(lines):
        return next((l.split()[1] for l in lines if l.startswith("generation ")), None)
    # Before the first whole state is written, the changes stand alone (generation 0).
    if changes and (not whole or generation(changes) == generation(whole)):
        return changes
    return whole


def replies_made(folder):
    """How many replies the service has made and saved: every turn makes one."""
    for line in state_words(folder):
        if line.startswith("next_reply "):
            return int(line.split()[1]) - 1
    return 0


def replies_waiting(folder):
    return sum(1 for line in state_words(folder) if line.startswith("irc_reply "))


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


def sanitized(pid):
    """Whether the process runs under AddressSanitizer (the asan preset's build)."""
    with open("/proc/%d/maps" % pid) as f:
        return "libasan" in f.read()


class IrcBotTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="besedka-irc-test-")
        # A key with one reply, for !forget.
        write_base(self.folder, Words_Dat=["СЛОВА", "КАК ДЕЛА^Глупость.;"])
        self.bot = None
        self.servers = []
        self.clients = []
        self.stderr_path = os.path.join(self.folder, "stderr")

    def tearDown(self):
        for client in self.clients:
            client.close()
        if self.bot and self.bot.poll() is None:
            self.bot.kill()
            self.bot.wait(10)
        if self.bot:
            self.stderr.close()
        for server in self.servers:
            server.kill() if isinstance(server, Ngircd) else server.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def ngircd(self):
        server = Ngircd(self.folder)
        self.servers.append(server)
        return server

    def inspircd(self):
        server = InspircdWithServices(self.folder)
        self.servers.append(server)
        return server

    def write_settings(self, port, extra=""):
        config = os.path.join(self.folder, "bot.toml")
        with open(config, "w") as f:
            f.write('base = "%s"\n[irc.test]\nserver = "127.0.0.1"\nport = %d\ntls = false\n'
                    'nick = "besedka"\nchannels = ["%s"]\nremarks = false\nrejoin_seconds = 1\n%s\n'
                    % (self.folder, port, CHANNEL, extra))
        return config

    def start_bot(self, config):
        self.stderr = open(self.stderr_path, "ab")
        self.bot = subprocess.Popen([BOT, "--config", config], stdout=subprocess.DEVNULL,
                                    stderr=self.stderr)
        return self.bot

    def start_serving(self, port, extra=""):
        """The bot started on the server at port, once it is registered there."""
        self.start_bot(self.write_settings(port, extra))
        self.wait_log("IRC test: registered as besedka")

    def stop_bot(self):
        self.wait_log("serving as", 5)
        self.bot.send_signal(signal.SIGTERM)
        status = self.bot.wait(30)
        self.stderr.close()
        return status

    def log(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def wait_log(self, text, timeout=20, count=1):
        deadline = time.time() + timeout
        while self.log().count(text) < count:
            if time.time() > deadline or (self.bot and self.bot.poll() is not None):
                raise AssertionError("%r never came to the log:\n%s" % (text, self.log()))
            time.sleep(0.05)

    def client(self, port, nick, **kwargs):
        client = IrcTestClient(port, nick, **kwargs)
        self.clients.append(client)
        return client

    def bot_in_channel(self, client, start=0, nick="besedka"):
        """Waits until the bot is in the channel: it joins, or the names the client got when it
        joined hold it already."""
        def there(line):
            if line.command == "JOIN" and line.nick == nick:
                return True
            return line.command == "353" and nick in [name.lstrip("@+") for name in
                                                      line.params[-1].split()]
        client.wait_for(there, timeout=30, what="the bot in the channel", start=start)

    def base(self, name):
        return lines_of(BASE_TOOL, self.folder, name)


@unittest.skipUnless(have_ngircd(), "needs ngircd")
class ConversationsTest(IrcBotTest):
    def test_check_names_the_network_and_keeps_its_secrets(self):
        password_file = os.path.join(self.folder, "sasl-password")
        with open(password_file, "w") as f:
            f.write("sasl-secret\n")
        os.chmod(password_file, 0o644)
        config = self.write_settings(6697, 'password = "server-secret"\nsasl_user = "besedka"\n'
                                     'sasl_password_file = "%s"' % password_file)
        os.chmod(config, 0o644)
        check = subprocess.run([BOT, "--check", "--config", config], capture_output=True,
                               timeout=60)
        out = (check.stdout + check.stderr).decode("utf-8")
        self.assertEqual(check.returncode, 0, out)
        self.assertIn("IRC test: besedka on 127.0.0.1:6697, plain text, SASL as besedka, "
                      "1 channels", out)
        self.assertIn("the SASL password file %s can be read by others" % password_file, out)
        self.assertIn("holds a server password and can be read by others", out)
        self.assertNotIn("secret", out.replace(password_file, ""))


    def test_a_private_query_over_tls(self):
        server = self.ngircd()
        config = self.write_settings(server.tls_port, 'tls = true\nca_file = "%s"' % server.ca_file)
        with open(config) as f:
            config_text = f.read().replace("tls = false\n", "").replace(
                'server = "127.0.0.1"', 'server = "localhost"')
        with open(config, "w") as f:
            f.write(config_text)
        self.start_bot(config)
        self.wait_log("IRC test: registered as besedka")
        anna = self.client(server.plain_port, "anna")
        anna.say("besedka", "привет")
        self.assertEqual(anna.wait_messages("besedka", 1)[0].params, ["anna", "Ответ."])
        anna.say("besedka", "привет")
        self.assertEqual(anna.wait_messages("besedka", 2)[1].params, ["anna", "Повтор."])
        self.assertEqual(self.stop_bot(), 0)
        self.assertIn("connected to localhost:%d" % server.tls_port, self.log())

    def test_a_channel_answers_each_person_who_addresses_it(self):
        server = self.ngircd()
        anna = self.client(server.plain_port, "anna")
        boris = self.client(server.plain_port, "boris")
        vera = self.client(server.plain_port, "vera")
        for person in (anna, boris, vera):
            person.join(CHANNEL)
        self.start_bot(self.write_settings(server.plain_port))
        self.bot_in_channel(anna)
        anna.say(CHANNEL, "besedka: привет")
        self.assertEqual(anna.wait_messages("besedka", 1)[0].params, [CHANNEL, "anna: Ответ."])
        # Not addressed to it: neither answered nor learned.
        vera.say(CHANNEL, "привет всем")
        # Each person is a conversation of their own: boris's first line is no repeat.
        boris.say(CHANNEL, "besedka, привет")
        self.assertEqual(anna.wait_messages("besedka", 2)[1].params, [CHANNEL, "boris: Ответ."])
        # What anna answers to besedka's line is learned as the answer to it.
        anna.say(CHANNEL, "Besedka хорошо")
        self.assertEqual(anna.wait_messages("besedka", 3)[2].params[1].split(": ")[0], "anna")
        self.assertEqual(self.stop_bot(), 0)
        learned = self.base("W2.Dat")
        self.assertIn("Хорошо.", learned)
        self.assertNotIn("Привет всем.", learned)
        self.assertEqual(len(anna.messages_from("besedka")), 3)
        # Message text is not logged.
        self.assertNotIn("хорошо", self.log())

    def test_a_farewell_writes_its_log_block(self):
        server = self.ngircd()
        self.start_serving(server.plain_port)
        anna = self.client(server.plain_port, "anna")
        anna.say("besedka", "привет")
        anna.say("besedka", "пока")
        replies = anna.wait_messages("besedka", 2)
        self.assertEqual(replies[0].params[1], "Ответ.")
        self.assertEqual(self.stop_bot(), 0)
        log = self.base("Log.Tovrel")
        self.assertIn("USER:     Привет.", log)
        self.assertIn("USER:     Пока.", log)
        # The conversation starts anew: nothing of it is kept.
        self.assertFalse([l for l in state_words(self.folder) if l.startswith("irc_conversation")])

    def test_a_line_of_invalid_utf8_is_read_as_windows_1251(self):
        server = self.ngircd()
        self.start_serving(server.plain_port)
        anna = self.client(server.plain_port, "anna")
        anna.say("besedka", "привет".encode("cp1251"))
        anna.say("besedka", "пока")
        self.assertEqual(anna.wait_messages("besedka", 2)[0].params[1], "Ответ.")
        self.assertEqual(self.stop_bot(), 0)
        self.assertIn("USER:     Привет.", self.base("Log.Tovrel"))


@unittest.skipUnless(have_ngircd(), "needs ngircd")
class WithTelegramTest(IrcBotTest):
    TOKEN = "123456:TEST-token_of_the_tests"

    def settings_with_telegram(self, port, api_url):
        token_file = os.path.join(self.folder, "token")
        with open(token_file, "w") as f:
            f.write(self.TOKEN + "\n")
        os.chmod(token_file, 0o600)
        config = self.write_settings(port)
        with open(config, "a") as f:
            f.write('[telegram]\ntoken_file = "%s"\napi_url = "%s"\nremarks = false\n'
                    'chat_interval_ms = 0\n' % (token_file, api_url))
        return config

    def test_one_process_serves_both_over_one_base(self):
        from bot_api_stand_in import StandIn
        api = StandIn(self.TOKEN)
        self.addCleanup(api.close)
        server = self.ngircd()
        self.start_bot(self.settings_with_telegram(server.plain_port, api.url()))
        self.wait_log("serving as @")
        self.wait_log("IRC test: registered as besedka")
        anna = self.client(server.plain_port, "anna")
        anna.say("besedka", "привет")
        self.assertEqual(anna.wait_messages("besedka", 1)[0].params[1], "Ответ.")
        # Telegram's chat is a conversation of its own, and its reply goes to Telegram.
        api.message(1, "привет")
        self.assertEqual([m["text"] for m in api.wait_sent(1)], ["Ответ."])
        # One base: what anna teaches on IRC is known in Telegram's next turn.
        anna.say("besedka", "как поживаешь")
        anna.wait_messages("besedka", 2)
        api.message(1, "ну и как")
        self.assertEqual(len(api.wait_sent(2)), 2)
        self.assertEqual(self.stop_bot(), 0)
        self.assertEqual(len(anna.messages_from("besedka")), 2)
        self.assertIn("Как поживаешь.", self.base("W2.Dat"))

    def test_telegram_out_of_reach_holds_up_nothing_on_irc(self):
        server = self.ngircd()
        from irc_servers import free_port
        self.start_bot(self.settings_with_telegram(server.plain_port,
                                                   "http://127.0.0.1:%d" % free_port()))
        self.wait_log("IRC test: registered as besedka")
        anna = self.client(server.plain_port, "anna")
        anna.say("besedka", "привет")
        self.assertEqual(anna.wait_messages("besedka", 1)[0].params[1], "Ответ.")
        self.wait_log("trying again")
        self.bot.send_signal(signal.SIGTERM)
        self.assertEqual(self.bot.wait(30), 0)
        self.assertEqual(self.log().count("getMe failed"), 1, self.log())


@unittest.skipUnless(have_ngircd(), "needs ngircd")
class FaultsTest(IrcBotTest):
    def test_the_server_killed_and_restarted_mid_conversation(self):
        server = self.ngircd()
        anna = self.client(server.plain_port, "anna")
        anna.join(CHANNEL)
        self.start_bot(self.write_settings(server.plain_port))
        self.bot_in_channel(anna)
        anna.say(CHANNEL, "besedka: привет")
        self.assertEqual(anna.wait_messages("besedka", 1)[0].params[1], "anna: Ответ.")
        server.restart()
        anna = self.client(server.plain_port, "anna")
        anna.join(CHANNEL)
        # The bot connects again with growing waits and joins its channel again.
        self.bot_in_channel(anna)
        # The conversation went on in the same process: the same line is a repeat.
        anna.say(CHANNEL, "besedka: привет")
        self.assertEqual(anna.wait_messages("besedka", 1)[0].params[1], "anna: Повтор.")
        self.assertEqual(self.stop_bot(), 0)
        self.assertEqual(self.log().count("IRC test: connected to"), 2, self.log())
        self.assertIn("IRC test: disconnected from", self.log())

    def test_a_channel_conversation_goes_on_after_the_bot_restarts(self):
        server = self.ngircd()
        anna = self.client(server.plain_port, "anna")
        anna.join(CHANNEL)
        config = self.write_settings(server.plain_port)
        self.start_bot(config)
        self.bot_in_channel(anna)
        anna.say(CHANNEL, "besedka: привет")
        self.assertEqual(anna.wait_messages("besedka", 1)[0].params[1], "anna: Ответ.")
        self.assertEqual(self.stop_bot(), 0)
        start = anna.mark()
        self.start_bot(config)
        self.bot_in_channel(anna, start)
        anna.say(CHANNEL, "besedka: привет")
        self.assertEqual(anna.wait_messages("besedka", 1, start=start)[0].params[1],
                         "anna: Повтор.")
        self.assertEqual(self.stop_bot(), 0)

    def test_a_nick_in_use_takes_the_next_alternate(self):
        server = self.ngircd()
        holder = self.client(server.plain_port, "besedka")
        self.start_bot(self.write_settings(server.plain_port, 'alternate_nicks = ["besedka_"]'))
        self.wait_log("IRC test: registered as besedka_")
        holder.say("besedka_", "привет")
        self.assertEqual(holder.wait_messages("besedka_", 1)[0].params, ["besedka", "Ответ."])
        self.assertEqual(self.stop_bot(), 0)
        self.assertIn("the nick besedka is taken; trying besedka_", self.log())

    def test_kicked_it_joins_again(self):
        server = self.ngircd()
        anna = self.client(server.plain_port, "anna")
        anna.join(CHANNEL)  # the first in the channel: its operator
        self.start_bot(self.write_settings(server.plain_port))
        self.bot_in_channel(anna)
        start = anna.mark()
        anna.send("KICK %s besedka :out" % CHANNEL)
        self.bot_in_channel(anna, start)
        anna.say(CHANNEL, "besedka: привет")
        self.assertEqual(anna.wait_messages("besedka", 1)[0].params[1], "anna: Ответ.")
        self.assertEqual(self.stop_bot(), 0)
        self.assertIn("kicked from %s; joining again in 1 s" % CHANNEL, self.log())


@unittest.skipUnless(have_inspircd_with_services(), "needs InspIRCd and Atheme")
class AccountsTest(IrcBotTest):
    def register(self, server, name, password):
        client = self.client(server.port, name)
        client.say("NickServ", "REGISTER %s %s@irc.test" % (password, name))
        client.wait_for(lambda l: l.command == "900", what="the account of " + name)
        client.close()
        self.clients.remove(client)

    def test_forget_is_taken_from_an_admins_account_never_from_the_nick(self):
        server = self.inspircd()
        self.register(server, "boss", "boss-password")
        self.register(server, "besedka", "bot-password")
        password_file = os.path.join(self.folder, "sasl-password")
        with open(password_file, "w") as f:
            f.write("bot-password\n")
        os.chmod(password_file, 0o600)
        self.start_bot(self.write_settings(server.port, 'sasl_user = "besedka"\n'
                                           'sasl_password_file = "%s"\nadmins = ["boss"]'
                                           % password_file))
        self.wait_log("IRC test: registered as besedka")
        self.assertIn("SASL: logged in as besedka", self.log())
        # A stranger who took the admin's nick, logged in to no account.
        thief = self.client(server.port, "boss")
        thief.say("besedka", "как дела")
        self.assertEqual(thief.wait_messages("besedka", 1)[0].params[1], "Глупость.")
        thief.say("besedka", "!forget")
        self.assertEqual(thief.wait_messages("besedka", 2)[1].params[1],
                         "Простите, забывать ответы могут только администраторы.")
        self.assertIn("КАК ДЕЛА^Глупость.;", self.base("Words.Dat"))
        thief.close()
        self.clients.remove(thief)
        # The admin, logged in to the account, under another nick.
        admin = self.client(server.port, "chief")
        admin.say("NickServ", "IDENTIFY boss boss-password")
        admin.wait_for(lambda l: l.command == "900", what="the admin's login")
        admin.say("besedka", "как дела")
        self.assertEqual(admin.wait_messages("besedka", 1)[0].params[1], "Глупость.")
        admin.say("besedka", "!forget")
        self.assertEqual(admin.wait_messages("besedka", 2)[1].params[1],
                         "Хорошо, этот ответ я забыла.")
        self.assertEqual(self.stop_bot(), 0)
        self.assertEqual(self.base("Words.Dat"), ["СЛОВА"])
        self.assertIn("forgot a reply at the word of admin account boss on test", self.log())
        self.assertNotIn("bot-password", self.log())


@unittest.skipUnless(have_inspircd_with_services(), "needs InspIRCd and Atheme")
class FloodTest(IrcBotTest):
    def test_a_10000_byte_line_is_answered_and_the_next_one_too(self):
        # ngircd stops reading a client that sends one; InspIRCd cuts it to 510 bytes, which
        # can fall inside a UTF-8 character, and relays it.
        server = self.inspircd()
        self.start_serving(server.port)
        anna = self.client(server.port, "anna")
        anna.say("besedka", ("я" * 4999 + "!").encode("utf-8")[:10000])
        anna.say("besedka", "привет")
        replies = anna.wait_messages("besedka", 2)
        self.assertEqual(replies[1].params[1], "Ответ.")
        self.assertTrue(all(len(m.raw) <= 510 for m in replies))
        self.assertEqual(self.stop_bot(), 0)

    # The replies to a flood of 1,000 lines take 1,000 x 2 s, over half an hour, at the pace the
    # bot holds: the test waits until every line is a durable turn, measures the pace on the
    # first replies, then stops the bot and finds the rest saved, waiting in order.
    LINES = 1000
    PACED = 6  # replies after the burst whose pace is measured

    def test_a_flood_of_1000_lines_is_paced_and_nothing_is_lost(self):
        server = self.inspircd()
        self.start_serving(server.port)
        before = resident_kib(self.bot.pid)
        flooder = self.client(server.port, "flooder")
        for i in range(self.LINES):
            flooder.say("besedka", "строка номер %d" % i)
        flood_start = time.monotonic()
        deadline = time.time() + 90
        while replies_made(self.folder) < self.LINES:
            self.assertLess(time.time(), deadline, "%d turns taken" % replies_made(self.folder))
            time.sleep(0.1)
        taken_in = time.monotonic() - flood_start
        grown = resident_kib(self.bot.pid) - before
        under_asan = sanitized(self.bot.pid)
        replies = flooder.wait_messages("besedka", 4 + self.PACED, timeout=4 + 2 * self.PACED + 10)
        # A burst of 4, then one line every 2 s, never faster: by 2k s after the first line at
        # most 4 + k lines went out.
        since_first = [r.at - replies[0].at for r in replies]
        for k in range(4, len(replies)):
            self.assertGreater(since_first[k], 2.0 * (k - 3) - 0.1, since_first)
        gaps = [b.at - a.at for a, b in zip(replies[4:], replies[5:])]
        self.assertEqual(self.stop_bot(), 0)
        sent = len(flooder.messages_from("besedka"))
        # Nothing lost, nothing twice: what was not sent waits, saved.
        self.assertEqual(sent + replies_waiting(self.folder), self.LINES)
        learned = set(self.base("W2.Dat"))
        for i in range(1, self.LINES):
            self.assertIn("Строка номер %d." % i, learned)
        print("\nflood of %d lines: taken as turns in %.1f s, resident memory grew by %d KiB; "
              "replies: a burst of 4, then %.2f s a line" %
              (self.LINES, taken_in, grown, sum(gaps) / len(gaps)), file=sys.stderr)
        # Under AddressSanitizer freed memory is held back on purpose: no bound to check there.
        if not under_asan:
            self.assertLess(grown, 64 * 1024)


if __name__ == "__main__":
    BOT, BASE_TOOL = (os.path.abspath(path) for path in sys.argv[1:3])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])
