// The connection on POSIX: a socket, and OpenSSL over it for TLS.
#include "irc_adapter/irc_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "irc_adapter/line_buffer.h"

namespace besedka::irc {
namespace {

// Makes a TCP connection, with TLS over it when asked, and moves lines across it. Connect runs
// ConnectSocket, then StartTls, and hands the socket and the TLS objects to a SocketConnection,
// which owns them from then on. The socket is non-blocking, so a step that cannot go on yet waits
// in WaitFor, which polls with a timeout. Failures come back as false, -1 or null, with the reason
// in *error.
std::string SystemReason(int error) { return std::strerror(error); }

// Takes the oldest error of OpenSSL's queue and clears the rest, which could otherwise be given as
// the reason of a later, unrelated failure.
std::string TlsReason() {
  const unsigned long code = ERR_get_error();
  if (code == 0) return "TLS failed";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  ERR_clear_error();
  return text;
}

// Waits for the socket to be ready for events; false on timeout (with
// *error) or failure.
bool WaitFor(int socket, short events, std::chrono::milliseconds timeout, std::string* error) {
  pollfd poll_entry{socket, events, 0};
  for (;;) {
    const int ready = ::poll(&poll_entry, 1, static_cast<int>(timeout.count()));
    // poll also reports errors and hang-ups that were not asked for, so true does not mean the
    // socket is healthy: the caller's next call on it finds out.
    if (ready > 0) return true;
    if (ready == 0) {
      *error = "timed out";
      return false;
    }
    // A signal only interrupted the wait, which starts again with the full timeout.
    if (errno != EINTR) {
      *error = SystemReason(errno);
      return false;
    }
  }
}

// Tries the server's addresses, IPv4 or IPv6, in the order the lookup gives them until one
// connects. Each has its own connect_timeout, so two silent addresses at 20 s take 40 s. The
// caller owns the returned socket. *error holds the last failure, and may be set by an earlier
// address even when a later one connects.
int ConnectSocket(const ConnectionSettings& settings, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string port = std::to_string(settings.port);
  const int looked_up = ::getaddrinfo(settings.server.c_str(), port.c_str(), &hints, &found);
  if (looked_up != 0) {
    *error = std::string("cannot find the server: ") + ::gai_strerror(looked_up);
    return -1;
  }
  int connected = -1;
  for (addrinfo* address = found; address != nullptr && connected < 0; address = address->ai_next) {
    const int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (socket < 0) {
      *error = SystemReason(errno);
      continue;
    }
    // Connecting without blocking, so that the wait has a bound.
    ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK);
    int result = ::connect(socket, address->ai_addr, address->ai_addrlen);
    if (result != 0 && errno == EINPROGRESS) {
      // Writable means the attempt is over, not that it succeeded; SO_ERROR tells which. After a
      // timeout result is still -1, and the socket is closed below.
      if (WaitFor(socket, POLLOUT, settings.connect_timeout, error)) {
        int socket_error = 0;
        socklen_t length = sizeof socket_error;
        ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &socket_error, &length);
        result = socket_error == 0 ? 0 : -1;
        if (socket_error != 0) *error = SystemReason(socket_error);
      }
    } else if (result != 0) {
      *error = SystemReason(errno);
    }
    if (result == 0) {
      connected = socket;
    } else {
      ::close(socket);
    }
  }
  ::freeaddrinfo(found);
  if (connected >= 0) {
    // Short lines go out at once instead of being held back to be joined with later ones.
    const int on = 1;
    ::setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  return connected;
}

// Owns the socket and, for TLS, the context and the session over it. A null tls_ means plain text,
// and Receive and Send choose their calls by it. Both give 0 for "not now", which ReadLines takes
// as the end of its work and WriteLine as a reason to wait.
class SocketConnection : public IrcConnection {
 public:
  SocketConnection(int socket, SSL_CTX* context, SSL* tls)
      : socket_(socket), context_(context), tls_(tls) {}
  ~SocketConnection() override {
    if (tls_ != nullptr) {
      // The closing notice is written through the socket, so the socket must be closed last.
      SSL_shutdown(tls_);
      SSL_free(tls_);
    }
    if (context_ != nullptr) SSL_CTX_free(context_);
    ::close(socket_);
  }

