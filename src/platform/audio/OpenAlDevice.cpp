/*
 * Plays voices through OpenAL, on the default output or on a loopback device that renders into
 * memory. Submit matches the voices by id with the sources it holds: a new id gets a source and
 * starts, a known one has its settings updated, and one that is no longer submitted is stopped and
 * its source kept for reuse. Once started, a voice's position is run by OpenAL and not corrected
 * from the engine's. A clip's samples are converted once into a buffer that its voices share. The
 * two functions at the end open a device and context and hand both over to the class.
 */
#include "platform/audio/OpenAlDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// The browser's OpenAL has no extension header, no loopback and no limiter: the few names used
// below, with the extensions' values (the software limiter does the limiter's job there).
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_FLOAT_SOFT 0x1406
#define ALC_STEREO_SOFT 0x1501
#define ALC_OUTPUT_LIMITER_SOFT 0x199A
typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
#endif

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Panning.h"
#include "platform/services/DebugLog.h"

namespace engine {

namespace {

class OpenAlDevice final : public AudioDevice {
 public:
  OpenAlDevice(ALCdevice* device, ALCcontext* context, bool loopback, DebugLog& log)
      : device_(device), context_(context), loopback_(loopback), log_(log) {
    // OpenAL calls act on the current context, so each entry point selects its own first; another
    // device object may have selected a different one.
    alcMakeContextCurrent(context_);
    // With a rolloff of 1 the gain is reference distance / distance: at a minimum distance of 1, a
    // voice 4 units away has 0.25. Beyond the maximum distance it stops falling.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // The listener stays at the origin, looking along -z with +y up, because voices arrive already
    // relative to the ear.
    alListener3f(AL_POSITION, 0.f, 0.f, 0.f);
    const ALfloat orientation[6] = {0.f, 0.f, -1.f, 0.f, 1.f, 0.f};
    alListenerfv(AL_ORIENTATION, orientation);
    // Stays null on an ordinary output, which is how Render knows that it cannot serve.
    if (loopback_) render_ = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device_, "alcRenderSamplesSOFT"));
  }

  ~OpenAlDevice() override {
    // Sources go before buffers, since OpenAL refuses to delete a buffer that a source still
    // holds. The context is then deselected before it is destroyed, and the device closes last.
    alcMakeContextCurrent(context_);
    for (auto& [id, voice] : voices_) alDeleteSources(1, &voice.source);
    for (ALuint source : spare_) alDeleteSources(1, &source);
    for (auto& [id, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  const char* Name() const override { return loopback_ ? "openal-loopback" : "openal"; }

  void Submit(const std::vector<AudioVoice>& voices, float) override {
    alcMakeContextCurrent(context_);
    // Stamps the voices of this call; the sweep below ends those left with an older stamp.
    ++frame_;
    for (const AudioVoice& v : voices) {
      auto it = voices_.find(v.id);
      if (it == voices_.end()) {
        const ALuint buffer = BufferFor(*v.clip);
        const ALuint source = Acquire();
        if (!buffer || !source) continue;
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 1.f);
        // The offset must lie inside the clip. A voice that found no free source is tried again on
        // later frames and then starts at the position it has reached by that time.
        const double last = std::max(0, v.clip->Samples() - 1);
        alSourcei(source, AL_SAMPLE_OFFSET, static_cast<ALint>(std::clamp(v.position, 0.0, last)));
        it = voices_.emplace(v.id, Voice{source, frame_}).first;
        // Applied before the start so that the first samples already have the right gain, pitch
        // and place.
        Apply(source, v);
        alSourcePlay(source);
      } else {
        Apply(it->second.source, v);
      }
      it->second.seen = frame_;
    }
    for (auto it = voices_.begin(); it != voices_.end();) {
      if (it->second.seen == frame_) {
        ++it;
        continue;
      }
      // Stopped first, because the buffer of a playing source cannot be changed; detached so that
      // a spare source holds no clip's buffer.
      alSourceStop(it->second.source);
      alSourcei(it->second.source, AL_BUFFER, 0);
      spare_.push_back(it->second.source);
      it = voices_.erase(it);
    }
  }

  bool Render(std::vector<float>& stereo, int frames) override {
    if (!render_ || frames <= 0) return false;
    alcMakeContextCurrent(context_);
    const size_t at = stereo.size();
    // Appends after what the caller already has. A frame is two floats, left and right, while the
    // render call counts in frames.
    stereo.resize(at + static_cast<size_t>(frames) * 2);
    render_(device_, stereo.data() + at, frames);
    return true;
  }

 private:
  struct Voice {
    ALuint source;
    // The value of frame_ at the last Submit that contained this voice.
    std::uint64_t seen;
  };

  static void Apply(ALuint source, const AudioVoice& v) {
    alSourcef(source, AL_GAIN, v.gain);
    // OpenAL's pitch must be above 0, so a pitch of 0 becomes a crawl at a thousandth of the
    // speed.
    alSourcef(source, AL_PITCH, std::max(v.pitch, 1e-3f));
    alSourcei(source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_REFERENCE_DISTANCE, std::max(v.minDistance, 1e-3f));
    // The maximum is kept from falling below the minimum, so the clamped range is not inverted.
    alSourcef(source, AL_MAX_DISTANCE, std::max(v.maxDistance, v.minDistance));
    // OpenAL's frame is right-handed with -z ahead; the engine's has +z ahead.
    const Vector3 p = panning::Narrow(v.relative);
    // A point straight ahead at (0, 0, 5) becomes (0, 0, -5).
    alSource3f(source, AL_POSITION, p.x, p.y, -p.z);
  }

  ALuint Acquire() {
    if (!spare_.empty()) {
      const ALuint source = spare_.back();
      spare_.pop_back();
      return source;
    }
    // Clears an error left by earlier calls, so that the check below sees the result of this one
    // alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
      // Running out can recur on many frames, so it is logged once per device, with the number of
      // voices held at that moment.
      if (!warnedVoices_) log_.LogWarning(fmt::format("OpenAL: no more than {} voices at once", voices_.size()));
      warnedVoices_ = true;
      return 0;
    }
    return source;
  }

  ALuint BufferFor(const AudioClip& clip) {
    // Keyed by clip instance: samples changed after the first playing are not taken up.
    auto it = buffers_.find(clip.GetInstanceID());
    if (it != buffers_.end()) return it->second;
    const std::vector<float>& data = clip.SampleData();
    std::vector<std::int16_t> pcm(data.size());
    // The clamp keeps loud samples from overflowing 16 bits: 1.5 becomes 32767, and 0.5 gives
    // 16383.5, rounded to 16384.
    for (size_t i = 0; i < data.size(); ++i)
      pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(data[i], -1.f, 1.f) * 32767.f));
    alGetError();
    ALuint name = 0;
    alGenBuffers(1, &name);
    alBufferData(name, clip.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip.Frequency());
    if (alGetError() != AL_NO_ERROR) {
      log_.LogError(fmt::format("OpenAL: cannot take the samples of \"{}\"", clip.Name()));
      alDeleteBuffers(1, &name);
      name = 0;
    }
    // A failure is stored too, as 0: the error is logged once for the clip and its voices stay
    // silent.
    buffers_.emplace(clip.GetInstanceID(), name);
    return name;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  bool loopback_;
  DebugLog& log_;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  std::unordered_map<std::uint64_t, Voice> voices_;
  std::unordered_map<int, ALuint> buffers_;  // by clip instance
  std::vector<ALuint> spare_;
  std::uint64_t frame_ = 0;
  bool warnedVoices_ = false;
};

