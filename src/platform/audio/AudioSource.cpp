#include "platform/audio/AudioSource.h"

namespace engine {

GRENADIER_REFLECT(AudioSource) { type.Field("volume", &AudioSource::volume_).Field("pitch", &AudioSource::pitch_); }

}  // namespace engine