  bool ReadLines(std::chrono::milliseconds timeout, std::vector<std::string>& lines,
                 std::string* error) override {
    // Bytes TLS has decrypted already do not show on the socket.
    if (tls_ == nullptr || SSL_pending(tls_) == 0) {
      std::string wait_error;
      if (!WaitFor(socket_, POLLIN, timeout, &wait_error)) {
        // A quiet server is no failure. This text is all that tells a timeout from an error, so it
        // must stay the same as the one WaitFor sets.
        if (wait_error == "timed out") return true;
        *error = wait_error;
        return false;
      }
    }
    // Everything that is there now, without waiting again.
    for (;;) {
      char bytes[16384];
      const long got = Receive(bytes, sizeof bytes, error);
      if (got < 0) return false;
      if (got == 0) return true;  // nothing more now
      // A line split between two reads stays in buffer_ until its end arrives, even across calls.
      buffer_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)), lines);
    }
  }

  bool WriteLine(std::string_view line, std::string* error) override {
    std::string bytes(line);
    bytes += "\r\n";
    std::size_t sent = 0;
    // A write may take only part of the bytes; sent marks where the next one starts. When nothing
    // was taken, the retry passes the same pointer and length, which OpenSSL by default demands
    // after an unfinished SSL_write.
    while (sent < bytes.size()) {
      const long wrote = Send(bytes.data() + sent, bytes.size() - sent, error);
      if (wrote < 0) return false;
      if (wrote == 0) {
        if (!WaitFor(socket_, POLLOUT, std::chrono::seconds(30), error)) return false;
        continue;
      }
      sent += static_cast<std::size_t>(wrote);
    }
    return true;
  }

 private:
  // Bytes read, 0 when none are there now, -1 when the connection ended or
  // failed.
  long Receive(char* bytes, std::size_t size, std::string* error) {
    if (tls_ != nullptr) {
      const int got = SSL_read(tls_, bytes, static_cast<int>(size));
      if (got > 0) return got;
      const int why = SSL_get_error(tls_, got);
      // Only part of a TLS record may have come, or one without data for the reader; the
      // connection is still good.
      if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) return 0;
      *error = why == SSL_ERROR_ZERO_RETURN ? "the server closed the connection" : TlsReason();
      return -1;
    }
    const ssize_t got = ::recv(socket_, bytes, size, 0);
    if (got > 0) return got;
    // For recv 0 means that the server ended the stream, while this method's own 0 means nothing
    // yet, so it becomes -1.
    if (got == 0) {
      *error = "the server closed the connection";
      return -1;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    *error = SystemReason(errno);
    return -1;
  }

  long Send(const char* bytes, std::size_t size, std::string* error) {
    if (tls_ != nullptr) {
      const int wrote = SSL_write(tls_, bytes, static_cast<int>(size));
      if (wrote > 0) return wrote;
      const int why = SSL_get_error(tls_, wrote);
      if (why == SSL_ERROR_WANT_READ || why == SSL_ERROR_WANT_WRITE) return 0;
      *error = TlsReason();
      return -1;
    }
    // Without MSG_NOSIGNAL, writing to a connection the other side has closed raises SIGPIPE,
    // which by default ends the process.
    const ssize_t wrote = ::send(socket_, bytes, size, MSG_NOSIGNAL);
    if (wrote >= 0) return wrote;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    *error = SystemReason(errno);
    return -1;
  }

  int socket_;
  SSL_CTX* context_;
  SSL* tls_;
  LineBuffer buffer_;
};

// The TLS handshake over a connected socket, the certificate checked unless
// verification is off.
bool StartTls(int socket, const ConnectionSettings& settings, SSL_CTX** context_out, SSL** tls_out,
              std::string* error) {
  // The TLS objects made here are freed on a failed handshake, and the outputs are set only on
  // success. The socket stays the caller's to close.
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context == nullptr) {
    *error = TlsReason();
    return false;
  }
  SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
  if (settings.tls_verify) {
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(context);
    if (!settings.ca_file.empty() &&
        SSL_CTX_load_verify_locations(context, settings.ca_file.c_str(), nullptr) != 1) {
      *error = "cannot read the certificate authority " + settings.ca_file + ": " + TlsReason();
      SSL_CTX_free(context);
      return false;
    }
  }
  SSL* tls = SSL_new(context);
  SSL_set_fd(tls, socket);
  // Names the server in the handshake, so that a host with several names can choose the right
  // certificate.
  SSL_set_tlsext_host_name(tls, settings.server.c_str());
  // The check of the chain alone would accept a valid certificate issued for another host; this
  // ties it to the name.
  if (settings.tls_verify) SSL_set1_host(tls, settings.server.c_str());
  for (;;) {
    const int done = SSL_connect(tls);
    if (done == 1) break;
    const int why = SSL_get_error(tls, done);
    // On a non-blocking socket the handshake takes several rounds, each asking to read or to
    // write. 0 stands for a real failure, not for a wait.
    const short events = why == SSL_ERROR_WANT_READ ? POLLIN : why == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
    if (events == 0 || !WaitFor(socket, events, settings.connect_timeout, error)) {
      if (events == 0) {
        // A refused certificate has a result of its own, which says more than the general error.
        const long verified = SSL_get_verify_result(tls);
        *error = verified != X509_V_OK
                     ? std::string("the server's certificate is not trusted: ") +
                           X509_verify_cert_error_string(verified)
                     : TlsReason();
      }
      SSL_free(tls);
      SSL_CTX_free(context);
      return false;
    }
  }
  *context_out = context;
  *tls_out = tls;
  return true;
}

}  // namespace

std::unique_ptr<IrcConnection> Connect(const ConnectionSettings& settings, std::string* error) {
  // Until SocketConnection takes the socket over it belongs to this function, which closes it when
  // the handshake fails. Without TLS both pointers stay null.
  const int socket = ConnectSocket(settings, error);
  if (socket < 0) return nullptr;
  SSL_CTX* context = nullptr;
  SSL* tls = nullptr;
  if (settings.tls && !StartTls(socket, settings, &context, &tls, error)) {
    ::close(socket);
    return nullptr;
  }
  return std::make_unique<SocketConnection>(socket, context, tls);
}

}  // namespace besedka::irc
