// WinHTTP: the system's own client, with the system's certificates for https.
#include <windows.h>
#include <winhttp.h>

#include "online/http_transport.h"

#ifndef SKRANDEL_VERSION
#define SKRANDEL_VERSION "unknown"
#endif

namespace {

// Closes a WinHTTP handle on every way out. Copying is barred because two owners would close the
// same handle twice.
struct Handle {
  HINTERNET handle = nullptr;
  explicit Handle(HINTERNET h) : handle(h) {}
  ~Handle() {
    if (handle != nullptr) WinHttpCloseHandle(handle);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

// Converts UTF-8 to UTF-16 in two calls, the first to measure and the second to fill. The length
// is passed explicitly, so no terminator is counted: a two-byte "é" gives a length of 1. Empty
// text returns early because the system call rejects a length of zero.
std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

// The errors a player meets, in words; the rest by number.
std::string failure(const char* step) {
  // Read before anything else, since later system calls, the closing of handles among them, may
  // overwrite the thread's last error.
  const DWORD error = GetLastError();
  const char* words = error == ERROR_WINHTTP_TIMEOUT             ? "timed out"
                      : error == ERROR_WINHTTP_CANNOT_CONNECT    ? "could not connect"
                      : error == ERROR_WINHTTP_NAME_NOT_RESOLVED ? "no such host"
                      : error == ERROR_WINHTTP_SECURE_FAILURE    ? "the certificate was refused"
                      : error == ERROR_WINHTTP_CONNECTION_ERROR  ? "the connection broke"
                                                                 : nullptr;
  return std::string(step) + ": " +
         (words != nullptr ? std::string(words) : "WinHTTP error " + std::to_string(error));
}

std::wstring headers_of(const HttpRequest& request) {
  std::string lines = "Accept: application/json\r\n";
  if (!request.authorization.empty()) lines += "Authorization: " + request.authorization + "\r\n";
  if (!request.content_type.empty()) lines += "Content-Type: " + request.content_type + "\r\n";
  return wide(lines);
}

// Appends to body until WinHTTP reports nothing more available. On failure the part already read
// stays in body, so the caller must go by the result.
bool read_body(HINTERNET request, std::string& body, std::string& problem) {
  for (;;) {
    DWORD available = 0;
    if (!WinHttpQueryDataAvailable(request, &available)) {
      problem = failure("reading the answer");
      return false;
    }
    if (available == 0) return true;
    // Checked before the buffer grows, so body never exceeds the limit; an answer of exactly
    // 1,048,576 bytes still passes.
    if (body.size() + available > http_max_answer_bytes) {
      problem = "the answer is longer than any the board gives";
      return false;
    }
    const size_t start = body.size();
    body.resize(start + available);
    DWORD read = 0;
    if (!WinHttpReadData(request, body.data() + start, available, &read)) {
      problem = failure("reading the answer");
      return false;
    }
    // A read may bring less than was announced: with 1000 bytes held, 500 available and 300 read,
    // the body grows to 1500 and is cut back to 1300.
    body.resize(start + read);
  }
}

}  // namespace

HttpAnswer online_http_exchange(const HttpRequest& request) {
  HttpAnswer answer;
  std::wstring url = wide(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  // A length of -1 with a null pointer asks WinHttpCrackUrl to point into url instead of copying.
  // The parts are therefore not null-terminated and are valid only while url is unchanged, so
  // strings are built from pointer and length.
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
    answer.problem = failure("reading the address");
    return answer;
  }
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  // The query comes back apart from the path: "/a?b=1" is split into "/a" and "?b=1", and the
  // request needs both.
  const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                            std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

  // Session, connection and exchange are declared in this order so that they close in reverse,
  // each child before its parent.
  const Handle session(WinHttpOpen(L"skrandel/" SKRANDEL_VERSION, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                   WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (session.handle == nullptr) {
    answer.problem = failure("opening the HTTP client");
    return answer;
  }
  // The four values are for resolving, connecting, sending and receiving, in that order. They are
  // set on the session before the other handles are made, which inherit them.
  WinHttpSetTimeouts(session.handle, http_connect_timeout_ms, http_connect_timeout_ms,
                     http_exchange_timeout_ms, http_exchange_timeout_ms);
  // This does not contact the server yet; a server that is down shows up when the request is sent.
  const Handle connection(WinHttpConnect(session.handle, host.c_str(), parts.nPort, 0));
  if (connection.handle == nullptr) {
    answer.problem = failure("finding the server");
    return answer;
  }
  const Handle exchange(WinHttpOpenRequest(
      connection.handle, wide(request.method).c_str(), path.c_str(), nullptr, WINHTTP_NO_REFERER,
      WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
  if (exchange.handle == nullptr) {
    answer.problem = failure("making the request");
    return answer;
  }
  // The answer to a request is the server's own: no redirect is followed.
  DWORD no_redirects = WINHTTP_DISABLE_REDIRECTS;
  // The option has to be set before the request is sent to have an effect on it.
  WinHttpSetOption(exchange.handle, WINHTTP_OPTION_DISABLE_FEATURE, &no_redirects,
                   sizeof no_redirects);
  const std::wstring headers = headers_of(request);
  const DWORD body_bytes = static_cast<DWORD>(request.body.size());
  void* body =
      body_bytes == 0 ? WINHTTP_NO_REQUEST_DATA : const_cast<uint8_t*>(request.body.data());
  // The body size is given twice, as the bytes passed now and as the total, so the whole body goes
  // with this call. Receiving is tried only if sending succeeded, so the last error belongs to the
  // step that failed.
  if (!WinHttpSendRequest(exchange.handle, headers.c_str(), static_cast<DWORD>(headers.size()),
                          body, body_bytes, body_bytes, 0) ||
      !WinHttpReceiveResponse(exchange.handle, nullptr)) {
    answer.problem = failure("reaching the server");
    return answer;
  }
  DWORD status = 0;
  DWORD status_bytes = sizeof status;
  // The number flag makes WinHTTP write the status as a DWORD instead of text, which is why the
  // buffer is a DWORD.
  if (!WinHttpQueryHeaders(exchange.handle, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &status_bytes,
                           WINHTTP_NO_HEADER_INDEX)) {
    answer.problem = failure("reading the answer's status");
    return answer;
  }
  if (!read_body(exchange.handle, answer.body, answer.problem)) return answer;
  // Set only once the whole body is in; a broken or overlong answer leaves it false, even though a
  // status was received.
  answer.answered = true;
  answer.status = static_cast<int>(status);
  return answer;
}
