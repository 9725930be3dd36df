#pragma once
// The download's limits and sizes, together.
#include <chrono>
#include <cstddef>
#include <cstdint>

// Every limit is counted in whole seconds of a clock that never jumps: a wait ends once the
// seconds count has moved on by the limit since the wait began, so a 10-second limit lasts
// between 9 and 10 seconds and a 1-second limit ends at the next change of the second.
inline constexpr int SendLimitSeconds = 10;
inline constexpr int ReadLimitSeconds = 10;
inline constexpr int SilenceLimitSeconds = 1;  // a body without length or chunking ends after this silence
inline constexpr int PollIntervalMs = 100;     // a wait looks for data at once and then this often
inline constexpr auto SendRetryDelay = std::chrono::milliseconds(50);  // after a send that failed
// No read asks for more, so the body never sits whole in memory.
inline constexpr size_t ReadPieceSize = 1024;
inline constexpr size_t HeadLimit = 64 * 1024;           // a longer response head is refused
// The most bytes of a body the file takes, however it is framed (a length, chunks or neither).
inline constexpr uint64_t BodyLimit = 1000000000;
inline constexpr uint16_t DefaultPort = 80;
