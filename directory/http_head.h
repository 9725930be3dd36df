#pragma once
// The response head: read in as many pieces as it comes, then judged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ResponseHead {
  bool passed = false;     // the status line holds "200" or "302"
  bool chunked = false;    // Transfer-Encoding holds "chunked"; wins over a Content-Length
  bool hasLength = false;  // a Content-Length line was there
  uint64_t length = 0;
};

// Reads until the head has ended, at most HeadLimit bytes of it; a head may come in any number
// of pieces. False when nothing arrived or the head is too long. `received` then holds the head
// and the first bytes of the body.
bool ReadHead(int socket, std::string& received, size_t& headLength);

// The status test and the two headers that frame the body, compared without regard to case.
ResponseHead ParseHead(std::string_view head);
