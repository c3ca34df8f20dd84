// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/outputs/pulse_output_p.h"

#include <algorithm>
#include <cstdint>

#include "platform/media/outputs/pulse_library_p.h"
#include "platform/media/outputs/sound_source_p.h"

namespace {

// The rate asked for when the server does not say its own, and the range taken from it.
constexpr std::uint32_t kDefaultRate = 48000;
constexpr std::uint32_t kLowestRate = 8000;
constexpr std::uint32_t kHighestRate = 192000;
constexpr int kChannels = 2;
constexpr int kPeriodFrames = 128;
// Two bytes for each 16-bit sample times two channels gives 4 bytes a frame. libpulse counts in
// bytes and SoundSource in frames, so sizes are converted with this at that border.
constexpr std::uint32_t kFrameBytes = 2 * kChannels;
// The target buffer: what the server holds ahead of the sink, in periods, each the request the
// server refills at. Four of 128 frames (10.7 ms) are the least that kept the shot whole on
// PulseAudio's own daemon with a build busy on every core (./bench, part pulsed-load); three of
// 128, two of 256 and two of 128 ran dry there. pipewire-pulse grants no request under 256
// frames anyway. A shot after silence does not wait for them, as the queued silence is dropped.
constexpr std::uint32_t kQueuedFrames = 4 * kPeriodFrames;
// Microseconds, covering the whole exchange: reaching the server, asking for the sink's rate and
// creating the stream share this one second.
constexpr pa_usec_t kAnswerTimeoutUs = 1'000'000;

// The names, and the role that tells the server's policy what the stream is for.
pa_proplist* PropertiesOf(const StreamNames& names) {
  // The caller owns the returned list and must free it with pa_proplist_free once it has been
  // passed on.
  pa_proplist* properties = Pulse().pa_proplist_new();
  Pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, names.application.c_str());
  Pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, names.icon.c_str());
  Pulse().pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, names.application.c_str());
  Pulse().pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
  return properties;
}

}  // namespace

// Hands the base the two functions that lock and unlock the loop. The loop itself is made in
// Connect, which can report a failure, so an object may be destroyed without ever having had one.
PulseOutput::PulseOutput(const StreamNames& names)
    : ServerOutput(Pulse().pa_threaded_mainloop_lock, Pulse().pa_threaded_mainloop_unlock),
      names_(names) {}

OpenedOutput PulseOutput::Connect(const StreamNames& names) {
  // Without libpulse there is no PulseAudio to ask, as when no server runs: the next way is
  // tried, and what the player reads comes from that one.
  if (!Pulse().failure.empty()) return OutputFailure{true, Pulse().failure};
  std::unique_ptr<PulseOutput> output(new PulseOutput(names));
  // The loop's thread starts before the context exists; from then on everything it shares with the
  // owner is touched only under the lock.
  output->loop_.loop = Pulse().pa_threaded_mainloop_new();
  if (output->loop_.loop == nullptr || Pulse().pa_threaded_mainloop_start(output->loop_.loop) < 0) {
    return OutputFailure{false, "PulseAudio could not start its thread"};
  }
  // Declared after `output`, so on every early return the lock is released before the output is
  // destroyed; the destructor takes it again itself.
  const Locked lock(output->loop_);
  if (std::optional<OutputFailure> failure = output->ConnectLocked(false)) return *failure;
  output->WaitForStreamLocked();
  // The context is checked before the stream: a refused connection usually shows up only here,
  // after pa_context_connect has returned, and must count as PulseAudio being absent rather than
  // as a stream error.
  const pa_context_state_t context = Pulse().pa_context_get_state(output->context_);
  if (context == PA_CONTEXT_FAILED || context == PA_CONTEXT_TERMINATED) {
    const int error = Pulse().pa_context_errno(output->context_);
    return OutputFailure{error == PA_ERR_CONNECTIONREFUSED,
                         error == PA_ERR_CONNECTIONREFUSED
                             ? "PulseAudio is not running"
                             : std::string("PulseAudio failed: ") + Pulse().pa_strerror(error)};
  }
  // The context still stands, so either the second ran out before the stream became ready, or the
  // stream could not be created or connected.
  if (output->stream_ == nullptr ||
      Pulse().pa_stream_get_state(output->stream_) != PA_STREAM_READY) {
    return OutputFailure{false,
                         output->timed_out_
                             ? "The PulseAudio sound server did not answer within a second"
                             : std::string("PulseAudio refused the stream: ") +
                                   Pulse().pa_strerror(Pulse().pa_context_errno(output->context_))};
  }
  return output;
}

