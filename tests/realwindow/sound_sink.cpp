// The far end of SDL's file sound output, standing in for a sound server: it reads what the
// device writes into a named pipe one page deep, so that while it is stopped (SIGSTOP) the
// device's thread soon waits to write, and closing the device waits until it goes on
// (SIGCONT). On SIGTERM it prints how many of the bytes it read were not silence.
//   sound_sink FIFO READY_FILE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

volatile sig_atomic_t ending = 0;

void on_term(int) { ending = 1; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sound_sink FIFO READY_FILE\n");
    return 2;
  }
  // Both ends held: the game's opening for writing never waits for a reader, and the device
  // closed and opened again is no end of the stream.
  const int pipe = open(argv[1], O_RDWR);
  if (pipe < 0) {
    std::perror("sound_sink: open");
    return 1;
  }
  constexpr int page_bytes = 4096;
  if (fcntl(pipe, F_SETPIPE_SZ, page_bytes) < 0) {
    std::perror("sound_sink: F_SETPIPE_SZ");
    return 1;
  }
  struct sigaction term {};
  term.sa_handler = on_term;
  sigaction(SIGTERM, &term, nullptr);

  FILE* ready = std::fopen(argv[2], "w");
  if (!ready || std::fputs("ready\n", ready) < 0 || std::fclose(ready) != 0) {
    std::perror("sound_sink: ready file");
    return 1;
  }
  unsigned long long sound_bytes = 0;
  unsigned char buffer[page_bytes];
  // A signal between the look at ending and a blocking read would be missed: the waits are
  // cut short instead.
  constexpr int look_ms = 100;
  pollfd readable{pipe, POLLIN, 0};
  while (!ending) {
    if (poll(&readable, 1, look_ms) <= 0) continue;
    const ssize_t got = read(pipe, buffer, sizeof buffer);
    if (got < 0 && errno != EINTR) {
      std::perror("sound_sink: read");
      return 1;
    }
    for (ssize_t i = 0; i < got; ++i) sound_bytes += buffer[i] != 0;
  }
  std::printf("%llu\n", sound_bytes);
  return 0;
}
