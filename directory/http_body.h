#pragma once
// The response body, written to the scratch file piece by piece as it arrives. `early` is what
// the head's last read brought of the body. However it is framed, no more than BodyLimit bytes
// reach the file: the body then ends as one cut short. Each gives false as soon as a write to the
// file fails (a full disk), and reads no further: what the file holds then is not the body.
#include <cstdint>
#include <string_view>

#include "shell/file_port.h"

// At most `most` bytes (and never above BodyLimit), each read asking for no more than is still missing; ends early when a
// wait of `waitSeconds` runs out or the server closes.
bool CopyBody(int socket, ScratchFile& file, std::string_view early, uint64_t most, int waitSeconds);

// Chunked transfer coding, taken byte by byte as pieces arrive: a size line in hexadecimal
// (anything behind the digits, such as ";extensions", is skipped up to its LF), that many data
// bytes, then the rest of that line. Only data bytes reach the file; size 0 ends the body.
bool CopyChunkedBody(int socket, ScratchFile& file, std::string_view early);