PulseOutput::~PulseOutput() {
  if (loop_.loop == nullptr) return;
  {
    // The inner scope gives the lock back before the loop is stopped: stopping joins the loop's
    // thread, which needs the lock to finish, so holding it here would deadlock.
    const Locked lock(loop_);
    DisconnectLocked();
  }
  Pulse().pa_threaded_mainloop_stop(loop_.loop);
  Pulse().pa_threaded_mainloop_free(loop_.loop);
}

std::optional<OutputFailure> PulseOutput::ConnectLocked(bool running) {
  // Clears what an earlier connection left behind. `corked_` is set now but used later, when
  // CreateStreamLocked runs on the loop's thread and decides whether the stream starts corked.
  broken_ = false;
  corked_ = !running;
  timed_out_ = false;
  pa_proplist* properties = PropertiesOf(names_);
  context_ = Pulse().pa_context_new_with_proplist(Pulse().pa_threaded_mainloop_get_api(loop_.loop),
                                                  names_.application.c_str(), properties);
  // The context keeps its own copy of the properties, so the list is freed whether or not the
  // context was made.
  Pulse().pa_proplist_free(properties);
  if (context_ == nullptr) return OutputFailure{false, "PulseAudio could not start"};
  Pulse().pa_context_set_state_callback(context_, &PulseOutput::OnContextState, this);
  // No server is started when none runs, so a missing daemon is reported as absent. Success means
  // only that connecting has begun; OnContextState carries on from there. On failure the context
  // stays in `context_` for DisconnectLocked to release.
  if (Pulse().pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    const int error = Pulse().pa_context_errno(context_);
    const bool absent = error == PA_ERR_CONNECTIONREFUSED || error == PA_ERR_INVALIDSERVER;
    return OutputFailure{absent,
                         absent ? "PulseAudio is not running"
                                : std::string("PulseAudio failed: ") + Pulse().pa_strerror(error)};
  }
  return std::nullopt;
}

// Runs on the loop's thread once `rate_` is known: from OnContextState when reconnecting, else
// from the server or sink answer. It has no return value, so failures are left in `broken_`, which
// ends the wait in WaitForStreamLocked.
void PulseOutput::CreateStreamLocked() {
  const pa_sample_spec format{PA_SAMPLE_S16NE, rate_, kChannels};
  pa_proplist* properties = PropertiesOf(names_);
  stream_ = Pulse().pa_stream_new_with_proplist(context_, names_.application.c_str(), &format,
                                                nullptr, properties);
  Pulse().pa_proplist_free(properties);
  if (stream_ == nullptr) {
    broken_ = true;
    return;
  }
  Pulse().pa_stream_set_state_callback(stream_, &PulseOutput::OnStreamState, this);
  Pulse().pa_stream_set_write_callback(stream_, &PulseOutput::OnWrite, this);
  pa_buffer_attr buffer{};
  // The largest 32-bit value leaves a field to the server. The target is 512 frames of 4 bytes,
  // 2048 bytes, and the least request is 128 frames, 512 bytes. `fragsize` matters only for
  // recording.
  buffer.maxlength = static_cast<std::uint32_t>(-1);
  buffer.tlength = kQueuedFrames * kFrameBytes;
  buffer.prebuf = static_cast<std::uint32_t>(-1);
  buffer.minreq = kPeriodFrames * kFrameBytes;
  buffer.fragsize = static_cast<std::uint32_t>(-1);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY |
                                                    (corked_ ? PA_STREAM_START_CORKED : 0));
  if (Pulse().pa_stream_connect_playback(stream_, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
    broken_ = true;
  }
}

void PulseOutput::DisconnectLocked() {
  if (stream_ != nullptr) {
    // The callbacks go first, because disconnecting changes the state and would otherwise call
    // back into this object and mark it broken. The stream is released before the context it
    // belongs to, and the null pointers make a second call harmless.
    Pulse().pa_stream_set_state_callback(stream_, nullptr, nullptr);
    Pulse().pa_stream_set_write_callback(stream_, nullptr, nullptr);
    Pulse().pa_stream_disconnect(stream_);
    Pulse().pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_ != nullptr) {
    Pulse().pa_context_set_state_callback(context_, nullptr, nullptr);
    Pulse().pa_context_disconnect(context_);
    Pulse().pa_context_unref(context_);
    context_ = nullptr;
  }
}

