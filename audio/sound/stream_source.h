#pragma once
// One stream's demuxer and decoder and what they read: the connection itself for HLS, whose
// demuxer fetches the segments itself, and for every other stream the bytes that its network
// reader read ahead (read_ahead.h). What is opened at creation, at a join and at a reconnect.
// Owned by whichever thread decodes the stream.
#include <string>

#include "audio/sound/read_ahead.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

struct StreamSource {
  AVIOContext* connection = nullptr;  // opened by us, so the Content-Type can be read first; for
                                      // a read-ahead stream only until its network reader takes it
  AVIOContext* playlist = nullptr;    // for HLS: the media playlist as read, which the demuxer reads
  AVIOContext* readAhead = nullptr;   // the read-ahead's reader, which the demuxer reads otherwise
  std::string contentType;            // as the server of the bytes read named them
  const AVInputFormat* demuxer = nullptr;  // picked for them; null until picked
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  int audioStream = -1;               // index in format
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;           // the frame being converted, empty between frames
  int frameConverted = 0;             // its input samples converted so far
};

// Connects to url and picks the demuxer: the one its Content-Type names or, where it names none,
// the one a look at the first bytes finds (they stay in the connection for the demuxer). Every
// blocking wait asks interrupt whether to give up. False, with the reason in failure and nothing
// left open, when either fails.
bool ConnectStreamSource(StreamSource& source, const std::string& url, const AVIOInterruptCB& interrupt,
                         std::string& failure);

// True when the demuxer picked reads HLS.
bool SourceReadsPlaylists(const StreamSource& source);

// Opens the picked demuxer over the connection, following an HLS master playlist to the media
// playlist it chooses, and the decoder. On failure, as ConnectStreamSource.
bool OpenSourceDecoder(StreamSource& source, std::string url, const AVIOInterruptCB& interrupt, std::string& failure);

// Opens a demuxer and a decoder over the bytes of ahead from where they were taken to: the demuxer
// picked, or where none is, the one contentType names or the bytes show; HLS is refused. On
// failure, as ConnectStreamSource.
bool OpenReadAheadSource(StreamSource& source, ReadAhead& ahead, const std::string& url,
                         const AVIOInterruptCB& interrupt, std::string& failure);

// Closes whatever is open; harmless on a closed source.
void CloseStreamSource(StreamSource& source);
