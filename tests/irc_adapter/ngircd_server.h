// Test helper: a real ngircd on loopback, with a configuration of the test's
// own, in plain text and TLS (a certificate authority made for the test).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "child_process.h"
#include "temp_folder.h"

namespace besedka::test_support {

class NgircdServer {
 public:
  // Starts the server and waits until both its ports take connections;
  // throws std::runtime_error when it cannot.
  NgircdServer();
  ~NgircdServer();

  int plain_port() const { return plain_port_; }
  int tls_port() const { return tls_port_; }
  // The test authority that signed the server's certificate (for localhost).
  std::string ca_file() const;

  // Kills the server at once, and starts it again on the same ports.
  void Kill();
  void Restart();

 private:
  void Start();
  TempFolder folder_;
  int plain_port_ = 0;
  int tls_port_ = 0;
  std::unique_ptr<ChildProcess> server_;
};

// Whether ngircd is installed here.
bool HaveNgircd();

}  // namespace besedka::test_support
