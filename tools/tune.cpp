// skrandel-tune K out.wav | skrandel-tune 'PLAY STRING' out.wav
// Renders tune K of the game's table, or any music-macro string, through the game's own parser
// and voice into a 16-bit mono WAV at 48000 Hz, starting from the player's first settings
// (O4 L4 T120 MN MF). Lists the notes on standard output. Exit status 0, or 2 when part of the
// string was ignored (what came before it is still written), 1 on a usage or file error.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sound/music.h"
#include "ui/tunes.h"

namespace {

constexpr int rate_hz = 48000;

void put_u16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xff));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  put_u16(out, v & 0xffff);
  put_u16(out, v >> 16);
}

void put_tag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool write_wav(const char* path, const std::vector<int16_t>& samples) {
  auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  put_tag(out, "RIFF");
  put_u32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, 1);  // mono
  put_u32(out, rate_hz);
  put_u32(out, rate_hz * 2);
  put_u16(out, 2);
  put_u16(out, 16);
  put_tag(out, "data");
  put_u32(out, data_bytes);
  for (int16_t s : samples) put_u16(out, static_cast<uint16_t>(s));
  FILE* file = fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = fwrite(out.data(), 1, out.size(), file) == out.size();
  return fclose(file) == 0 && ok;
}

bool tune_index(const char* text, int& k) {
  if (std::strlen(text) != 1 || text[0] < '0' || text[0] > '4') return false;
  k = text[0] - '0';
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: skrandel-tune K|'PLAY STRING' out.wav   (K = 0 .. 4)\n");
    return 1;
  }
  int k = 0;
  const char* music = tune_index(argv[1], k) ? tune_table[k] : argv[1];

  MusicSettings settings;
  std::vector<MusicNote> notes;
  size_t played = sound_parse_music(music, settings, notes);

  MusicVoice voice;
  sound_voice_queue(voice, notes.data(), notes.size());
  std::vector<int16_t> samples(static_cast<size_t>(sound_voice_total_samples(voice, rate_hz)));
  for (size_t at = 0; at < samples.size(); at += 1 << 20) {
    size_t count = std::min<size_t>(samples.size() - at, 1 << 20);
    sound_voice_render(voice, samples.data() + at, static_cast<int>(count), rate_hz);
  }
  if (!write_wav(argv[2], samples)) {
    fprintf(stderr, "skrandel-tune: cannot write %s\n", argv[2]);
    return 1;
  }

  double total_ms = 0;
  printf("# %s\n# frequency_hz sound_ms silence_ms\n", music);
  for (const MusicNote& note : notes) {
    printf("%.2f %.3f %.3f\n", note.frequency_hz, note.sound_ms, note.silence_ms);
    total_ms += note.sound_ms + note.silence_ms;
  }
  printf("# %zu notes, %.3f ms, %zu samples at %d Hz\n", notes.size(), total_ms, samples.size(),
         rate_hz);
  if (music[played] != 0) {
    fprintf(stderr, "skrandel-tune: ignored from character %zu: \"%s\"\n", played, music + played);
    return 2;
  }
  return 0;
}
