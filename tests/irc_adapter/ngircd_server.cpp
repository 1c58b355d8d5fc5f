// ngircd started, and waited for, by the test that needs it.
#include "ngircd_server.h"

#include "loopback_port.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace besedka::test_support {
namespace {

constexpr const char* kNgircd = "/usr/sbin/ngircd";

}  // namespace

bool HaveNgircd() { return std::filesystem::exists(kNgircd); }

NgircdServer::NgircdServer() {
  const std::string make = std::string(BESEDKA_SOURCE_DIR) + "/tests/support/make-test-certificates";
  // The quotes keep a folder path with spaces in one piece for the shell.
  if (std::system((make + " '" + folder_.path().string() + "'").c_str()) != 0) {
    throw std::runtime_error("cannot make the test certificates");
  }
  // The server drops root for "nobody", which must still read its files.
  std::filesystem::permissions(folder_.path(), std::filesystem::perms::owner_all |
                                                   std::filesystem::perms::group_read |
                                                   std::filesystem::perms::group_exec |
                                                   std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
  // Ports the kernel gave out can be taken again meanwhile: a few tries.
  for (int attempt = 0; attempt < 3; ++attempt) {
    plain_port_ = FreeLoopbackPort();
    tls_port_ = FreeLoopbackPort();
    // The server needs two different ports, one for plain text and one for TLS, so a pair that
    // came out equal is thrown away.
    if (plain_port_ == tls_port_) continue;
    try {
      Start();
      return;
    } catch (const std::runtime_error&) {
      // Only the third failure reaches the caller; after an earlier one the next turn picks new
      // ports.
      if (attempt == 2) throw;
    }
  }
}

NgircdServer::~NgircdServer() {
  if (server_) server_->Kill();
}

std::string NgircdServer::ca_file() const { return (folder_.path() / "ca.pem").string(); }

// Uses the ports already chosen and writes the configuration anew, which is why Restart comes back
// where clients expect it.
void NgircdServer::Start() {
  const std::filesystem::path dir = folder_.path();
  {
    // The inner scope closes the file, so all of it is on disk before the server reads it.
    std::ofstream conf(dir / "ngircd.conf");
    conf << "[Global]\nName = irc.test\nInfo = besedka test server\n"
         << "AdminInfo1 = test\nAdminInfo2 = test\nAdminEMail = test@irc.test\n"
         << "Listen = 127.0.0.1\nPorts = " << plain_port_ << "\n"
         << "[Limits]\nPingTimeout = 120\nMaxConnectionsIP = 0\n"
         << "[Options]\nPAM = no\nIdent = no\nDNS = no\n"
         << "[SSL]\nCertFile = " << (dir / "server.pem").string() << "\n"
         << "KeyFile = " << (dir / "server.key").string() << "\n"
         << "Ports = " << tls_port_ << "\n";
  }
  // -n keeps ngircd in the foreground, so the child held here is the server itself and killing it
  // really stops it.
  server_ = std::make_unique<ChildProcess>(kNgircd, dir,
                                           std::vector<std::string>{"-n", "-f", (dir / "ngircd.conf").string()});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(Listens(plain_port_) && Listens(tls_port_))) {
    // A server that has exited, for example because a port was taken, ends the wait at once
    // instead of after twenty seconds.
    if (!server_->running() || std::chrono::steady_clock::now() > deadline) {
      server_->Kill();
      throw std::runtime_error("ngircd did not start: " + server_->err() + server_->out());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void NgircdServer::Kill() {
  if (server_) server_->Kill();
  // An empty pointer lets Kill be called again, and the destructor then has nothing to do.
  server_.reset();
}

void NgircdServer::Restart() {
  // The old process must go first, as it holds the ports the new one binds.
  Kill();
  Start();
}

}  // namespace besedka::test_support
