/*
 * Carries out one HTTP exchange through libcurl, blocking until it ends. Each call sets up its own
 * handle, header list and receive buffer, and only the one-time library start is shared. The body
 * gathers through a callback that can stop the transfer. The answer counts as answered only when
 * the transfer completed; otherwise it holds just a problem to show.
 */
#include <curl/curl.h>

#include <mutex>

#include "online/http_transport.h"

#ifndef SKRANDEL_VERSION
#define SKRANDEL_VERSION "unknown"
#endif

namespace {

struct Received {
  std::string body;
  bool too_long = false;
};

// Returning fewer bytes than were offered makes libcurl fail the transfer. With 1,040,000 bytes
// held, a chunk of 16,000 would pass the limit of 1,048,576, so it is dropped whole and the flag
// tells why.
size_t receive(char* data, size_t size, size_t count, void* context) {
  Received& received = *static_cast<Received*>(context);
  const size_t bytes = size * count;
  if (received.body.size() + bytes > http_max_answer_bytes) {
    received.too_long = true;
    return 0;  // libcurl ends the transfer
  }
  received.body.append(data, bytes);
  return bytes;
}

void global_init_once() {
  static std::once_flag done;
  // call_once makes a second thread wait until the first has finished the start, so no handle is
  // created before it.
  std::call_once(done, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Headers {
  curl_slist* list = nullptr;
  ~Headers() { curl_slist_free_all(list); }
  void add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

struct Handle {
  CURL* curl = curl_easy_init();
  ~Handle() { curl_easy_cleanup(curl); }
};

}  // namespace

HttpAnswer online_http_exchange(const HttpRequest& request) {
  global_init_once();
  HttpAnswer answer;
  Handle handle;
  if (handle.curl == nullptr) {
    answer.problem = "the HTTP client could not start";
    return answer;
  }
  CURL* curl = handle.curl;
  Received received;
  Headers headers;
  headers.add("Accept: application/json");
  if (!request.authorization.empty()) headers.add("Authorization: " + request.authorization);
  if (!request.content_type.empty()) headers.add("Content-Type: " + request.content_type);
  headers.add("Expect:");  // no wait for a 100 Continue before the body

  char error[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  // libcurl can speak other schemes too, such as file and ftp; an address with one of those fails
  // here.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // timeouts without SIGALRM, off the main thread
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(http_connect_timeout_ms));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(http_exchange_timeout_ms));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "skrandel/" SKRANDEL_VERSION);
  // libcurl keeps the pointer and does not copy the list, so headers must live until the transfer
  // is over.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, receive);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
  if (request.method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    static const char no_bytes[] = "";  // never a null body: libcurl would read a callback
    const void* bytes = request.body.empty() ? static_cast<const void*>(no_bytes)
                                             : static_cast<const void*>(request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, bytes);
    // The explicit size lets the replay hold zero bytes; without it libcurl would measure the body
    // with strlen. The bytes are not copied either, so request must outlive the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
  }
  const CURLcode result = curl_easy_perform(curl);
  // Checked before the result, because the stopped transfer would otherwise be reported as a
  // general write error.
  if (received.too_long) {
    answer.problem = "the answer is longer than any the board gives";
    return answer;
  }
  if (result != CURLE_OK) {
    answer.problem = error[0] != '\0' ? error : curl_easy_strerror(result);
    return answer;
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  // Any HTTP status counts as an answer, 404 and 500 included; judging it is left to the reader of
  // the answer.
  answer.answered = true;
  answer.status = static_cast<int>(status);
  answer.body = std::move(received.body);
  return answer;
}
