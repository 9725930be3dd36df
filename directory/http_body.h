#pragma once
// The response body, written to the file piece by piece as it arrives. A write that fails goes
// unnoticed. `early` is what the head's last read brought of the body.
#include <cstdint>
#include <string_view>

// At most `most` bytes, each read asking for no more than is still missing; ends early when a
// wait of `waitSeconds` runs out or the server closes.
void CopyBody(int socket, int file, std::string_view early, uint64_t most, int waitSeconds);

// Chunked transfer coding, taken byte by byte as pieces arrive: a size line in hexadecimal
// (anything behind the digits, such as ";extensions", is skipped up to its LF), that many data
// bytes, then the rest of that line. Only data bytes reach the file; size 0 ends the body.
void CopyChunkedBody(int socket, int file, std::string_view early);
