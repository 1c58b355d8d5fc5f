// Test helper: a real InspIRCd on loopback with Atheme linked to it, whose
// NickServ gives accounts and whose SaslServ logs clients in with SASL
// PLAIN; the server tags each line with its sender's account.
#pragma once

#include <memory>
#include <string>

#include "child_process.h"
#include "temp_folder.h"

namespace besedka::test_support {

class InspircdWithServices {
 public:
  // Starts both and waits until the services have linked; throws
  // std::runtime_error when they cannot.
  InspircdWithServices();
  ~InspircdWithServices();

  int port() const { return client_port_; }

  // Registers an account with NickServ, from a connection of its own that
  // then leaves; throws when NickServ does not confirm it.
  void RegisterAccount(const std::string& name, const std::string& password);

 private:
  void Start();
  TempFolder folder_;
  int client_port_ = 0;
  int link_port_ = 0;
  std::unique_ptr<ChildProcess> ircd_;
  std::unique_ptr<ChildProcess> services_;
};

// Whether InspIRCd and Atheme are installed here.
bool HaveInspircdWithServices();

}  // namespace besedka::test_support
