// SPDX-FileCopyrightText: The Marrowtide developers
// SPDX-License-Identifier: MIT

#include "platform/media/outputs/pipewire_output_p.h"

#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/media/outputs/sound_source_p.h"

namespace {

// Plays 16-bit stereo sound at 48000 Hz through a PipeWire stream with a thread loop of its own.
// Connect makes the loop, the context and an inactive stream, then waits for the server to answer
// a sync. RunLocked activates the stream, OnProcess fills its buffers from the source, and once
// the source has nothing more to play, DeactivateIfIdle pauses the stream. The connection's state
// is changed with the loop locked; OnProcess runs on the real-time thread without that lock.
constexpr int kRate = 48000;
constexpr int kChannels = 2;
// The period asked for: the smallest in which the shot still plays whole on a loaded desktop.
// The graph runs at the least period its active streams ask for, never below its own minimum;
// PIPEWIRE_LATENCY, where the user set it, takes this one's place.
constexpr int kPeriodFrames = 64;
// The same period as kPeriodFrames over kRate, as text, so the three change together: 64 frames at
// 48000 Hz last about 1.33 ms.
constexpr char kLatency[] = "64/48000";
constexpr std::int64_t kAnswerTimeoutNs = 1'000'000'000;
constexpr int kFrameBytes = 2 * kChannels;

// The period the stream asks for, in frames at our rate: its node.latency, which the user's
// PIPEWIRE_LATENCY replaces as the stream connects.
int AskedPeriodFrames(const pw_properties* properties) {
  const char* latency = pw_properties_get(properties, PW_KEY_NODE_LATENCY);
  unsigned frames = 0, rate = 0;
  // A missing or malformed value, or one with a zero in it, gives the default period; a zero rate
  // would also divide by zero below.
  if (latency == nullptr || std::sscanf(latency, "%u/%u", &frames, &rate) != 2 || rate == 0 ||
      frames == 0) {
    return kPeriodFrames;
  }
  // Rescales to our rate, rounding down: "256/44100" gives 256 * 48000 / 44100 = 278 frames. The
  // product is taken in 64 bits, as it can outgrow 32, and a period that rounds to 0 becomes 1.
  return static_cast<int>(std::max<std::uint64_t>(1, std::uint64_t{frames} * kRate / rate));
}

void InitPipeWire() {
  // Connect may be called again, or from two threads at once; the library is still initialized a
  // single time.
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

}  // namespace

// PipeWire keeps pointers to these hooks and event tables, not copies, so they must stay at one
// address for as long as they are attached.
struct PipeWireOutput::Listeners {
  spa_hook core{};
  spa_hook stream{};
  pw_core_events core_events{};
  pw_stream_events stream_events{};
};

PipeWireOutput::PipeWireOutput(const StreamNames& names)
    : ServerOutput(&pw_thread_loop_lock, &pw_thread_loop_unlock),
      names_(names),
      listeners_(std::make_unique<Listeners>()) {
  listeners_->core_events.version = PW_VERSION_CORE_EVENTS;
  listeners_->core_events.done = [](void* data, std::uint32_t id, int seq) {
    auto* self = static_cast<PipeWireOutput*>(data);
    self->loop_.AssertHeld();
    // Only the answer to the latest sync counts; one left from an earlier request has another
    // number.
    if (id == PW_ID_CORE && seq == self->sync_seq_) {
      self->answered_ = true;
      pw_thread_loop_signal(self->loop_.loop, false);
    }
  };
  listeners_->core_events.error = [](void* data, std::uint32_t id, int, int res, const char*) {
    auto* self = static_cast<PipeWireOutput*>(data);
    // A broken connection; errors of single objects show in their own state.
    if (id == PW_ID_CORE && res == -EPIPE) self->broken_ = true;
    pw_thread_loop_signal(self->loop_.loop, false);
  };
  listeners_->stream_events.version = PW_VERSION_STREAM_EVENTS;
  listeners_->stream_events.state_changed = [](void* data, pw_stream_state, pw_stream_state state,
                                               const char*) {
    auto* self = static_cast<PipeWireOutput*>(data);
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) {
      self->broken_ = true;
    }
    pw_thread_loop_signal(self->loop_.loop, false);
  };
  listeners_->stream_events.process = &PipeWireOutput::OnProcess;
}

