// The transport of tests_online: each exchange is recorded and answered from a script.
#pragma once
#include <deque>
#include <vector>

#include "online/http_transport.h"

struct FakeTransport {
  std::vector<HttpRequest> sent;
  std::deque<HttpAnswer> answers;  // in order; none left: no server answers
};

extern FakeTransport fake;

HttpAnswer answer_of(int status, const std::string& body);
HttpAnswer no_answer();
