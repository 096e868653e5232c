/*
 * Opens SDL's default audio device and lets its callback pull mixed frames from the engine's
 * render function; open closes any earlier device first, and close leaves neither device nor
 * render function.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

namespace kv::platform {

int SdlAudioDevice::open(const AudioRender& render, int wanted_rate) {
  close();
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "kalvoret: no audio (%s): playing silently\n", SDL_GetError());
    return 0;
  }
  // Set before the device starts, since the callback calls it from then on.
  render_ = render;
  SDL_AudioSpec want{}, have{};
  want.freq = wanted_rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::callback;
  want.userdata = this;
  // The mixer works at whatever rate the device runs; format and channels are converted by SDL.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    std::fprintf(stderr, "kalvoret: no audio device (%s): playing silently\n", SDL_GetError());
    render_ = nullptr;
    return 0;
  }
  // SDL opens devices paused; unpausing starts the callback pulls.
  SDL_PauseAudioDevice(device_, 0);
  return have.freq;
}

void SdlAudioDevice::close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  render_ = nullptr;
}

void SdlAudioDevice::callback(void* self, unsigned char* stream, int len) {
  auto* d = static_cast<SdlAudioDevice*>(self);
  // Each stereo 16-bit frame is 4 bytes, so a 4096-byte buffer asks for 1024 frames.
  d->render_(reinterpret_cast<int16_t*>(stream), size_t(len) / 4);
}

}  // namespace kv::platform
