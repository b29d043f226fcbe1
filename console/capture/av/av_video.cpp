// The film through libav: a lossless picture at a constant 60 frames a second, each frame the
// picture in force at its time, and the speaker's square wave as a second stream, so that a
// decoded frame is the screenshot and the sound is what the window played.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "console/capture/av/av_films.h"
#include "console/capture/video.h"
#include "console/capture/video_writer.h"
#include "console/sound/speaker.h"

namespace zavo {

namespace {

// Seconds times this is a frame number: 1.5 s is frame 90. It also sets the key frame distance,
// one a second.
constexpr int kFramesASecond = 60;

// What each ending holds: the first codecs of its lists that this libav has. All are lossless
// for the picture; the sound is lossless where the container allows it.
struct AvKind {
  const char* ending;
  // Encoder names, the preferred one first; a null fills a place not used, and firstEncoder skips
  // it.
  const char* video[2];
  const char* audio[2];
};

constexpr AvKind kAvKinds[] = {
    {".mkv", {"libx264rgb", "ffv1"}, {"flac", "pcm_s16le"}},
    {".mp4", {"libx264rgb", nullptr}, {"aac", nullptr}},
    {".webm", {"libvpx-vp9", nullptr}, {"libopus", "libvorbis"}},
};

// The pixel formats the picture is written in, packed before planar: each holds RGB exactly.
constexpr AVPixelFormat kPixelFormats[] = {AV_PIX_FMT_BGR0, AV_PIX_FMT_BGR24, AV_PIX_FMT_RGB24,
                                           AV_PIX_FMT_GBRP};

const AVCodec* firstEncoder(const char* const (&names)[2]) {
  for (const char* name : names) {
    if (!name) continue;
    if (const AVCodec* codec = avcodec_find_encoder_by_name(name)) return codec;
  }
  return nullptr;
}

// Searches one of libav's lists, which end with a marker value instead of carrying a length. A
// null list holds nothing: openVideo then refuses the encoder, while openAudio falls back to its
// defaults.
template <typename T, typename End>
bool listHolds(const T* list, T value, End end) {
  if (!list) return false;
  for (; *list != end; ++list)
    if (*list == value) return true;
  return false;
}

std::string avProblem(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Writes one film file with a picture and a sound stream. open must succeed before any other call,
// since the rest use the contexts and frames unchecked. picture and tone then come in time order
// and finish comes last. The stream times are plain counts of the frames and samples written, not
// clock readings.
class AvVideo : public VideoWriter {
 public:
  ~AvVideo() override;
  void picture(std::span<const Rgb> pixels, double seconds, bool keep) override;
  void tone(double frequency, double start, double seconds) override;
  bool finish(double seconds) override;

  bool open(const std::string& path, const AvKind& kind, std::string& problem);

 private:
  bool openVideo(const AVCodec* codec, std::string& problem);
  bool openAudio(const AVCodec* codec, std::string& problem);
  void writeFrames(int64_t until);
  void writeFrame();
  void writeSound(bool all);
  void encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);

  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  // Both streams belong to format_ and are freed with it, so the destructor leaves them alone.
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* sound_ = nullptr;
  // One packet serves both encoders; encode empties it after each use.
  AVPacket* packet_ = nullptr;
  SwrContext* resampler_ = nullptr;
  bool headerWritten_ = false;
  // Once set it stays set: later encoding is skipped and finish returns false.
  bool failed_ = false;

  std::vector<Rgb> current_;  // the picture in force
  bool currentKept_ = false;  // a screenshot's, not yet a frame
  int64_t frames_ = 0;        // written so far; the next one's number

  SpeakerQueue speaker_;
  // Counts silence as well as tones and never goes down, so it is the time at which the next tone
  // would begin.
  int64_t queuedSamples_ = 0;  // of the speaker at 44100, from the start
  int64_t soundSamples_ = 0;   // of the sound stream at its own rate, written so far
  std::vector<int16_t> wave_;
  // Bytes, not samples; between calls it holds less than one encoder frame.
  std::vector<uint8_t> converted_;
};

int64_t queuedNow(const SpeakerQueue& speaker);

// libav's free functions accept null pointers, so an object whose open failed halfway is cleaned
// up the same way as a complete one.
AvVideo::~AvVideo() {
  avcodec_free_context(&video_);
  avcodec_free_context(&audio_);
  av_frame_free(&picture_);
  av_frame_free(&sound_);
  av_packet_free(&packet_);
  swr_free(&resampler_);
  if (format_) {
    // After finish the pointer is already null, and closing again does nothing.
    if (!(format_->oformat->flags & AVFMT_NOFILE)) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
}

bool AvVideo::open(const std::string& path, const AvKind& kind, std::string& problem) {
  const AVCodec* videoCodec = firstEncoder(kind.video);
  const AVCodec* audioCodec = firstEncoder(kind.audio);
  if (!videoCodec || !audioCodec) {
    problem = std::string("this libav has no lossless picture or no sound encoder for ") +
              kind.ending + " (a .mkv or .gif can be made)";
    return false;
  }
  // The container is chosen by libav from the path's ending.
  int code = avformat_alloc_output_context2(&format_, nullptr, nullptr, path.c_str());
  if (code < 0 || !format_) {
    problem = avProblem(code);
    return false;
  }
  packet_ = av_packet_alloc();
  // Both streams must exist before the header is written, because the header describes them.
  if (!packet_ || !openVideo(videoCodec, problem) || !openAudio(audioCodec, problem)) return false;
  code = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (code >= 0) code = avformat_write_header(format_, nullptr);
  if (code < 0) {
    problem = avProblem(code);
    return false;
  }
  headerWritten_ = true;
  return true;
}

bool AvVideo::openVideo(const AVCodec* codec, std::string& problem) {
  AVPixelFormat pixels = AV_PIX_FMT_NONE;
  for (AVPixelFormat candidate : kPixelFormats) {
    // The first match wins, so a packed format is taken before the planar one.
    if (listHolds(codec->pix_fmts, candidate, AV_PIX_FMT_NONE)) {
      pixels = candidate;
      break;
    }
  }
  videoStream_ = avformat_new_stream(format_, nullptr);
  video_ = avcodec_alloc_context3(codec);
  if (pixels == AV_PIX_FMT_NONE || !videoStream_ || !video_) {
    problem = std::string(codec->name) + " cannot hold RGB pictures";
    return false;
  }
  video_->width = kVideoWidth;
  video_->height = kVideoHeight;
  video_->pix_fmt = pixels;
  // With a time base of 1/60 s, a frame's pts is simply its number.
  video_->time_base = {1, kFramesASecond};
  video_->framerate = {kFramesASecond, 1};
  video_->gop_size = kFramesASecond;
  // Some containers keep the codec's setup data once in their header instead of in the stream. The
  // encoder must know this before it is opened.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Lossless, each encoder by its own option; one that lacks it is lossless already.
  av_opt_set(video_->priv_data, "qp", "0", 0);
  // These settings trade file size for speed and leave the pixels exact. Results are not checked,
  // because each encoder refuses the options that belong to another.
  av_opt_set(video_->priv_data, "preset", "ultrafast", 0);
  av_opt_set(video_->priv_data, "lossless", "1", 0);
  av_opt_set(video_->priv_data, "deadline", "realtime", 0);
  av_opt_set(video_->priv_data, "cpu-used", "8", 0);
  av_opt_set(video_->priv_data, "row-mt", "1", 0);
  int code = avcodec_open2(video_, codec, nullptr);
  // Copied only after opening, since opening fills in the setup data that the container's header
  // needs.
  if (code >= 0) code = avcodec_parameters_from_context(videoStream_->codecpar, video_);
  picture_ = av_frame_alloc();
  if (code >= 0 && picture_) {
    picture_->format = pixels;
    picture_->width = kVideoWidth;
    picture_->height = kVideoHeight;
    // libav picks the row alignment, so a row can be longer than its pixels; writeFrame therefore
    // steps by linesize.
    code = av_frame_get_buffer(picture_, 0);
  }
  if (code < 0 || !picture_) {
    problem = std::string(codec->name) + ": " + avProblem(code);
    return false;
  }
  // Only a wish: writing the header may replace it, so encode converts times to whatever the
  // stream ended up with.
  videoStream_->time_base = video_->time_base;
  videoStream_->avg_frame_rate = video_->framerate;
  return true;
}

bool AvVideo::openAudio(const AVCodec* codec, std::string& problem) {
  audioStream_ = avformat_new_stream(format_, nullptr);
  audio_ = avcodec_alloc_context3(codec);
  if (!audioStream_ || !audio_) {
    problem = "no memory for the sound";
    return false;
  }
  // The speaker's rate where the encoder takes it (Opus does not: 48000).
  int rate = kSpeakerRate;
  // Without a list the speaker's rate stays. If the list lacks that rate, its first entry is taken
  // and the resampler converts, making 480 samples out of every 441 for 48000.
  if (codec->supported_samplerates && !listHolds(codec->supported_samplerates, rate, 0))
    rate = codec->supported_samplerates[0];
  AVSampleFormat sampleFormat = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  if (listHolds(codec->sample_fmts, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_NONE))
    sampleFormat = AV_SAMPLE_FMT_S16;
  audio_->sample_rate = rate;
  audio_->sample_fmt = sampleFormat;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  av_channel_layout_copy(&audio_->ch_layout, &mono);
  // One tick is one sample, so soundSamples_ can serve directly as a pts.
  audio_->time_base = {1, rate};
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int code = avcodec_open2(audio_, codec, nullptr);
  if (code >= 0) code = avcodec_parameters_from_context(audioStream_->codecpar, audio_);
  if (code >= 0)
    code = swr_alloc_set_opts2(&resampler_, &audio_->ch_layout, sampleFormat, rate, &mono,
                               AV_SAMPLE_FMT_S16, kSpeakerRate, 0, nullptr);
  if (code >= 0) code = swr_init(resampler_);
  sound_ = av_frame_alloc();
  if (code >= 0 && sound_) {
    sound_->format = sampleFormat;
    sound_->sample_rate = rate;
    av_channel_layout_copy(&sound_->ch_layout, &mono);
    // PCM takes frames of any length.
    sound_->nb_samples = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    code = av_frame_get_buffer(sound_, 0);
  }
  if (code < 0 || !sound_) {
    problem = std::string(codec->name) + ": " + avProblem(code);
    return false;
  }
  audioStream_->time_base = audio_->time_base;
  return true;
}

// Hands one frame to an encoder and writes whatever packets are ready, which may be none or
// several because encoders hold frames back. A null frame tells the encoder to give up all it
// still holds.
void AvVideo::encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
  if (failed_) return;
  if (avcodec_send_frame(codec, frame) < 0) {
    failed_ = true;
    return;
  }
  while (avcodec_receive_packet(codec, packet_) == 0) {
    // From the encoder's ticks to the container's: frame 90 at 1/60 becomes 1500 where the stream
    // counts milliseconds.
    av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
    packet_->stream_index = stream->index;
    if (av_interleaved_write_frame(format_, packet_) < 0) failed_ = true;
    av_packet_unref(packet_);
  }
  // Output is buffered, so a failed disk write may show only here and not in the call that caused
  // it.
  if (format_->pb && format_->pb->error < 0) failed_ = true;
}

void AvVideo::writeFrame() {
  // The encoder may still refer to the buffer of an earlier frame; this gives picture_ a fresh one
  // in that case, so that frame is not overwritten.
  if (failed_ || av_frame_make_writable(picture_) < 0) {
    failed_ = true;
    return;
  }
  for (int y = 0; y < kVideoHeight; ++y) {
    const Rgb* in = &current_[static_cast<size_t>(y) * kVideoWidth];
    uint8_t* row = picture_->data[0] + static_cast<ptrdiff_t>(y) * picture_->linesize[0];
    switch (video_->pix_fmt) {
      case AV_PIX_FMT_BGR0:
        for (int x = 0; x < kVideoWidth; ++x)
          row[4 * x] = in[x].b, row[4 * x + 1] = in[x].g, row[4 * x + 2] = in[x].r,
                  row[4 * x + 3] = 0;
        break;
      case AV_PIX_FMT_BGR24:
        for (int x = 0; x < kVideoWidth; ++x)
          row[3 * x] = in[x].b, row[3 * x + 1] = in[x].g, row[3 * x + 2] = in[x].r;
        break;
      case AV_PIX_FMT_RGB24:
        for (int x = 0; x < kVideoWidth; ++x)
          row[3 * x] = in[x].r, row[3 * x + 1] = in[x].g, row[3 * x + 2] = in[x].b;
        break;
      // Here `row` is the green plane.
      default: {  // planar: green, blue, red
        uint8_t* blue = picture_->data[1] + static_cast<ptrdiff_t>(y) * picture_->linesize[1];
        uint8_t* red = picture_->data[2] + static_cast<ptrdiff_t>(y) * picture_->linesize[2];
        for (int x = 0; x < kVideoWidth; ++x) row[x] = in[x].g, blue[x] = in[x].b, red[x] = in[x].r;
      }
    }
  }
  picture_->pts = frames_++;
  encode(video_, videoStream_, picture_);
  // The screenshot's picture now has its frame, so picture and finish need not add another.
  currentKept_ = false;
}

// Every frame whose time is before `until` (a frame number) shows the picture in force.
void AvVideo::writeFrames(int64_t until) {
  // Nothing is written before the first picture, which later fills the time before it too: shown
  // at 0.5 s and replaced at 1 s, it becomes frames 0 to 59.
  if (current_.empty()) return;
  while (frames_ < until && !failed_) writeFrame();
}

// A screenshot's picture is a frame even when the next comes within a frame's time; those
// after it are a little late.
void AvVideo::picture(std::span<const Rgb> pixels, double seconds, bool keep) {
  // The first frame at or after this time: 0.51 s gives 30.6, so frame 31. The small subtraction
  // keeps a rounding error just above a whole number from costing a frame.
  const auto starts = static_cast<int64_t>(std::ceil(seconds * kFramesASecond - 1e-6));
  writeFrames(starts);
  // Reached when writeFrames had no frame for it: kept at 0.505 s and replaced at 0.51 s, both
  // start at frame 31. The kept one takes 31, and the newer starts at 32.
  if (currentKept_) writeFrame();
  current_.assign(pixels.begin(), pixels.end());
  currentKept_ = keep;
  writeSound(false);
}

// Tones come in order, each starting at or after the end of the one before; the time between
// them is silence.
void AvVideo::tone(double frequency, double start, double seconds) {
  const double queuedSeconds = static_cast<double>(queuedSamples_) / kSpeakerRate;
  // The queue decides how many samples a tone becomes, so the total grows by the measured
  // difference and rounding cannot drift.
  const int64_t before = queuedNow(speaker_);
  // With 22050 samples queued, a tone at 1 s first gets half a second of silence.
  if (start > queuedSeconds) queueSpeakerTone(speaker_, {0, start - queuedSeconds});
  queueSpeakerTone(speaker_, {frequency, seconds});
  queuedSamples_ += queuedNow(speaker_) - before;
}

int64_t queuedNow(const SpeakerQueue& speaker) {
  int64_t samples = 0;
  for (const SpeakerQueue::Part& part : speaker.parts) samples += part.samples;
  return samples;
}

// The speaker's samples, converted to the stream's rate and format, wait in `converted_` until
// they fill an encoder's frame; `all` sends the rest, the last frame padded with silence.
void AvVideo::writeSound(bool all) {
  const int frame = sound_->nb_samples;
  const int bytes = av_get_bytes_per_sample(audio_->sample_fmt);
  for (bool more = true; more && !failed_;) {
    // At most one second a pass, which bounds the buffers.
    const auto take = static_cast<int>(std::min<int64_t>(queuedNow(speaker_), kSpeakerRate));
    more = take > 0;
    // With `all`, one further pass runs on an empty queue to drain the resampler and pad the last
    // frame.
    if (!more && !all) break;
    wave_.resize(static_cast<size_t>(std::max(take, 1)));
    fillSpeakerSamples(speaker_, std::span(wave_.data(), static_cast<size_t>(take)));
    // An upper estimate with some margin; the buffer is cut back to what really came out.
    const int room = swr_get_out_samples(resampler_, take) + 256;
    const size_t had = converted_.size();
    converted_.resize(had + static_cast<size_t>(room) * bytes);
    uint8_t* out = converted_.data() + had;
    const auto* in = reinterpret_cast<const uint8_t*>(wave_.data());
    // Null input makes the resampler release the samples it was holding back.
    const int got = swr_convert(resampler_, &out, room, more ? &in : nullptr, take);
    if (got < 0) failed_ = true;
    converted_.resize(had + static_cast<size_t>(std::max(got, 0)) * bytes);
    if (!more && !converted_.empty()) {
      // Rounded up to whole frames: 1500 samples left with frames of 1024 become 2048.
      const size_t whole = (converted_.size() / bytes + frame - 1) / frame * frame;
      converted_.resize(whole * bytes, 0);  // zero is silence in the signed and float formats
    }
    size_t used = 0;
    while (!failed_ && converted_.size() - used >= static_cast<size_t>(frame) * bytes) {
      if (av_frame_make_writable(sound_) < 0) failed_ = true;
      if (failed_) break;
      // One plane is enough: with a single channel, planar and packed layouts are the same.
      std::memcpy(sound_->data[0], converted_.data() + used, static_cast<size_t>(frame) * bytes);
      used += static_cast<size_t>(frame) * bytes;
      sound_->pts = soundSamples_;
      soundSamples_ += frame;
      encode(audio_, audioStream_, sound_);
    }
    converted_.erase(converted_.begin(), converted_.begin() + static_cast<ptrdiff_t>(used));
  }
}

bool AvVideo::finish(double seconds) {
  const auto last = static_cast<int64_t>(std::ceil(seconds * kFramesASecond - 1e-6));
  // At least one frame, so a film of no length still shows its picture.
  writeFrames(std::max<int64_t>(last, 1));
  if (currentKept_) writeFrame();
  // The sound lasts as long as the pictures.
  const double queuedSeconds = static_cast<double>(queuedSamples_) / kSpeakerRate;
  // Taken from the frames written, not from `seconds`, as kept screenshots can make the film
  // longer: 90 frames need 66150 samples.
  const double end = static_cast<double>(frames_) / kFramesASecond;
  // The tone itself has no length; the gap before it brings the silence.
  if (end > queuedSeconds) tone(0, end, 0);
  writeSound(true);
  // Both encoders must be drained before the trailer, which closes the container.
  encode(video_, videoStream_, nullptr);
  encode(audio_, audioStream_, nullptr);
  if (headerWritten_ && av_write_trailer(format_) < 0) failed_ = true;
  // Closed here and not left to the destructor, so that an error in the last writes still reaches
  // the result.
  if (format_->pb) {
    avio_flush(format_->pb);
    if (format_->pb->error < 0) failed_ = true;
    if (avio_closep(&format_->pb) < 0) failed_ = true;
  }
  return !failed_;
}

// Compares case and all; null for any other ending. The result points into the constant table and
// stays valid.
const AvKind* kindOf(std::string_view path) {
  for (const AvKind& kind : kAvKinds)
    if (path.ends_with(kind.ending)) return &kind;
  return nullptr;
}

}  // namespace

}  // namespace zavo

extern "C" bool zavoAvFilmsMade(const char* path, std::string* why) {
  using namespace zavo;
  // Applies to libav in the whole process: only errors are printed.
  av_log_set_level(AV_LOG_ERROR);
  const AvKind* kind = kindOf(path);
  if (!kind) {
    *why = "libav makes films ending in .mkv, .mp4 or .webm";
    return false;
  }
  if (!firstEncoder(kind->video) || !firstEncoder(kind->audio)) {
    *why = std::string("this libav has no lossless picture or no sound encoder for ") +
           kind->ending + " (a .mkv or .gif can be made)";
    return false;
  }
  return true;
}

extern "C" zavo::VideoWriter* zavoAvFilmOpen(const char* path, std::string* problem) {
  using namespace zavo;
  // Also guarantees that kindOf below finds a kind, so its result can be dereferenced.
  if (!zavoAvFilmsMade(path, problem)) return nullptr;
  auto writer = std::make_unique<AvVideo>();
  // On failure the writer is destroyed here, which closes the file and frees what was opened.
  if (!writer->open(path, *kindOf(path), *problem)) return nullptr;
  return writer.release();
}
