"""A stand-in for Telegram's Bot API on loopback, for the tests of besedka-bot.

It speaks the JSON of getMe, getUpdates and sendMessage as Telegram's documentation gives
it, errors included ({"ok": false, "error_code": ..., "description": ..., "parameters": ...}).
The tests queue updates, read what was sent and inject faults through its methods; nothing of
it is reached from outside the machine.
"""

import http.server
import json
import socket
import ssl
import threading
import time

BOT_ID = 424242
BOT_USERNAME = "besedka_test_bot"


class StandIn:
    def __init__(self, token, certificate=None, key=None):
        self.token = token
        self.lock = threading.Condition()
        self.updates = []  # queued Update objects, update_id increasing
        self.next_update_id = 1000
        self.next_message_id = 1
        self.sent = []  # sendMessage bodies, in the order received
        self.sent_times = []  # when each came, by time.monotonic()
        self.faults = []  # [method, status, body or None, parameters, times]
        self.blocked_chats = set()
        self.migrated = {}  # chat id -> new id
        self.webhook = False
        self.polls = 0
        self.confirmed = 0  # the highest offset a getUpdates gave
        stand_in = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def setup(self):
                super().setup()
                # The headers and the body go in two writes: without this the body would
                # wait for the bot's delayed acknowledgement of the headers.
                self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                raw = self.rfile.read(length)
                status, body = stand_in.handle(self.path, raw)
                data = body if isinstance(body, bytes) else json.dumps(body).encode()
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", "application/json")
                    self.send_header("Content-Length", str(len(data)))
                    self.end_headers()
                    self.wfile.write(data)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the bot stopped waiting (it was stopped or killed)

            do_GET = do_POST

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        if certificate:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(certificate, key)
            self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, scheme="http"):
        return "%s://%s:%d" % (scheme, "localhost" if scheme == "https" else "127.0.0.1", self.port)

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    # What the tests do.

    def message(self, chat_id, text=None, user_id=None, chat_type="private", reply_to=None,
                edited=False, **extra):
        """Queues an update with a message; returns the message."""
        with self.lock:
            user = user_id if user_id is not None else chat_id
            message = {"message_id": self.next_message_id, "date": int(time.time()),
                       "chat": {"id": chat_id, "type": chat_type},
                       "from": {"id": user, "is_bot": False, "first_name": "U%d" % user}}
            self.next_message_id += 1
            if text is not None:
                message["text"] = text
            if reply_to is not None:
                message["reply_to_message"] = reply_to
            message.update(extra)
            update = {"update_id": self.next_update_id,
                      ("edited_message" if edited else "message"): message}
            self.next_update_id += 1
            self.updates.append(update)
            self.lock.notify_all()
            return message

    def fault(self, method, status, times=1, body=None, parameters=None, description=None):
        with self.lock:
            self.faults.append([method, status, body, parameters, description, times])

    def wait_sent(self, count, timeout=20):
        """The first count messages sent, waiting for them at most timeout seconds."""
        deadline = time.time() + timeout
        with self.lock:
            while len(self.sent) < count:
                left = deadline - time.time()
                if left <= 0:
                    raise AssertionError("%d messages sent, %d awaited: %r" %
                                         (len(self.sent), count, self.sent))
                self.lock.wait(left)
            return list(self.sent[:count])

    def wait_taken(self, timeout=20):
        """Waits until every queued update has been confirmed by a later getUpdates."""
        deadline = time.time() + timeout
        with self.lock:
            while self.updates and self.confirmed <= self.updates[-1]["update_id"]:
                left = deadline - time.time()
                if left <= 0:
                    raise AssertionError("updates not taken")
                self.lock.wait(left)

    # The API.

    def handle(self, path, raw):
        prefix = "/bot" + self.token + "/"
        if not path.startswith(prefix):
            return 401, {"ok": False, "error_code": 401, "description": "Unauthorized"}
        method = path[len(prefix):]
        try:
            request = json.loads(raw or b"{}")
        except ValueError:
            return 400, {"ok": False, "error_code": 400, "description": "Bad Request: bad JSON"}
        with self.lock:
            for fault in self.faults:
                if fault[0] == method and fault[5] > 0:
                    fault[5] -= 1
                    _, status, body, parameters, description, _ = fault
                    if body is not None:
                        return status, body
                    error = {"ok": False, "error_code": status,
                             "description": description or "error %d" % status}
                    if parameters:
                        error["parameters"] = parameters
                    return status, error
        if method == "getMe":
            return 200, {"ok": True, "result": {"id": BOT_ID, "is_bot": True,
                                                "first_name": "Беседка",
                                                "username": BOT_USERNAME}}
        if method == "getWebhookInfo":
            return 200, {"ok": True, "result": {"url": "https://example.org/hook" if self.webhook
                                                else "", "pending_update_count": 0}}
        if method == "getUpdates":
            return self.get_updates(request)
        if method == "sendMessage":
            return self.send_message(request)
        return 404, {"ok": False, "error_code": 404, "description": "Not Found"}

    def get_updates(self, request):
        offset = int(request.get("offset", 0))
        timeout = min(int(request.get("timeout", 0)), 2)
        deadline = time.time() + timeout
        with self.lock:
            self.polls += 1
            if self.webhook:
                return 409, {"ok": False, "error_code": 409, "description":
                             "Conflict: can't use getUpdates method while webhook is active; "
                             "use deleteWebhook to delete the webhook first"}
            # An offset confirms every update before it: Telegram forgets them.
            self.confirmed = max(self.confirmed, offset)
            self.lock.notify_all()
            while True:
                waiting = [u for u in self.updates if u["update_id"] >= offset]
                left = deadline - time.time()
                if waiting or left <= 0:
                    return 200, {"ok": True, "result": waiting[:100]}
                self.lock.wait(left)

    def send_message(self, request):
        chat_id = request.get("chat_id")
        text = request.get("text", "")
        with self.lock:
            if chat_id in self.blocked_chats:
                return 403, {"ok": False, "error_code": 403,
                             "description": "Forbidden: bot was blocked by the user"}
            if chat_id in self.migrated:
                return 400, {"ok": False, "error_code": 400,
                             "description": "Bad Request: group chat was upgraded to a supergroup chat",
                             "parameters": {"migrate_to_chat_id": self.migrated[chat_id]}}
            if not text:
                return 400, {"ok": False, "error_code": 400,
                             "description": "Bad Request: message text is empty"}
            message = {"message_id": self.next_message_id, "date": int(time.time()),
                       "chat": {"id": chat_id, "type": "private" if chat_id > 0 else "group"},
                       "from": {"id": BOT_ID, "is_bot": True, "first_name": "Беседка",
                                "username": BOT_USERNAME},
                       "text": text}
            self.next_message_id += 1
            self.sent.append(request)
            self.sent_times.append(time.monotonic())
            self.lock.notify_all()
            return 200, {"ok": True, "result": message}
