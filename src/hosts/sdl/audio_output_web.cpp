// The audio output in a web page: the page's audio rests suspended and runs only after the
// player's first key or click, so the host advances the speaker meanwhile.
#include "hosts/sdl/private/sdl_host.h"
#include "hosts/web/host_web.h"

namespace sdl_host {

void output_advance() { web_audio_advance(); }

// A page could open its output again only on the player's next key or click.
void output_rest() { web_audio_rest(); }

void output_wake() {
  if (!audio.device && start_audio_subsystem()) {
    SDL_AudioSpec granted{};
    audio.device = open_audio_device(audio.rate_hz, &granted);
    if (audio.device) {
      audio.rate_hz = granted.freq;
      web_audio_opened(audio.render, audio.rate_hz);
      SDL_PauseAudioDevice(audio.device, 0);
    }
  }
  web_audio_wake();
}

void output_opened() { web_audio_opened(audio.render, audio.rate_hz); }

void output_closed() { web_audio_closed(); }

// The page's audio device takes a browser tens of milliseconds to make (a headless one over
// a hundred), and it could not play before the player's first key or click anyway: it is made
// for the first tune, not before the first frame, and so is SDL's audio (milliseconds more).
bool output_opens_on_wake() { return true; }

}  // namespace sdl_host
