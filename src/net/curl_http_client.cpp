// HTTP over libcurl: TLS verified against the system's certificate store,
// and an extra certificate authority when one is given.
#include <curl/curl.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "net/http_client.h"

namespace besedka {
namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the certificate file " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

int CheckCancel(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(cancel);
  return flag != nullptr && flag->load() ? 1 : 0;
}

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(const HttpClientOptions& options)
      : secret_(options.secret), cancel_(options.cancel) {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    curl_ = curl_easy_init();
    if (curl_ == nullptr) throw std::runtime_error("libcurl could not start");
    if (options.extra_ca_file) {
      // The system's store and the extra authority, as one bundle.
      char* system_bundle = nullptr;
      curl_easy_getinfo(curl_, CURLINFO_CAINFO, &system_bundle);
      if (system_bundle != nullptr) {
        try {
          bundle_ = FileText(system_bundle);
        } catch (const std::runtime_error&) {
          // No system store here: the extra authority alone.
        }
      }
      bundle_ += "\n" + FileText(*options.extra_ca_file);
    }
  }
  ~CurlHttpClient() override { curl_easy_cleanup(curl_); }
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpResponse PostJson(const std::string& url, const std::string& body,
                        std::chrono::milliseconds timeout) override {
    HttpResponse response;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_reset(curl_);
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, cancel_);
    if (!bundle_.empty()) {
      curl_blob blob{bundle_.data(), bundle_.size(), CURL_BLOB_NOCOPY};
      curl_easy_setopt(curl_, CURLOPT_CAINFO_BLOB, &blob);
    }
    const CURLcode code = curl_easy_perform(curl_);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
      response.error = WithoutSecret(error[0] != '\0' ? error : curl_easy_strerror(code), secret_);
      response.body.clear();
      return response;
    }
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    response.reached = true;
    response.status = static_cast<int>(status);
    return response;
  }

 private:
  CURL* curl_ = nullptr;
  std::string secret_;
  const std::atomic<bool>* cancel_;
  std::string bundle_;
};

}  // namespace

std::string WithoutSecret(std::string text, std::string_view secret) {
  if (secret.empty()) return text;
  for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
    text.replace(at, secret.size(), "<token>");
  }
  return text;
}

std::unique_ptr<HttpClient> MakeCurlHttpClient(const HttpClientOptions& options) {
  return std::make_unique<CurlHttpClient>(options);
}

}  // namespace besedka
