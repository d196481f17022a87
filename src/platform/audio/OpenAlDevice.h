#pragma once

#include <memory>

#include "platform/audio/AudioDevice.h"

namespace engine {

class DebugLog;

// The system's default sound output through OpenAL Soft; null (with a warning) when there is none.
std::unique_ptr<AudioDevice> OpenOpenAlDevice(DebugLog& log);

// An OpenAL device that renders into memory instead of a sound card (ALC_SOFT_loopback): it exercises
// the OpenAL output where no sound card exists. Null when the extension is missing.
std::unique_ptr<AudioDevice> OpenOpenAlLoopback(DebugLog& log, int sampleRate);

}  // namespace engine
