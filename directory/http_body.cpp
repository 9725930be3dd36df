#include "directory/http_body.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "directory/http_connection.h"
#include "directory/http_limits.h"

namespace {

// A write that fails goes unnoticed: the download carries on and stores what it can.
void WriteToFile(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

enum class ChunkStep { SizeDigits, SizeLineRest, Data, DataLineEnd, Done };

struct ChunkedBody {
  ChunkStep step = ChunkStep::SizeDigits;
  uint64_t size = 0;  // the size read so far, then the data bytes still to come
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void TakeFramingByte(ChunkedBody& body, char byte) {
  switch (body.step) {
    case ChunkStep::SizeDigits:
      if (int digit = HexDigit(byte); digit >= 0) {
        body.size = body.size > (UINT64_MAX >> 4) ? UINT64_MAX
                                                  : body.size * 16 + static_cast<uint64_t>(digit);
        return;
      }
      body.step = ChunkStep::SizeLineRest;
      [[fallthrough]];
    case ChunkStep::SizeLineRest:
      if (byte == '\n') body.step = body.size == 0 ? ChunkStep::Done : ChunkStep::Data;
      return;
    case ChunkStep::DataLineEnd:
      if (byte == '\n') body = ChunkedBody{};
      return;
    case ChunkStep::Data:
    case ChunkStep::Done:
      return;
  }
}

void TakeChunkedPiece(ChunkedBody& body, int file, std::string_view bytes) {
  while (!bytes.empty() && body.step != ChunkStep::Done) {
    if (body.step == ChunkStep::Data) {
      size_t count = static_cast<size_t>(std::min<uint64_t>(bytes.size(), body.size));
      WriteToFile(file, bytes.substr(0, count));
      bytes.remove_prefix(count);
      body.size -= count;
      if (body.size == 0) body.step = ChunkStep::DataLineEnd;
    } else {
      TakeFramingByte(body, bytes.front());
      bytes.remove_prefix(1);
    }
  }
}

}  // namespace

void CopyBody(int socket, int file, std::string_view early, uint64_t most, int waitSeconds) {
  std::string_view first =
      early.substr(0, static_cast<size_t>(std::min<uint64_t>(early.size(), most)));
  WriteToFile(file, first);
  uint64_t missing = most - first.size();
  char piece[ReadPieceSize];
  while (missing > 0) {
    size_t got = ReadPiece(
        socket, piece, static_cast<size_t>(std::min<uint64_t>(sizeof piece, missing)), waitSeconds);
    if (got == 0) return;
    WriteToFile(file, {piece, got});
    missing -= got;
  }
}

void CopyChunkedBody(int socket, int file, std::string_view early) {
  ChunkedBody body;
  TakeChunkedPiece(body, file, early);
  char piece[ReadPieceSize];
  while (body.step != ChunkStep::Done) {
    size_t got = ReadPiece(socket, piece, sizeof piece, ReadLimitSeconds);
    if (got == 0) return;
    TakeChunkedPiece(body, file, {piece, got});
  }
}
