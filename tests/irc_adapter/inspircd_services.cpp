// InspIRCd and Atheme started, linked and waited for by the test.
#include "inspircd_services.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "irc_adapter/irc_connection.h"
#include "loopback_port.h"

namespace besedka::test_support {
namespace {

constexpr const char* kInspircd = "/usr/sbin/inspircd";
constexpr const char* kAtheme = "/usr/bin/atheme-services";
constexpr const char* kLinkPassword = "test-link";

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool HaveInspircdWithServices() {
  return std::filesystem::exists(kInspircd) && std::filesystem::exists(kAtheme);
}

InspircdWithServices::InspircdWithServices() {
  // Ports the kernel gave out can be taken again meanwhile: a few tries.
  for (int attempt = 0;; ++attempt) {
    try {
      Start();
      return;
    } catch (const std::runtime_error&) {
      if (services_) services_->Kill();
      if (ircd_) ircd_->Kill();
      if (attempt == 2) throw;
    }
  }
}

void InspircdWithServices::Start() {
  const std::filesystem::path dir = folder_.path();
  client_port_ = FreeLoopbackPort();
  link_port_ = FreeLoopbackPort();
  std::filesystem::remove_all(dir / "data");
  std::filesystem::create_directory(dir / "data");
  std::filesystem::remove(dir / "inspircd.log");
  {
    std::ofstream motd(dir / "motd.txt");
    motd << "besedka test server\n";
    std::ofstream conf(dir / "inspircd.conf");
    conf << "<config format=\"xml\">\n"
         << "<server name=\"irc.test\" description=\"besedka test\" id=\"0AA\" network=\"TestNet\">\n"
         << "<admin name=\"test\" nick=\"test\" email=\"test@irc.test\">\n"
         << "<bind address=\"127.0.0.1\" port=\"" << client_port_ << "\" type=\"clients\">\n"
         << "<bind address=\"127.0.0.1\" port=\"" << link_port_ << "\" type=\"servers\">\n"
         << "<connect name=\"main\" allow=\"*\" timeout=\"60\" pingfreq=\"120\" sendq=\"1048576\" "
            "recvq=\"8192\" localmax=\"1000\" globalmax=\"1000\" resolvehostnames=\"no\" "
            "useident=\"no\" limit=\"5000\" threshold=\"1000\" commandrate=\"100000\" fakelag=\"no\">\n"
         << "<pid file=\"" << (dir / "inspircd.pid").string() << "\">\n"
         << "<log method=\"file\" type=\"* -USERINPUT -USEROUTPUT\" level=\"default\" target=\""
         << (dir / "inspircd.log").string() << "\">\n"
         << "<files motd=\"" << (dir / "motd.txt").string() << "\">\n"
         // No resolver but loopback: the tests never look names up elsewhere.
         << "<dns server=\"127.0.0.1\" timeout=\"1\">\n"
         << "<module name=\"cap\"><module name=\"ircv3\"><module name=\"ircv3_accounttag\">\n"
         << "<module name=\"ircv3_servertime\"><module name=\"sasl\"><module name=\"services_account\">\n"
         << "<module name=\"spanningtree\">\n"
         << "<link name=\"services.test\" ipaddr=\"127.0.0.1\" port=\"" << link_port_
         << "\" allowmask=\"127.0.0.0/8\" sendpass=\"" << kLinkPassword << "\" recvpass=\""
         << kLinkPassword << "\">\n"
         << "<uline server=\"services.test\" silent=\"yes\">\n"
         << "<sasl target=\"services.test\">\n";
    std::ofstream services(dir / "atheme.conf");
    services
        << "loadmodule \"modules/protocol/inspircd\";\nloadmodule \"modules/backend/opensex\";\n"
        << "loadmodule \"modules/crypto/pbkdf2v2\";\nloadmodule \"modules/nickserv/main\";\n"
        << "loadmodule \"modules/nickserv/register\";\nloadmodule \"modules/nickserv/identify\";\n"
        << "loadmodule \"modules/saslserv/main\";\nloadmodule \"modules/saslserv/plain\";\n"
        << "serverinfo { name = \"services.test\"; desc = \"besedka test services\"; numeric = \"00B\";\n"
        << "  recontime = 1; netname = \"TestNet\"; hidehostsuffix = \"users.test\";\n"
        << "  adminname = \"test\"; adminemail = \"test@irc.test\"; registeremail = \"noreply@irc.test\";\n"
        << "  auth = none; casemapping = ascii; loglevel = { error; info; register; };\n"
        << "  maxlogins = 5; maxusers = 5; maxnicks = 5; maxchans = 5; mdlimit = 30;\n"
        << "  emaillimit = 10; emailtime = 300; };\n"
        << "uplink \"irc.test\" { host = \"127.0.0.1\"; port = " << link_port_ << ";\n"
        << "  send_password = \"" << kLinkPassword << "\"; receive_password = \"" << kLinkPassword
        << "\"; };\n"
        << "nickserv { nick = \"NickServ\"; user = \"NickServ\"; host = \"services.test\"; real = \"Nicks\"; };\n"
        << "saslserv { nick = \"SaslServ\"; user = \"SaslServ\"; host = \"services.test\"; real = \"SASL\"; };\n"
        << "general { helpchan = \"#help\"; uflags = { hidemail; }; flood_msgs = 0; flood_time = 10;\n"
        << "  kline_time = 7; commit_interval = 1; default_clone_allowed = 5; default_clone_warn = 4;\n"
        << "  uplink_sendq_limit = 1048576; language = \"en\"; };\n";
  }
  ircd_ = std::make_unique<ChildProcess>(
      kInspircd, dir,
      std::vector<std::string>{"--config=" + (dir / "inspircd.conf").string(), "--nofork", "--runasroot"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Listens(client_port_)) {
    if (!ircd_->running() || std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("InspIRCd did not start: " + ircd_->out() + ircd_->err());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  services_ = std::make_unique<ChildProcess>(
      kAtheme, dir,
      std::vector<std::string>{"-n", "-c", (dir / "atheme.conf").string(), "-D", (dir / "data").string(),
                               "-l", (dir / "atheme.log").string(), "-p", (dir / "atheme.pid").string()});
  // The services are there once they have taken the server's state.
  while (Slurp(dir / "atheme.log").find("finished synching with uplink") == std::string::npos) {
    if (!services_->running() || std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("Atheme did not link: " + services_->out() + services_->err() +
                               Slurp(dir / "atheme.log"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

InspircdWithServices::~InspircdWithServices() {
  if (services_) services_->Kill();
  if (ircd_) ircd_->Kill();
}

void InspircdWithServices::RegisterAccount(const std::string& name, const std::string& password) {
  irc::ConnectionSettings settings;
  settings.server = "127.0.0.1";
  settings.port = client_port_;
  settings.tls = false;
  std::string error;
  std::unique_ptr<irc::IrcConnection> connection = irc::Connect(settings, &error);
  if (!connection) throw std::runtime_error("cannot connect to register " + name + ": " + error);
  connection->WriteLine("NICK " + name, &error);
  connection->WriteLine("USER " + name + " 0 * :" + name, &error);
  bool registered = false;
  bool asked = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!registered && std::chrono::steady_clock::now() < deadline) {
    std::vector<std::string> lines;
    if (!connection->ReadLines(std::chrono::milliseconds(100), lines, &error)) break;
    for (const std::string& line : lines) {
      if (line.rfind("PING ", 0) == 0) connection->WriteLine("PONG " + line.substr(5), &error);
      if (!asked && line.find(" 001 ") != std::string::npos) {
        connection->WriteLine("PRIVMSG NickServ :REGISTER " + password + " " + name + "@irc.test", &error);
        asked = true;
      }
      if (line.find(" 900 ") != std::string::npos) registered = true;
    }
  }
  connection->WriteLine("QUIT", &error);
  if (!registered) throw std::runtime_error("NickServ did not register " + name);
}

}  // namespace besedka::test_support