void PulseOutput::WaitForStreamLocked() {
  // The deadline is an absolute time, so being woken by state changes in between does not extend
  // it. The timer only sets the flag and signals; the loop below rechecks everything.
  pa_time_event* timer = Pulse().pa_context_rttime_new(
      context_, Pulse().pa_rtclock_now() + kAnswerTimeoutUs,
      [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
        auto* self = static_cast<PulseOutput*>(data);
        self->loop_.AssertHeld();
        self->timed_out_ = true;
        Pulse().pa_threaded_mainloop_signal(self->loop_.loop, 0);
      },
      this);
  // The wait gives up the lock while it sleeps, so the callbacks can run and change what is tested
  // here. A null stream means the rate is still being asked for, not that creation failed; that
  // case is caught through `broken_`.
  const auto settled = [this]() REQUIRES(loop_) {
    const pa_context_state_t context = Pulse().pa_context_get_state(context_);
    if (context == PA_CONTEXT_FAILED || context == PA_CONTEXT_TERMINATED) return true;
    if (stream_ == nullptr) return false;
    const pa_stream_state_t stream = Pulse().pa_stream_get_state(stream_);
    return stream == PA_STREAM_READY || stream == PA_STREAM_FAILED ||
           stream == PA_STREAM_TERMINATED;
  };
  while (!settled() && !timed_out_ && !broken_) Pulse().pa_threaded_mainloop_wait(loop_.loop);
  // Freed even after it fired: the event points at this object and must not outlive the wait.
  if (timer != nullptr) Pulse().pa_threaded_mainloop_get_api(loop_.loop)->time_free(timer);
}

// Takes no lock, which is why `rate_` is atomic. It is nonzero once Connect has succeeded.
SoundFormat PulseOutput::Format() const { return {static_cast<int>(rate_.load()), kChannels}; }

int PulseOutput::PeriodFrames() const { return kPeriodFrames; }

void PulseOutput::SetNames(const StreamNames& names) {
  const Locked lock(loop_);
  // Stored whatever the connection's state, so the next context and stream are created with the
  // new names. The server is told right away only where the context or stream is ready, as
  // libpulse refuses updates in other states.
  names_ = names;
  pa_proplist* properties = PropertiesOf(names_);
  if (context_ != nullptr && Pulse().pa_context_get_state(context_) == PA_CONTEXT_READY) {
    pa_operation* done = Pulse().pa_context_proplist_update(context_, PA_UPDATE_REPLACE, properties,
                                                            nullptr, nullptr);
    // Dropping the reference does not cancel the update; it only means nobody waits for the
    // result.
    if (done != nullptr) Pulse().pa_operation_unref(done);
  }
  if (stream_ != nullptr && Pulse().pa_stream_get_state(stream_) == PA_STREAM_READY) {
    pa_operation* done =
        Pulse().pa_stream_proplist_update(stream_, PA_UPDATE_REPLACE, properties, nullptr, nullptr);
    if (done != nullptr) Pulse().pa_operation_unref(done);
  }
  Pulse().pa_proplist_free(properties);
}

// Tells whether a context exists, not whether it still works; a lost server shows in `broken_`.
bool PulseOutput::ConnectedLocked() const { return context_ != nullptr; }

void PulseOutput::RunLocked(std::size_t silent_frames) {
  if (stream_ == nullptr) return;
  // A running stream may have written the sound's start since the silence was counted; then
  // nothing is dropped.
  if (silent_frames >= kQueuedFrames && wrote_silence_) {
    // The silence queued ahead (up to the whole target buffer) is dropped, so the sound comes
    // next; the server then asks for a buffer's worth at once.
    pa_operation* flushed = Pulse().pa_stream_flush(stream_, nullptr, nullptr);
    if (flushed != nullptr) Pulse().pa_operation_unref(flushed);
  }
  // `corked_` follows the last request sent, not the server's confirmation. It changes only under
  // the lock, so this request and the one in OnWrite reach the server in the order they were
  // decided.
  if (corked_) {
    pa_operation* uncorked = Pulse().pa_stream_cork(stream_, 0, nullptr, nullptr);
    if (uncorked != nullptr) Pulse().pa_operation_unref(uncorked);
    corked_ = false;
  }
}

void PulseOutput::OnContextState(pa_context* context, void* data) {
  auto* self = static_cast<PulseOutput*>(data);
  self->loop_.AssertHeld();
  switch (Pulse().pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
      if (self->stream_ != nullptr) break;
      // A nonzero rate means an earlier connection already settled it, so both queries are
      // skipped.
      if (self->rate_ != 0) {
        self->CreateStreamLocked();
        break;
      }
      // The first stream runs at the default sink's rate, so the server need not resample; a
      // stream made anew keeps it, as the sound was converted to it.
      if (pa_operation* asked =
              Pulse().pa_context_get_server_info(context, &PulseOutput::OnServerInfo, self)) {
        Pulse().pa_operation_unref(asked);
      } else {
        self->broken_ = true;
      }
      break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      self->broken_ = true;
      break;
    default:
      break;
  }
  Pulse().pa_threaded_mainloop_signal(self->loop_.loop, 0);
}

