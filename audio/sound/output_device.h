#pragma once
// The one output device and its mixer. The device callback runs on SDL's audio thread: it adds
// up the started channels, each at its own gain, and plays silence wherever a channel has
// nothing buffered. It never fails, and waits for nothing but the mixer's lock, which no one
// holds for longer than a change of the mixer.
//
// Threading: OpenOutputDevice, StartChannel and StopChannel are called from the control thread
// only. They change the mixer and so say whether the device should be open; one device thread
// of the library's own makes every opening and close. A channel's ring is written by its
// stream's thread; its gain may be stored at any time. When the process ends through exit, the
// device is closed first.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/sound/ring_buffer.h"

constexpr int OutputChannels = 2;  // the device plays interleaved stereo float

struct PlaybackChannel {
  RingBuffer ring;                // decoded samples waiting for the device
  std::atomic<float> gain{1.0f};  // linear, taken by the next device buffer
  size_t resumeFill = 0;          // samples needed after running dry before it sounds again
  bool waitingForData = false;    // device callback only: ran dry, silent until resumeFill
  bool started = false;           // control thread only: in the mixer
};

// Opens the device (-1 the system default, n >= 1 the n-th output) at rate Hz to see that it
// plays, and waits for that opening, the device thread's first. False, with the reason in
// failure, when there is no such device or it is already open.
// On a sound server the device then stays closed whenever no channel is in the mixer.
bool OpenOutputDevice(int device, uint32_t rate, std::string& failure);

// True once OpenOutputDevice succeeded.
bool OutputDeviceIsOpen();

// The device rate in Hz, 0 until OpenOutputDevice succeeded.
int OutputRate();

// Adds the channel to the mixer and returns at once. A closed device is opened for it on the
// device thread, straight away or, while an earlier opening is still being closed, as soon as
// that close is done; its first samples fill the opening's first buffer. An opening that fails
// leaves the mixer silent until the next start tries again. False when too many play already
// or the output is not open.
bool StartChannel(PlaybackChannel& channel);

// Takes the channel out of the mixer, the device closing in the background after the last one;
// once this returns the callback no longer touches it.
void StopChannel(PlaybackChannel& channel);
