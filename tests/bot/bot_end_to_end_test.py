"""besedka-bot end to end: the real program against the Bot API stand-in on loopback.

Run by ctest as: python3 bot_end_to_end_test.py BESEDKA_BOT BESEDKA_BASE STARTER_HELPER
STARTER_REL STARTER_BASE [unittest arguments]: the programs, the configured
besedka-starter-base, where an installation keeps the starter base (relative to its bin
folder) and the starter base itself.
Every test starts its own stand-in and its own bot in a temporary folder, is bounded in time
and stops what it started.
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# The tests' one way of making a certificate authority and a server's certificate.
MAKE_CERTIFICATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support",
                                 "make-test-certificates")
from bot_api_stand_in import BOT_ID, BOT_USERNAME, StandIn  # noqa: E402
from known_base import lines_of, write_base  # noqa: E402

BOT = BASE_TOOL = STARTER_HELPER = STARTER_REL = STARTER_BASE = None
TOKEN = "123456:TEST-token_of_the_tests"

class BotTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="besedka-bot-test-")
        write_base(self.folder)
        self.token_file = os.path.join(self.folder, "token")
        with open(self.token_file, "w") as f:
            f.write(TOKEN + "\n")
        os.chmod(self.token_file, 0o600)
        self.stand_in = None
        self.bot = None
        self.stderr_path = os.path.join(self.folder, "stderr")

    def tearDown(self):
        if self.bot and self.bot.poll() is None:
            self.bot.kill()
            self.bot.wait(10)
        if self.stand_in:
            self.stand_in.close()
        shutil.rmtree(self.folder, ignore_errors=True)

    def start_stand_in(self, **kwargs):
        self.stand_in = StandIn(TOKEN, **kwargs)
        return self.stand_in

    def write_settings(self, api_url=None, extra="", telegram_extra=""):
        config = os.path.join(self.folder, "bot.toml")
        with open(config, "w") as f:
            f.write('base = "%s"\nadmins = [7]\n%s\n[telegram]\ntoken_file = "%s"\n'
                    'api_url = "%s"\nremarks = false\nchat_interval_ms = 0\n'
                    'messages_per_second = 1000\ngroup_messages_per_minute = 1000\n%s\n'
                    % (self.folder, extra, self.token_file, api_url or self.stand_in.url(),
                       telegram_extra))
        return config

    def start_bot(self, config=None):
        config = config or self.write_settings()
        self.stderr = open(self.stderr_path, "ab")
        self.starts = getattr(self, "starts", 0) + 1
        self.bot = subprocess.Popen([BOT, "--config", config], stdout=subprocess.DEVNULL,
                                    stderr=self.stderr)
        return self.bot

    def stop_bot(self, sig=signal.SIGTERM):
        # A signal that comes before the program has set its handlers ends it at once: wait
        # until it serves (at most a few seconds: one that cannot reach Telegram never does).
        deadline = time.time() + 5
        while self.log().count("serving as") < self.starts and time.time() < deadline:
            time.sleep(0.05)
        self.bot.send_signal(sig)
        status = self.bot.wait(30)
        self.stderr.close()
        return status

    def log(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode("utf-8", "replace")

    def texts(self, count, timeout=20):
        return [m["text"] for m in self.stand_in.wait_sent(count, timeout)]

    def base(self, name):
        return lines_of(BASE_TOOL, self.folder, name)


class ConversationsTest(BotTest):
    def test_private_chats_go_on_across_a_restart(self):
        api = self.start_stand_in()
        self.start_bot()
        api.message(1, "привет")
        api.message(2, "привет")
        self.assertEqual(self.texts(2), ["Ответ.", "Ответ."])
        api.message(1, "как дела")
        api.message(2, "привет")
        self.assertEqual(sorted(self.texts(4)[2:]), ["Ответ.", "Повтор."])
        self.assertEqual(self.stop_bot(), 0)
        self.assertEqual(self.base("W2.Dat"), ["Ответ.", "Как дела."])
        self.assertNotIn(TOKEN, self.log())
        # The conversation goes on: the same phrase again is a repeat.
        self.start_bot()
        api.message(1, "как дела")
        self.assertEqual(self.texts(5)[4], "Повтор.")
        api.message(1, "пока")
        # W2.Dat has learned a line: either of its two lines answers.
        self.assertIn(self.texts(6)[5], ["Ответ.", "Как дела."])
        self.assertEqual(self.stop_bot(), 0)
        log = self.base("Log.Tovrel")
        self.assertIn("USER:     Пока.", log)
        self.assertEqual(log.count("USER:     Как дела."), 2)

    def test_a_group_answers_what_is_addressed_to_it(self):
        api = self.start_stand_in()
        self.start_bot()
        api.message(-100, "привет всем", user_id=5, chat_type="group")
        asked = api.message(-100, "@%s, привет" % BOT_USERNAME, user_id=5, chat_type="group")
        sent = api.wait_sent(1)
        self.assertEqual(sent[0]["reply_parameters"]["message_id"], asked["message_id"])
        bot_message = {"message_id": 999, "from": {"id": BOT_ID, "is_bot": True},
                       "chat": {"id": -100, "type": "group"}, "text": "Ответ."}
        api.message(-100, "хорошо", user_id=6, chat_type="group", reply_to=bot_message)
        self.assertEqual(self.texts(2), ["Ответ.", "Ответ."])
        api.message(-100, "/forget", user_id=6, chat_type="group", reply_to=bot_message)
        self.texts(3)
        self.assertEqual(self.stop_bot(), 0)
        self.assertEqual(self.base("W2.Dat"), ["Ответ.", "Хорошо."])
        self.assertEqual(api.polls > 0, True)

    def test_forget_at_an_admins_word(self):
        api = self.start_stand_in()
        with open(os.path.join(self.folder, "Base", "Words.Dat"), "wb") as f:
            f.write("СЛОВА\r\nКАК ДЕЛА^Глупость.;Хорошо.;\r\n".encode("cp1251"))
        self.start_bot()
        said = {"message_id": 998, "from": {"id": BOT_ID, "is_bot": True},
                "chat": {"id": 7, "type": "private"}, "text": "Глупость."}
        api.message(8, "/forget", reply_to=dict(said, chat={"id": 8, "type": "private"}))
        api.message(7, "/forget", reply_to=said)
        texts = self.texts(2)
        self.assertIn("только администраторы", texts[0])
        self.assertIn("забыла", texts[1])
        self.assertEqual(self.stop_bot(), 0)
        self.assertEqual(self.base("Words.Dat"), ["СЛОВА", "КАК ДЕЛА^Хорошо.;"])

    def test_a_change_by_learn_in_the_middle_of_a_run_is_seen_and_kept(self):
        api = self.start_stand_in()
        self.start_bot()
        api.message(1, "привет")
        self.texts(1)
        dialogue = os.path.join(self.folder, "dialogue.txt")
        with open(dialogue, "w", encoding="utf-8") as f:
            f.write("как твои дела сегодня\nвсё отлично, спасибо\n")
        subprocess.run([BASE_TOOL, "learn", dialogue], cwd=self.folder, check=True,
                       capture_output=True, timeout=60)
        api.message(2, "как твои дела сегодня?")
        self.assertEqual(self.texts(2)[1], "всё отлично, спасибо")
        api.message(1, "неплохо")
        self.texts(3)
        self.assertEqual(self.stop_bot(), 0)
        words = self.base("Words.Dat")
        self.assertTrue(any(line.startswith("КАК ТВОИ ДЕЛА СЕГОДНЯ^") for line in words), words)
        self.assertIn("НЕПЛОХО.^", words)


class SecurityAndSettingsTest(BotTest):
    def test_tls_with_a_certificate_authority_made_for_the_test(self):
        ca, key, cert = (os.path.join(self.folder, n) for n in ("ca.pem", "server.key", "server.pem"))
        subprocess.run([MAKE_CERTIFICATES, self.folder], check=True, capture_output=True, timeout=60)
        api = self.start_stand_in(certificate=cert, key=key)
        # Not trusted without the authority.
        config = self.write_settings(api_url=api.url("https"))
        check = subprocess.run([BOT, "--check", "--config", config], capture_output=True,
                               timeout=60)
        self.assertEqual(check.returncode, 1)
        self.assertNotIn(TOKEN.encode(), check.stdout + check.stderr)
        config = self.write_settings(api_url=api.url("https"),
                                     telegram_extra='ca_file = "%s"' % ca)
        check = subprocess.run([BOT, "--check", "--config", config], capture_output=True,
                               timeout=60)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertIn(("@" + BOT_USERNAME).encode(), check.stdout)
        self.start_bot(config)
        api.message(1, "привет")
        self.assertEqual(self.texts(1), ["Ответ."])
        self.assertEqual(self.stop_bot(signal.SIGINT), 0)

    def test_check_names_what_is_wrong_and_never_the_token(self):
        api = self.start_stand_in()
        config = self.write_settings(extra="colour = 1")
        check = subprocess.run([BOT, "--check", "--config", config], capture_output=True,
                               timeout=60)
        self.assertEqual(check.returncode, 1)
        self.assertIn(b"bot.toml:3: unknown setting \"colour\"", check.stderr)
        os.chmod(self.token_file, 0o644)
        with open(self.token_file, "w") as f:
            f.write("654321:another-token\n")
        check = subprocess.run([BOT, "--check", "--config", self.write_settings()],
                               capture_output=True, timeout=60)
        self.assertEqual(check.returncode, 1)
        self.assertIn(b"can be read by others", check.stderr)
        self.assertIn(b"401 Unauthorized", check.stdout)
        self.assertNotIn(b"another-token", check.stdout + check.stderr)


    def test_a_folder_without_base_gets_the_starter_base(self):
        api = self.start_stand_in()
        # An installation as the package lays it out: the programs, the starter base.
        bin_folder = os.path.join(self.folder, "prefix", "bin")
        os.makedirs(bin_folder)
        for program in (BOT, STARTER_HELPER):
            shutil.copy(program, bin_folder)
        shutil.copytree(STARTER_BASE, os.path.normpath(os.path.join(bin_folder, STARTER_REL)))
        fresh = os.path.join(self.folder, "fresh")
        config = os.path.join(self.folder, "fresh.toml")
        with open(config, "w") as f:
            f.write('base = "%s"\n[telegram]\ntoken_file = "%s"\napi_url = "%s"\n'
                    % (fresh, self.token_file, api.url()))
        check = subprocess.run([os.path.join(bin_folder, "besedka-bot"), "--check", "--config",
                                config], capture_output=True, timeout=60)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        with open(os.path.join(STARTER_BASE, "Words.Dat"), "rb") as a, \
                open(os.path.join(fresh, "Base", "Words.Dat"), "rb") as b:
            self.assertEqual(a.read(), b.read())


class NetworkFaultsTest(BotTest):
    def test_faults_are_waited_out_and_logged_once(self):
        api = self.start_stand_in()
        api.fault("getUpdates", 500, times=3, description="Internal Server Error")
        api.fault("getUpdates", 200, times=2, body=b"<html>not json</html>")
        api.fault("getUpdates", 429, times=1, parameters={"retry_after": 1},
                  description="Too Many Requests: retry after 1")
        api.fault("sendMessage", 502, times=2, description="Bad Gateway")
        self.start_bot()
        api.message(1, "привет")
        self.assertEqual(self.texts(1, timeout=40), ["Ответ."])
        self.assertEqual(self.stop_bot(), 0)
        log = self.log()
        self.assertEqual(log.count("getUpdates failed: 500"), 1, log)
        self.assertEqual(log.count("without the API's JSON"), 1, log)
        self.assertEqual(log.count("sendMessage failed: 502"), 1, log)
        self.assertNotIn(TOKEN, log)

    def test_a_blocked_chat_is_closed_and_the_others_go_on(self):
        api = self.start_stand_in()
        api.blocked_chats.add(1)
        self.start_bot()
        api.message(1, "привет")
        api.message(2, "привет")
        self.assertEqual(self.texts(1), ["Ответ."])
        self.assertEqual(self.stop_bot(), 0)
        self.assertIn("USER:     Привет.", self.base("Log.Tovrel"))
        self.assertIn("refuses the bot", self.log())

    def test_a_reply_to_a_group_that_became_a_supergroup_goes_to_the_new_id(self):
        api = self.start_stand_in()
        api.migrated[-100] = -1000100
        self.start_bot()
        api.message(-100, "@%s привет" % BOT_USERNAME, user_id=5, chat_type="group")
        sent = api.wait_sent(1)
        self.assertEqual(sent[0]["chat_id"], -1000100)
        # The conversation went with it: the same phrase in the supergroup is a repeat.
        api.message(-1000100, "@%s привет" % BOT_USERNAME, user_id=5, chat_type="supergroup")
        self.assertEqual(self.texts(2)[1], "Повтор.")
        self.assertEqual(self.stop_bot(), 0)

    def test_a_webhook_is_said_plainly(self):
        api = self.start_stand_in()
        api.webhook = True
        self.start_bot()
        deadline = time.time() + 20
        while "webhook is set" not in self.log() and time.time() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.stop_bot(), 0)
        self.assertEqual(self.log().count("webhook is set"), 1)
        check = subprocess.run([BOT, "--check", "--config", self.write_settings()],
                               capture_output=True, timeout=60)
        self.assertEqual(check.returncode, 1)
        self.assertIn(b"a webhook is set", check.stdout)

    def test_a_revoked_token_ends_with_status_1(self):
        api = self.start_stand_in()
        self.start_bot()
        api.message(1, "привет")
        self.texts(1)
        api.token = "999:revoked"
        self.assertEqual(self.bot.wait(30), 1)
        self.assertIn("401 Unauthorized", self.log())

    def test_refused_connections_at_the_start_are_waited_out(self):
        api = self.start_stand_in()
        port = api.port
        api.close()
        self.stand_in = None
        self.start_bot(self.write_settings(api_url="http://127.0.0.1:%d" % port))
        time.sleep(1.5)
        self.assertIsNone(self.bot.poll())
        self.assertEqual(self.stop_bot(), 0)
        self.assertIn("trying again", self.log())


class KillTest(BotTest):
    def test_killed_at_random_moments_nothing_is_lost(self):
        api = self.start_stand_in()
        chats, rounds = 8, 12
        rng = random.Random(27)
        kills = 0
        self.start_bot()
        for r in range(rounds):
            for chat in range(1, chats + 1):
                api.message(chat, "фраза %d из чата %d" % (r, chat))
            time.sleep(rng.uniform(0.0, 0.1))
            self.bot.send_signal(signal.SIGKILL)
            self.bot.wait(10)
            self.stderr.close()
            kills += 1
            self.start_bot()
        total = chats * rounds
        deadline = time.time() + 60
        while time.time() < deadline:
            answered = {m["chat_id"] for m in api.sent}
            if len(api.sent) >= total and len(answered) == chats:
                break
            time.sleep(0.1)
        api.wait_taken()
        self.assertEqual(self.stop_bot(), 0)
        self.assertGreaterEqual(len(api.sent), total)
        # A clean stop leaves the base whole, with no journal.
        self.assertFalse(os.path.exists(os.path.join(self.folder, "Base", ".besedka.journal")))
        # Every phrase but each chat's first is learned as an answer to a reply: nothing lost,
        # and no turn taken again: its learning and the service's state are saved in one
        # append.
        learned = self.base("W2.Dat")[1:]
        for r in range(rounds):
            for chat in range(1, chats + 1):
                if r > 0:
                    self.assertIn("Фраза %d из чата %d." % (r, chat), learned)
        taken_again = len(learned) - (rounds - 1) * chats
        sent_again = len(api.sent) - total
        print("\n%d kills: %d turns taken again, %d replies sent again" %
              (kills, taken_again, sent_again), file=sys.stderr)
        self.assertEqual(taken_again, 0)
        self.assertLessEqual(sent_again, kills * chats)


if __name__ == "__main__":
    BOT, BASE_TOOL, STARTER_HELPER, STARTER_REL, STARTER_BASE = sys.argv[1:6]
    unittest.main(argv=[sys.argv[0]] + sys.argv[6:])