// First of two queries: the server's answer names the default sink, and OnSinkInfo then gets that
// sink's rate. With no default sink, or if the second query cannot be sent, the stream is created
// at the default rate instead.
void PulseOutput::OnServerInfo(pa_context* context, const pa_server_info* info, void* data) {
  auto* self = static_cast<PulseOutput*>(data);
  self->loop_.AssertHeld();
  pa_operation* asked = info != nullptr && info->default_sink_name != nullptr
                            ? Pulse().pa_context_get_sink_info_by_name(
                                  context, info->default_sink_name, &PulseOutput::OnSinkInfo, self)
                            : nullptr;
  if (asked != nullptr) {
    Pulse().pa_operation_unref(asked);
  } else {
    self->rate_ = kDefaultRate;
    self->CreateStreamLocked();
  }
}

void PulseOutput::OnSinkInfo(pa_context*, const pa_sink_info* info, int last, void* data) {
  auto* self = static_cast<PulseOutput*>(data);
  self->loop_.AssertHeld();
  if (info != nullptr) {
    const std::uint32_t rate = info->sample_spec.rate;
    // A sink at 44100 Hz gives a 44100 Hz stream; one at 384000 Hz lies above the range and gives
    // 48000.
    self->rate_ = rate >= kLowestRate && rate <= kHighestRate ? rate : kDefaultRate;
  }
  // libpulse calls once for each sink with `last` at zero, then a final time with it positive at
  // the end or negative on an error. The stream is created only on that final call, which carries
  // no sink, so a failed query still ends in a stream at the default rate.
  if (last == 0) return;
  if (self->rate_ == 0) self->rate_ = kDefaultRate;
  if (self->stream_ == nullptr) self->CreateStreamLocked();
  Pulse().pa_threaded_mainloop_signal(self->loop_.loop, 0);
}

void PulseOutput::OnStreamState(pa_stream* stream, void* data) {
  auto* self = static_cast<PulseOutput*>(data);
  self->loop_.AssertHeld();
  const pa_stream_state_t state = Pulse().pa_stream_get_state(stream);
  if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) self->broken_ = true;
  Pulse().pa_threaded_mainloop_signal(self->loop_.loop, 0);
}

// Called when the server wants up to `bytes` more. Each pass borrows a buffer from libpulse, has
// the source fill it and hands it back, until less than a frame is left; if the source then has
// nothing more to play, the stream is corked and the requests stop.
void PulseOutput::OnWrite(pa_stream* stream, std::size_t bytes, void* data) {
  auto* self = static_cast<PulseOutput*>(data);
  self->loop_.AssertHeld();
  SoundSource* const source = self->source_;
  bool busy = true;
  while (bytes >= kFrameBytes) {
    void* buffer = nullptr;
    std::size_t granted = bytes;
    if (Pulse().pa_stream_begin_write(stream, &buffer, &granted) < 0 || buffer == nullptr) return;
    // libpulse may grant less or more than was asked, so the smaller counts, rounded down to whole
    // frames. With 2048 bytes wanted and 1024 granted, this pass writes 256 frames and the loop
    // comes round for the other 1024 bytes.
    const std::size_t frames = std::min(granted, bytes) / kFrameBytes;
    if (frames == 0) {
      // A begun write must be either written or cancelled, and a grant of less than one frame
      // cannot be written.
      Pulse().pa_stream_cancel_write(stream);
      return;
    }
    auto* out = static_cast<std::int16_t*>(buffer);
    if (source != nullptr) {
      busy = source->Fill(out, frames);
    } else {
      std::fill_n(out, frames * kChannels, std::int16_t{0});
      busy = false;
    }
    // RunLocked reads this before it flushes: once a nonzero sample is in the newest write, the
    // queue holds sound that must not be dropped.
    self->wrote_silence_ =
        std::all_of(out, out + frames * kChannels, [](std::int16_t sample) { return sample == 0; });
    Pulse().pa_stream_write(stream, buffer, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    bytes -= frames * kFrameBytes;
  }
  // Runs on the loop's thread, so with the loop locked; Start may have come meanwhile.
  if (!busy && !self->corked_ && (source == nullptr || source->Idle())) {
    pa_operation* corked = Pulse().pa_stream_cork(stream, 1, nullptr, nullptr);
    if (corked != nullptr) Pulse().pa_operation_unref(corked);
    // Recorded under the same lock as the request, so the next RunLocked sees that the stream must
    // be uncorked.
    self->corked_ = true;
  }
}
