#pragma once
// The download's one TCP connection: connect, send the request, and read with bounded waits.
#include <cstddef>
#include <string_view>

#include "directory/http_url.h"

// The connected socket, or -1 when the lookup or the connection failed.
int OpenConnection(const UrlParts& parts);

// True once the whole request went out within the send limit.
bool SendRequest(int socket, std::string_view request);

// Up to `most` bytes into `into`. 0 when a wait of limitSeconds ran out, the read failed or the
// server closed the connection: in each case no more data will come for this response.
size_t ReadPiece(int socket, char* into, size_t most, int limitSeconds);
