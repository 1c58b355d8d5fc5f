// The one seam through which the program speaks HTTP: a POST of a JSON
// body, and what came back. The network adapters use it; tests give them a
// fake.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace besedka {

struct HttpResponse {
  bool reached = false;  // false: no answer (refused, timed out, TLS failed...)
  int status = 0;        // the HTTP status when reached
  std::string body;
  std::string error;     // why it was not reached
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Posts body (JSON) to url and waits at most timeout for the whole answer.
  virtual HttpResponse PostJson(const std::string& url, const std::string& body,
                                std::chrono::milliseconds timeout) = 0;
};

struct HttpClientOptions {
  // A certificate authority trusted beside the system's store.
  std::optional<std::filesystem::path> extra_ca_file;
  // A text that never appears in an error (the bot's token, which is in
  // every URL).
  std::string secret;
  // When set, a request in progress ends soon after it becomes true.
  const std::atomic<bool>* cancel = nullptr;
};

// text with every occurrence of secret replaced by "<token>".
std::string WithoutSecret(std::string text, std::string_view secret);

// The client over libcurl, TLS verified. Throws std::runtime_error when the
// extra certificate authority cannot be read.
std::unique_ptr<HttpClient> MakeCurlHttpClient(const HttpClientOptions& options);

}  // namespace besedka
