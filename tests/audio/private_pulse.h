#pragma once
// A PulseAudio server of the test's own: one null sink and a socket in a temporary folder, no
// other client. Ended, with its folder, when the object goes.
#include <sys/types.h>

#include <string>

class PrivatePulse {
 public:
  PrivatePulse();
  ~PrivatePulse();
  PrivatePulse(const PrivatePulse&) = delete;
  PrivatePulse& operator=(const PrivatePulse&) = delete;

  // False when it did not answer within 10 s; Error() then says why.
  bool Ready() const { return error_.empty(); }
  const std::string& Error() const { return error_; }

  // For PULSE_SERVER and pactl -s.
  const std::string& Server() const { return server_; }

  // Makes it this process's sound output, through SDL, with the clients' cookie in its folder
  // rather than in the home folder.
  void ServeThisProcess() const;

  // Playback streams (sink inputs) on the server now; -1 when it could not be asked.
  int PlaybackStreams() const;

  // Stops the server where it stands, as a hung one would, and lets it go on again.
  void Stall();
  void Resume();

  // Starts recording the null sink's output, mono 16-bit at 44.1 kHz, into Recording().
  bool StartRecording();
  const std::string& Recording() const { return recording_; }

 private:
  std::string folder_;
  std::string cookie_;
  std::string server_;
  std::string recording_;
  std::string error_;
  pid_t daemon_ = -1;
  pid_t recorder_ = -1;
};
