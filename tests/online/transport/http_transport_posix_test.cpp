// The system's HTTP client as the board's client uses it: what goes out, what comes back, and
// that a silent or missing server ends the exchange.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "online/http_transport.h"

namespace {

// A socket listening on a free port of 127.0.0.1.
struct Listener {
  // Opened before the constructor's body runs, so bind already has a socket to work on.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  Listener() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port was left at 0, which makes the kernel choose a free one at bind. getsockname then
    // has to come last, since it reads back the port that was chosen.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      ADD_FAILURE() << "no socket to listen on";
    }
    port = ntohs(address.sin_port);
  }
  ~Listener() { close(fd); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
};

// Takes one connection, keeps what came until the body's bytes have, and sends the answer.
std::thread answer_once(const Listener& listener, std::string answer, std::string& received,
                        size_t body_bytes) {
  // The thread holds references to the listener and to received, so both have to outlive it, and
  // callers join it before they read received. The answer is moved in and belongs to the thread.
  return std::thread([&listener, answer = std::move(answer), &received, body_bytes] {
    const int connection = accept(listener.fd, nullptr, nullptr);
    if (connection < 0) return;
    char buffer[4096];
    for (;;) {
      const size_t head_end = received.find("\r\n\r\n");
      // The request is complete at the blank line plus the body: with the head's end found at 200
      // and a body of 5, that is 209 bytes. Reading on would block, as the client keeps the
      // connection open while it waits for the answer.
      if (head_end != std::string::npos && received.size() >= head_end + 4 + body_bytes) break;
      const ssize_t got = read(connection, buffer, sizeof buffer);
      if (got <= 0) break;
      received.append(buffer, static_cast<size_t>(got));
    }
    size_t sent = 0;
    while (sent < answer.size()) {
      // A write may take just part of a long answer, so each round goes on from what has been
      // sent.
      const ssize_t put = write(connection, answer.data() + sent, answer.size() - sent);
      if (put <= 0) break;
      sent += static_cast<size_t>(put);
    }
    close(connection);
  });
}

std::string http_answer(int status, const std::string& body) {
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST(HttpTransport, ThePostCarriesItsHeadersAndBytesAndTheAnswerComesBackWhole) {
  const Listener listener;
  std::string received;
  const std::string body(3000, 'x');
  std::thread server = answer_once(listener, http_answer(201, body), received, 5);
  HttpRequest request;
  request.method = "POST";
  request.url = listener.url("/api/v1/games");
  request.authorization = "Bearer s3cret";
  request.content_type = "application/octet-stream";
  // A zero byte, a byte above 127 and a newline show that the body travels as bytes and not as
  // text.
  request.body = {'S', 0, 1, 0xFF, '\n'};
  const HttpAnswer answer = online_http_exchange(request);
  server.join();
  EXPECT_TRUE(answer.answered) << answer.problem;
  EXPECT_EQ(answer.status, 201);
  EXPECT_EQ(answer.body, body);
  EXPECT_TRUE(received.starts_with("POST /api/v1/games HTTP/1.1\r\n")) << received;
  EXPECT_NE(received.find("\r\nAuthorization: Bearer s3cret\r\n"), std::string::npos);
  EXPECT_NE(received.find("\r\nContent-Type: application/octet-stream\r\n"), std::string::npos);
  EXPECT_NE(received.find("\r\nContent-Length: 5\r\n"), std::string::npos);
  // The length 9 is given because the zero byte would otherwise end the literal: 4 bytes close the
  // head and 5 are the body.
  EXPECT_TRUE(received.ends_with(std::string("\r\n\r\nS\0\1\xff\n", 9))) << received;
}

TEST(HttpTransport, ARedirectIsNotFollowedAndAnAnswerTooLongIsNone) {
  const Listener listener;
  std::string received;
  std::thread server = answer_once(
      listener, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n",
      received, 0);
  HttpRequest request;
  // The method is left at its default, which the request line checked below shows to be GET.
  request.url = listener.url("/api/v1/boards/today?limit=10");
  HttpAnswer answer = online_http_exchange(request);
  server.join();
  EXPECT_TRUE(answer.answered);
  EXPECT_EQ(answer.status, 302);
  EXPECT_TRUE(received.starts_with("GET /api/v1/boards/today?limit=10 HTTP/1.1\r\n"));

  // answer_once looks for the end of the head in received, so the old request left there would end
  // its reading before the new one came. The join above makes clearing it free of a race.
  received.clear();
  // One byte over the limit: the answer is dropped whole, with an empty body and a problem told,
  // rather than cut to fit.
  server = answer_once(listener, http_answer(200, std::string(http_max_answer_bytes + 1, 'y')),
                       received, 0);
  answer = online_http_exchange(request);
  server.join();
  EXPECT_FALSE(answer.answered);
  EXPECT_TRUE(answer.body.empty());
  EXPECT_FALSE(answer.problem.empty());
}

// The connection is taken (the kernel's backlog) but nothing ever answers: the exchange ends
// at its own timeout with no answer, and a closed port ends it at once.
TEST(HttpTransport, ASilentOrMissingServerGivesNoAnswer) {
  const Listener silent;
  HttpRequest request;
  request.url = silent.url("/api/v1/health");
  HttpAnswer answer = online_http_exchange(request);
  EXPECT_FALSE(answer.answered);
  EXPECT_FALSE(answer.problem.empty());

  int closed_port = 0;
  {
    // Listening for a moment yields a port number that was free; the block's end closes the
    // socket, so the next connection to it is refused.
    const Listener gone;
    closed_port = gone.port;
  }
  request.url = "http://127.0.0.1:" + std::to_string(closed_port) + "/api/v1/health";
  answer = online_http_exchange(request);
  EXPECT_FALSE(answer.answered);
  EXPECT_FALSE(answer.problem.empty());
}

}  // namespace