// Holds stderr shut while it lives. Opening a device on a machine without a sound card makes the
// audio libraries print a dozen lines of their own; the game says what matters in one line instead.
class QuietStderr {
 public:
  QuietStderr() {
    // Text written before this point is flushed while stderr still leads to its real target.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    // Without a saved copy stderr could not be restored, so it is then left alone.
    const int null = saved_ >= 0 ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    if (null >= 0) {
      dup2(null, STDERR_FILENO);
      close(null);
    }
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    // Flushed before the switch back, so that text held since the constructor still goes to
    // /dev/null.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

ALCdevice* OpenDefaultDevice() {
  // Lives until the device call has returned, so the log lines of the callers appear as usual.
  const QuietStderr quiet;
  return alcOpenDevice(nullptr);
}

}  // namespace

std::unique_ptr<AudioDevice> OpenOpenAlDevice(DebugLog& log) {
  ALCdevice* device = OpenDefaultDevice();
  if (!device) {
    log.LogWarning("OpenAL: no sound output could be opened; playing silently");
    return nullptr;
  }
  // The mixer's own limiter keeps a pile-up of explosions off the hard clamp, as the software mix's does.
  const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
  ALCcontext* context = alcCreateContext(device, attributes);
  // An implementation may refuse the limiter attribute; sound without the limiter is better than
  // none.
  if (!context) context = alcCreateContext(device, nullptr);
  if (!context) {
    log.LogWarning("OpenAL: the sound output refused a context; playing silently");
    // Until an OpenAlDevice exists nothing else owns the device, so each failure after opening
    // closes it here.
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlDevice>(device, context, false, log);
}

std::unique_ptr<AudioDevice> OpenOpenAlLoopback(DebugLog& log, int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    log.LogWarning("OpenAL: the loopback extension is missing");
    return nullptr;
  }
  // Extension functions are looked up at run time, since the library need not provide them.
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  ALCdevice* device = open ? open(nullptr) : nullptr;
  if (!device) {
    log.LogWarning("OpenAL: no loopback device");
    return nullptr;
  }
  // Key and value pairs ended by 0. Stereo floats are the layout that Render makes room for, so
  // the two must change together.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,            sampleRate,      0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    log.LogWarning(fmt::format("OpenAL: the loopback device refused stereo floats at {} Hz", sampleRate));
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlDevice>(device, context, true, log);
}

}  // namespace engine
