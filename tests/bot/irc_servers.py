"""Real IRC servers on loopback for the end-to-end tests of besedka-bot on IRC.

Ngircd: Debian's ngircd, plain and TLS (a certificate authority made for the test), killed
and started again on the same ports. InspircdWithServices: Debian's InspIRCd linked to Atheme,
whose NickServ gives accounts and whose SaslServ takes SASL PLAIN; the server tags each line
with its sender's account. Both with configurations of the tests' own, as the C++ fixtures of
tests/irc_adapter make them.
"""

import os
import socket
import subprocess
import time

NGIRCD = "/usr/sbin/ngircd"
INSPIRCD = "/usr/sbin/inspircd"
ATHEME = "/usr/bin/atheme-services"
MAKE_CERTIFICATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "support",
                                 "make-test-certificates")
LINK_PASSWORD = "test-link"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listens(port):
    with socket.socket() as probe:
        return probe.connect_ex(("127.0.0.1", port)) == 0


def wait_until(condition, timeout, what):
    deadline = time.time() + timeout
    while not condition():
        if time.time() > deadline:
            raise RuntimeError(what)
        time.sleep(0.02)


class Ngircd:
    def __init__(self, folder):
        self.folder = os.path.join(folder, "ngircd")
        os.mkdir(self.folder)
        subprocess.run([MAKE_CERTIFICATES, self.folder], check=True, timeout=60)
        # The server drops root for "nobody", which must still read its files.
        os.chmod(self.folder, 0o755)
        self.ca_file = os.path.join(self.folder, "ca.pem")
        self.process = None
        for attempt in range(3):
            self.plain_port, self.tls_port = free_port(), free_port()
            if self.plain_port == self.tls_port:
                continue
            try:
                self.start()
                return
            except RuntimeError:
                self.kill()
                if attempt == 2:
                    raise

    def start(self):
        conf = os.path.join(self.folder, "ngircd.conf")
        with open(conf, "w") as f:
            f.write("[Global]\nName = irc.test\nInfo = besedka test server\n"
                    "AdminInfo1 = test\nAdminInfo2 = test\nAdminEMail = test@irc.test\n"
                    "Listen = 127.0.0.1\nPorts = %d\n"
                    "[Limits]\nPingTimeout = 120\nMaxConnectionsIP = 0\n"
                    "[Options]\nPAM = no\nIdent = no\nDNS = no\n"
                    "[SSL]\nCertFile = %s/server.pem\nKeyFile = %s/server.key\nPorts = %d\n"
                    % (self.plain_port, self.folder, self.folder, self.tls_port))
        self.process = subprocess.Popen([NGIRCD, "-n", "-f", conf], cwd=self.folder,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.process.poll() is not None or
                   (listens(self.plain_port) and listens(self.tls_port)), 20, "ngircd did not start")
        if self.process.poll() is not None:
            raise RuntimeError("ngircd ended at its start")

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)
        self.process = None

    def restart(self):
        self.kill()
        self.start()


