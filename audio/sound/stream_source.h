#pragma once
// One connection to a stream with its demuxer and decoder: what is opened at creation and again
// at every reconnect. Owned by whichever thread decodes the stream.
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

struct StreamSource {
  AVIOContext* connection = nullptr;  // opened by us, so the Content-Type can be read first
  AVIOContext* playlist = nullptr;    // for HLS: the media playlist as read, which the demuxer reads
  AVFormatContext* format = nullptr;  // demuxer over connection
  AVCodecContext* decoder = nullptr;
  int audioStream = -1;               // index in format
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;           // the frame being converted, empty between frames
  int frameConverted = 0;             // its input samples converted so far
};

// Connects to url, picks the demuxer, finds the audio stream and opens its decoder. Every
// blocking wait asks interrupt whether to give up. False, with the reason in failure and nothing
// left open, when any step fails.
bool OpenStreamSource(StreamSource& source, const std::string& url, const AVIOInterruptCB& interrupt,
                      std::string& failure);

// Closes whatever is open; harmless on a closed source.
void CloseStreamSource(StreamSource& source);
