// The audio output in a web page: the page's audio rests suspended and runs only after the
// player's first key or click, so the host advances the speaker meanwhile.
#include "hosts/sdl/private/sdl_host.h"
#include "hosts/web/host_web.h"

namespace sdl_host {

void output_advance() { web_audio_advance(); }

// A page could open its output again only on the player's next key or click.
void output_rest() { web_audio_rest(); }

void output_wake() { web_audio_wake(); }

void output_opened() { web_audio_opened(audio.render, audio.rate_hz); }

void output_closed() { web_audio_closed(); }

}  // namespace sdl_host