OpenedOutput PipeWireOutput::Connect(const StreamNames& names) {
  InitPipeWire();
  std::unique_ptr<PipeWireOutput> output(new PipeWireOutput(names));
  output->loop_.loop = pw_thread_loop_new("sound", nullptr);
  if (output->loop_.loop == nullptr) {
    return OutputFailure{
        false, std::string("PipeWire could not start its thread: ") + std::strerror(errno)};
  }
  // The real-time settings give the stream's thread the priority the desktop allows it.
  output->context_ =
      pw_context_new(pw_thread_loop_get_loop(output->loop_.loop),
                     pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", nullptr), 0);
  if (output->context_ == nullptr) {
    // A file not found is PipeWire's library installed without its client configuration or
    // its modules (no pipewire-bin, as on a PulseAudio desktop): no PipeWire to play to.
    const int error = errno;
    return OutputFailure{error == ENOENT,
                         std::string("PipeWire could not start: ") + std::strerror(error)};
  }
  if (pw_thread_loop_start(output->loop_.loop) != 0) {
    return OutputFailure{false, "PipeWire could not start its thread"};
  }
  // Declared after `output`, so on a failed return the lock is released before the output's
  // destructor runs, which takes the lock itself and then stops the thread.
  const Locked lock(output->loop_);
  if (std::optional<OutputFailure> failure = output->ConnectLocked(false)) return *failure;
  if (!output->WaitForAnswerLocked()) {
    return OutputFailure{false, "The PipeWire sound server did not answer within a second"};
  }
  const char* error = nullptr;
  // The server can answer the sync and still have refused the stream, so the stream's own state is
  // checked too.
  if (output->broken_ || pw_stream_get_state(output->stream_, &error) == PW_STREAM_STATE_ERROR) {
    return OutputFailure{false, std::string("The PipeWire sound server refused the stream") +
                                    (error != nullptr ? std::string(": ") + error : std::string())};
  }
  return output;
}

PipeWireOutput::~PipeWireOutput() {
  if (loop_.loop == nullptr) return;
  {
    const Locked lock(loop_);
    DisconnectLocked();
  }
  // Stopped without the lock, since it waits for the thread, which needs the lock to finish. The
  // context goes only after that, and the loop it runs on goes last.
  pw_thread_loop_stop(loop_.loop);
  if (context_ != nullptr) pw_context_destroy(context_);
  pw_thread_loop_destroy(loop_.loop);
}

// Called with the loop locked. Success means the requests are sent; the server's answer comes
// later, through the sync. A failure can leave core_ or stream_ set, for DisconnectLocked to
// release.
std::optional<OutputFailure> PipeWireOutput::ConnectLocked(bool running) {
  broken_ = false;
  answered_ = false;
  core_ = pw_context_connect(context_, nullptr, 0);
  if (core_ == nullptr) {
    return OutputFailure{true,
                         std::string("PipeWire is not running (") + std::strerror(errno) + ")"};
  }
  pw_core_add_listener(core_, &listeners_->core, &listeners_->core_events, this);
  pw_properties* properties = pw_properties_new(
      PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Game",
      PW_KEY_NODE_LATENCY, kLatency, PW_KEY_APP_NAME, names_.application.c_str(),
      PW_KEY_APP_ICON_NAME, names_.icon.c_str(), nullptr);
  // The stream takes over `properties`, even when it cannot be made, so they are not freed here.
  pw_stream* stream = pw_stream_new(core_, names_.application.c_str(), properties);
  if (stream == nullptr) {
    return OutputFailure{
        false, std::string("PipeWire could not create a stream: ") + std::strerror(errno)};
  }
  pw_stream_add_listener(stream, &listeners_->stream, &listeners_->stream_events, this);
  stream_ = stream;

  std::uint8_t buffer[1024];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, buffer, sizeof(buffer));
  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_S16;
  info.rate = kRate;
  info.channels = kChannels;
  info.position[0] = SPA_AUDIO_CHANNEL_FL;
  info.position[1] = SPA_AUDIO_CHANNEL_FR;
  const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
  // RT_PROCESS has OnProcess called on the real-time thread, and MAP_BUFFERS gives it memory it
  // can write to. Unless `running`, the stream connects without starting to play.
  const auto flags = static_cast<pw_stream_flags>(
      PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS |
      (running ? 0 : PW_STREAM_FLAG_INACTIVE));
  if (pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) != 0) {
    return OutputFailure{false, "PipeWire could not connect the stream"};
  }
  active_ = running;
  period_frames_ = AskedPeriodFrames(pw_stream_get_properties(stream));
  // Sent last, so its answer follows the server's handling of the requests before it. The held
  // lock keeps that answer from being handled before sync_seq_ is stored.
  sync_seq_ = pw_core_sync(core_, PW_ID_CORE, 0);
  return std::nullopt;
}

