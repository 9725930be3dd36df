#pragma once
// When a stream whose connection failed tries its server again. Every wait is counted from the
// moment the last try began, so a connection that held for a while is followed at once, and
// two tries are never closer than the floor. While seconds read ahead still play, the tries
// come at the floor: a server back within them is not heard to have gone. Once the buffer has
// run dry they back off, doubling to a short cap, so that a station that comes back after a
// minute or an hour is heard again within seconds. Each wait is lengthened by a little at
// random, so that a station's listeners do not all come back at the same moment. Only a
// connection that played for a while starts the schedule over; one that brings a few bytes and
// ends does not.
#include <chrono>

// Never less between the starts of two tries.
constexpr std::chrono::milliseconds ReconnectFloor{500};
// Tries at the floor after a drop while audio is still buffered. A server's burst leaves about
// four seconds ahead (icecast's 64 KB at 128 kbit/s); eight tries reach 3.5 s, so an outage of
// up to 3 s is bridged with half a second to spare.
constexpr int ReconnectQuickTries = 8;
// Then the waits double from this up to the cap: a station that returns is heard again within
// the cap and its jitter, under ten seconds, and a dead one costs a connection every 8 s.
constexpr std::chrono::milliseconds ReconnectFirstBackoff{1000};
constexpr std::chrono::milliseconds ReconnectLongestWait{8000};
// The most a wait is lengthened at random, as a share of it.
constexpr double ReconnectJitterMost = 0.1;
// A connection played once it has been open this long and brought this much new audio. After
// it, the schedule starts over: with the eight quick tries, a server that plays this long and
// then fails again and again still gets fewer than one connection a second, however long it
// goes on (nine tries in at least 10.5 s).
constexpr double ReconnectPlayedSeconds = 6;

struct ReconnectPolicy {
  int quickTries = 0;                               // tries at the floor since the stream last played
  int backoffs = 0;                                 // longer waits since then
  std::chrono::steady_clock::time_point lastTry{};  // when the last connection was begun
};

// How long after the start of the last try the next one begins; the schedule moves on.
// audioLeft: audio read ahead still plays. jitter: a random number from [0, 1).
std::chrono::milliseconds TakeReconnectWait(ReconnectPolicy& policy, bool audioLeft, double jitter);

// The stream played again: the next drop starts the schedule over.
void ResetReconnectPolicy(ReconnectPolicy& policy);

// Whether a connection that was open for `open` and brought secondsOfNewAudio played.
bool ConnectionPlayed(double secondsOfNewAudio, std::chrono::steady_clock::duration open);
