// The SDL audio device: SDL's callback pulls the engine's mixed frames.
#pragma once
#include "platform/platform.h"

namespace kv::platform {

class SdlAudioDevice {
 public:
  ~SdlAudioDevice() { close(); }
  // Opens the default device for interleaved stereo 16-bit output near `wanted_rate`; returns the
  // device's rate, or 0 (with one line on stderr) when there is no free device.
  int open(const AudioRender& render, int wanted_rate);
  void close();

 private:
  static void callback(void* self, unsigned char* stream, int len);
  AudioRender render_;
  unsigned device_ = 0;
};

}  // namespace kv::platform