void PipeWireOutput::DisconnectLocked() {
  // Cleared before the stream is destroyed, so that an OnProcess call starting now finds null and
  // returns. The hook is removed first too, so the teardown's own state change does not set
  // broken_.
  if (pw_stream* stream = stream_.exchange(nullptr)) {
    spa_hook_remove(&listeners_->stream);
    pw_stream_destroy(stream);
  }
  if (core_ != nullptr) {
    spa_hook_remove(&listeners_->core);
    pw_core_disconnect(core_);
    core_ = nullptr;
  }
  active_ = false;
}

bool PipeWireOutput::WaitForAnswerLocked() {
  timespec deadline{};
  // One fixed deadline for the whole wait: wake-ups for other events do not extend the second. The
  // wait gives up the lock while it sleeps, which lets the callbacks run.
  pw_thread_loop_get_time(loop_.loop, &deadline, kAnswerTimeoutNs);
  while (!answered_ && !broken_) {
    if (pw_thread_loop_timed_wait_full(loop_.loop, &deadline) != 0) return answered_;
  }
  return answered_;
}

SoundFormat PipeWireOutput::Format() const { return {kRate, kChannels}; }

int PipeWireOutput::PeriodFrames() const { return period_frames_; }

void PipeWireOutput::SetNames(const StreamNames& names) {
  const Locked lock(loop_);
  // Kept even when nothing is connected, for the next ConnectLocked to use.
  names_ = names;
  const spa_dict_item items[] = {
      SPA_DICT_ITEM_INIT(PW_KEY_APP_NAME, names_.application.c_str()),
      SPA_DICT_ITEM_INIT(PW_KEY_APP_ICON_NAME, names_.icon.c_str()),
      SPA_DICT_ITEM_INIT(PW_KEY_MEDIA_NAME, names_.application.c_str()),
  };
  const spa_dict dict = SPA_DICT_INIT_ARRAY(items);
  if (core_ != nullptr) pw_core_update_properties(core_, &dict);
  if (stream_ != nullptr) pw_stream_update_properties(stream_, &dict);
}

bool PipeWireOutput::ConnectedLocked() const { return stream_ != nullptr; }

// Needs a connected stream, as stream_ is passed on unchecked. An active stream already asks for
// sound by itself, so nothing is done for it.
void PipeWireOutput::RunLocked(std::size_t) {
  // A queued period of silence is at most one quantum ahead of the sound: nothing to drop.
  if (!active_) {
    pw_stream_set_active(stream_, true);
    active_ = true;
  }
}

void PipeWireOutput::OnProcess(void* data) {
  auto* self = static_cast<PipeWireOutput*>(data);
  pw_stream* stream = self->stream_;
  if (stream == nullptr) return;
  pw_buffer* buffer = pw_stream_dequeue_buffer(stream);
  if (buffer == nullptr) return;
  spa_data& block = buffer->buffer->datas[0];
  if (block.data == nullptr) {
    // A dequeued buffer has to go back even when it cannot be filled, or the stream would run
    // short of buffers.
    pw_stream_queue_buffer(stream, buffer);
    return;
  }
  // As many frames as fit, cut to what the graph asks for, where 0 means no wish: 8192 bytes hold
  // 2048 frames, and a request for 64 makes it 64, or 256 bytes.
  std::uint32_t frames = block.maxsize / kFrameBytes;
  if (buffer->requested != 0) frames = std::min<std::uint32_t>(frames, buffer->requested);
  auto* out = static_cast<std::int16_t*>(block.data);
  SoundSource* source = self->source_;
  // Fill has to write all the frames even when it returns false, as silence is written here only
  // when there is no source.
  const bool busy = source != nullptr && source->Fill(out, frames);
  if (source == nullptr) std::fill_n(out, frames * kChannels, std::int16_t{0});
  block.chunk->offset = 0;
  block.chunk->stride = kFrameBytes;
  block.chunk->size = frames * kFrameBytes;
  pw_stream_queue_buffer(stream, buffer);
  if (!busy) {
    // Handed to the loop's thread without waiting, because pausing needs the loop's lock and this
    // thread must not block.
    pw_loop_invoke(pw_thread_loop_get_loop(self->loop_.loop), &PipeWireOutput::DeactivateIfIdle, 0,
                   nullptr, 0, false, self);
  }
}

int PipeWireOutput::DeactivateIfIdle(spa_loop*, bool, std::uint32_t, const void*, std::size_t,
                                     void* user_data) {
  auto* self = static_cast<PipeWireOutput*>(user_data);
  // Runs on the loop's thread, so with the loop locked; Start may have come meanwhile.
  self->loop_.AssertHeld();
  SoundSource* source = self->source_;
  // The stream may have been disconnected or already paused since this call was queued.
  if (self->active_ && self->stream_ != nullptr && (source == nullptr || source->Idle())) {
    pw_stream_set_active(self->stream_, false);
    self->active_ = false;
  }
  return 0;
}
