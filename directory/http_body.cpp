/*
 * Unpacks a response body into the scratch file as pieces come off the socket. Both copy functions
 * first use up the bytes that came with the head, then read on until the body is complete, a read
 * brings nothing or a write fails. For chunks, one ChunkedBody carries the parsing state from
 * piece to piece, so a piece may end anywhere, even inside a size line.
 */
#include "directory/http_body.h"

#include <algorithm>

#include "directory/http_connection.h"
#include "directory/http_limits.h"
#include "text/ascii.h"

namespace {

enum class ChunkStep { SizeDigits, SizeLineRest, Data, DataLineEnd, Done };

struct ChunkedBody {
  ChunkStep step = ChunkStep::SizeDigits;
  uint64_t size = 0;          // the size read so far, then the data bytes still to come
  uint64_t room = BodyLimit;  // data bytes the file may still take, over all chunks
};

// Takes one byte outside the chunk data. For "1a;x" and an LF, the digits give 1 * 16 + 10 = 26,
// ";" ends them and the LF opens 26 data bytes.
void TakeFramingByte(ChunkedBody& body, char byte) {
  switch (body.step) {
    case ChunkStep::SizeDigits:
      if (int digit = AsciiDigit(byte, 16); digit >= 0) {
        body.size = AppendDigit(body.size, digit, 16);
        return;
      }
      body.step = ChunkStep::SizeLineRest;
      // The byte that ends the digits may itself be the LF, so it is tested here too.
      [[fallthrough]];
    case ChunkStep::SizeLineRest:
      if (byte == '\n') body.step = body.size == 0 ? ChunkStep::Done : ChunkStep::Data;
      return;
    case ChunkStep::DataLineEnd:
      // Step and size start afresh for the next chunk; room is carried over, so the cap counts the
      // whole body.
      if (byte == '\n') body = ChunkedBody{.room = body.room};
      return;
    case ChunkStep::Data:
    case ChunkStep::Done:
      return;
  }
}

// False when a write failed.
bool TakeChunkedPiece(ChunkedBody& body, ScratchFile& file, std::string_view bytes) {
  while (!bytes.empty() && body.step != ChunkStep::Done) {
    if (body.step == ChunkStep::Data) {
      size_t count = static_cast<size_t>(std::min<uint64_t>(bytes.size(), body.size));
      count = static_cast<size_t>(std::min<uint64_t>(count, body.room));
      if (!WriteToScratchFile(file, bytes.substr(0, count))) return false;
      bytes.remove_prefix(count);
      body.size -= count;
      body.room -= count;
      // At the cap the body ends as if cut short, whatever its chunks still announce.
      if (body.room == 0) body.step = ChunkStep::Done;
      else if (body.size == 0) body.step = ChunkStep::DataLineEnd;
    } else {
      TakeFramingByte(body, bytes.front());
      bytes.remove_prefix(1);
    }
  }
  return true;
}

}  // namespace

bool CopyBody(int socket, ScratchFile& file, std::string_view early, uint64_t most,
              int waitSeconds) {
  most = std::min(most, BodyLimit);
  std::string_view first =
      early.substr(0, static_cast<size_t>(std::min<uint64_t>(early.size(), most)));
  if (!WriteToScratchFile(file, first)) return false;
  uint64_t missing = most - first.size();
  char piece[ReadPieceSize];
  while (missing > 0) {
    size_t got = ReadPiece(
        socket, piece, static_cast<size_t>(std::min<uint64_t>(sizeof piece, missing)), waitSeconds);
    // A wait that ran out or a closed connection still gives true: the file keeps what arrived.
    if (got == 0) return true;
    if (!WriteToScratchFile(file, {piece, got})) return false;
    missing -= got;
  }
  return true;
}

bool CopyChunkedBody(int socket, ScratchFile& file, std::string_view early) {
  ChunkedBody body;
  // If early already holds the closing chunk, the loop below makes no read.
  if (!TakeChunkedPiece(body, file, early)) return false;
  char piece[ReadPieceSize];
  while (body.step != ChunkStep::Done) {
    size_t got = ReadPiece(socket, piece, sizeof piece, ReadLimitSeconds);
    if (got == 0) return true;
    if (!TakeChunkedPiece(body, file, {piece, got})) return false;
  }
  return true;
}
