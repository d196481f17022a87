/*
 * Registers the listener with the audio system while it is enabled, passing itself again on
 * disable to be cleared.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(AudioListener) {}

void AudioListener::OnEnable() { runtime().audio().SetListener(this); }

void AudioListener::OnDisable() { runtime().audio().ClearListener(this); }

}  // namespace engine
