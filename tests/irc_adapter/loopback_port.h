// Test helper: ports on loopback for the servers the tests start.
#pragma once

namespace besedka::test_support {

// A port on 127.0.0.1 that nothing listens on now (the kernel's choice; it
// may be taken again before it is used, so a server's start is tried again).
int FreeLoopbackPort();

// Whether something takes connections on the port of 127.0.0.1.
bool Listens(int port);

}  // namespace besedka::test_support