class InspircdWithServices:
    def __init__(self, folder):
        self.folder = os.path.join(folder, "inspircd")
        os.mkdir(self.folder)
        self.ircd = self.services = None
        for attempt in range(3):
            try:
                self.start()
                return
            except RuntimeError:
                self.close()
                if attempt == 2:
                    raise

    def start(self):
        d = self.folder
        self.port, link_port = free_port(), free_port()
        data = os.path.join(d, "data")
        if not os.path.isdir(data):
            os.mkdir(data)
        for name in ("inspircd.log", "atheme.log"):
            if os.path.exists(os.path.join(d, name)):
                os.remove(os.path.join(d, name))
        with open(os.path.join(d, "motd.txt"), "w") as f:
            f.write("besedka test server\n")
        with open(os.path.join(d, "inspircd.conf"), "w") as f:
            f.write(
                '<config format="xml">\n'
                '<server name="irc.test" description="besedka test" id="0AA" network="TestNet">\n'
                '<admin name="test" nick="test" email="test@irc.test">\n'
                '<bind address="127.0.0.1" port="%d" type="clients">\n'
                '<bind address="127.0.0.1" port="%d" type="servers">\n'
                # A flood is taken as fast as it comes: the bot paces its own replies.
                '<connect name="main" allow="*" timeout="60" pingfreq="120" sendq="1048576" '
                'recvq="1048576" localmax="1000" globalmax="1000" resolvehostnames="no" '
                'useident="no" limit="5000" threshold="100000" commandrate="100000000" '
                'fakelag="no">\n'
                '<pid file="%s/inspircd.pid">\n'
                '<log method="file" type="* -USERINPUT -USEROUTPUT" level="default" '
                'target="%s/inspircd.log">\n'
                '<files motd="%s/motd.txt">\n'
                '<dns server="127.0.0.1" timeout="1">\n'
                '<module name="cap"><module name="ircv3"><module name="ircv3_accounttag">\n'
                '<module name="ircv3_servertime"><module name="sasl"><module name="services_account">\n'
                '<module name="spanningtree">\n'
                '<link name="services.test" ipaddr="127.0.0.1" port="%d" allowmask="127.0.0.0/8" '
                'sendpass="%s" recvpass="%s">\n'
                '<uline server="services.test" silent="yes">\n'
                '<sasl target="services.test">\n'
                % (self.port, link_port, d, d, d, link_port, LINK_PASSWORD, LINK_PASSWORD))
        with open(os.path.join(d, "atheme.conf"), "w") as f:
            f.write(
                'loadmodule "modules/protocol/inspircd";\nloadmodule "modules/backend/opensex";\n'
                'loadmodule "modules/crypto/pbkdf2v2";\nloadmodule "modules/nickserv/main";\n'
                'loadmodule "modules/nickserv/register";\nloadmodule "modules/nickserv/identify";\n'
                'loadmodule "modules/saslserv/main";\nloadmodule "modules/saslserv/plain";\n'
                'serverinfo { name = "services.test"; desc = "besedka test services"; numeric = "00B";\n'
                '  recontime = 1; netname = "TestNet"; hidehostsuffix = "users.test";\n'
                '  adminname = "test"; adminemail = "test@irc.test"; registeremail = "noreply@irc.test";\n'
                '  auth = none; casemapping = ascii; loglevel = { error; info; register; };\n'
                '  maxlogins = 5; maxusers = 5; maxnicks = 5; maxchans = 5; mdlimit = 30;\n'
                '  emaillimit = 10; emailtime = 300; };\n'
                'uplink "irc.test" { host = "127.0.0.1"; port = %d;\n'
                '  send_password = "%s"; receive_password = "%s"; };\n'
                'nickserv { nick = "NickServ"; user = "NickServ"; host = "services.test"; real = "Nicks"; };\n'
                'saslserv { nick = "SaslServ"; user = "SaslServ"; host = "services.test"; real = "SASL"; };\n'
                'general { helpchan = "#help"; uflags = { hidemail; }; flood_msgs = 0; flood_time = 10;\n'
                '  kline_time = 7; commit_interval = 1; default_clone_allowed = 5; default_clone_warn = 4;\n'
                '  uplink_sendq_limit = 1048576; language = "en"; };\n'
                % (link_port, LINK_PASSWORD, LINK_PASSWORD))
        self.ircd = subprocess.Popen([INSPIRCD, "--config=%s/inspircd.conf" % d, "--nofork",
                                      "--runasroot"], cwd=d, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        wait_until(lambda: self.ircd.poll() is not None or listens(self.port), 30,
                   "InspIRCd did not start")
        if self.ircd.poll() is not None:
            raise RuntimeError("InspIRCd ended at its start")
        self.services = subprocess.Popen(
            [ATHEME, "-n", "-c", d + "/atheme.conf", "-D", data, "-l", d + "/atheme.log",
             "-p", d + "/atheme.pid"], cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def linked():
            if self.services.poll() is not None:
                raise RuntimeError("Atheme ended at its start")
            try:
                with open(os.path.join(d, "atheme.log")) as log:
                    return "finished synching with uplink" in log.read()
            except FileNotFoundError:
                return False
        wait_until(linked, 30, "Atheme did not link")

    def close(self):
        for process in (self.services, self.ircd):
            if process and process.poll() is None:
                process.kill()
                process.wait(10)
        self.services = self.ircd = None


def have_ngircd():
    return os.path.exists(NGIRCD)


def have_inspircd_with_services():
    return os.path.exists(INSPIRCD) and os.path.exists(ATHEME)
