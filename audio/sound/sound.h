#pragma once
// Our sound library: internet radio streams decoded with FFmpeg and played through SDL2.
//
// Threading: every call is made from one control thread (the GUI thread). Each playing stream
// has a network thread of its own that reads the connection ahead into a bounded buffer, and a
// decoding thread that fills a bounded ring buffer from it (an HLS stream has the decoding
// thread only); the device callback mixes the playing streams and applies each one's gain. No call blocks on the device
// callback, and the callback never blocks on a call. SoundStreamCreateUrl blocks its caller
// while it connects, about 10 s at most; every other call returns at once.
#include <cstdint>

using SoundHandle = uint32_t;  // 0 is no stream

constexpr int SoundDefaultDevice = -1;  // the system's default output
constexpr uint32_t SoundAttribVolume = 2;  // linear gain, 0.0 silent to 1.0 full

using SoundDownloadProc = void (*)(const void* buffer, uint32_t length, void* user);

// Opens the output device at the given rate, stereo float. A device that cannot be opened
// leaves every later call harmless and silent. window and deviceId are accepted and unused.
bool SoundInit(int device, uint32_t frequency, uint32_t flags, uintptr_t window, const void* deviceId);

// Opens the stream at url (http, https, or an ICY server; MP3, AAC, Ogg Vorbis, Opus, FLAC or
// HLS) and returns once decoded audio is ready to play; 0 on any failure, and 0 for every URL
// that is not a network one. Gives up after 10 s without an answer. A URL that FFmpeg would cut
// on its way (a path and query longer than 4095 bytes, a host longer than it keeps), and any URL
// longer than 8192 bytes, gives 0 at once.
// offset, flags, proc and user are accepted for the one form the player uses (0, 0, null, null).
SoundHandle SoundStreamCreateUrl(const char* url, uint64_t offset, uint32_t flags, SoundDownloadProc proc,
                                 void* user);

// Starts playback; the library keeps it going by itself until it is freed. A stream that drops
// is connected again at once while what was read ahead plays on, and the new connection is
// spliced on where its bytes continue the old ones, so the drop is not heard; where they do not,
// it is joined with a short crossfade. A reply that is not the stream is a failed try; failed
// tries wait as reconnect_policy.h says. A stream whose server said its length ends after it.
bool SoundChannelPlay(SoundHandle handle, bool restart);

// SoundAttribVolume: gain 0.0..1.0, heard within one device buffer.
bool SoundChannelSetAttribute(SoundHandle handle, uint32_t attribute, float value);

// Silence at once, the stream's thread ended, every resource released.
bool SoundStreamFree(SoundHandle handle);

// Calls on handle 0 or a freed handle do nothing and return false.

// How often the stream was joined to a connection whose bytes did not continue the old ones,
// for diagnostics; 0 for handle 0 or a freed handle.
uint32_t SoundStreamJoins(SoundHandle handle);

// A program that ends through exit (returning from main) ends with the output closed first, which
// takes it up to 5 s longer.

// What made the last SoundInit or SoundStreamCreateUrl fail, for diagnostics; the empty text
// after a success. Valid until the next call.
const char* SoundFailureText();
