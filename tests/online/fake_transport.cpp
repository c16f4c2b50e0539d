/*
 * Takes the place of the real online_http_exchange: it records the request, then hands out the
 * front answer, or a refused connection once the script is empty.
 */
#include "fake_transport.h"

FakeTransport fake;

HttpAnswer answer_of(int status, const std::string& body) {
  HttpAnswer answer;
  answer.answered = true;
  answer.status = status;
  answer.body = body;
  return answer;
}

HttpAnswer no_answer() {
  HttpAnswer answer;
  answer.problem = "Connection refused";
  return answer;
}

HttpAnswer online_http_exchange(const HttpRequest& request) {
  fake.sent.push_back(request);
  if (fake.answers.empty()) return no_answer();
  HttpAnswer answer = fake.answers.front();
  fake.answers.pop_front();
  return answer;
}
