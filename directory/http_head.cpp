#include "directory/http_head.h"

#include "directory/http_connection.h"
#include "directory/http_limits.h"
#include "directory/text_ops.h"
#include "text/ascii.h"

namespace {

struct LineBounds {
  size_t end;   // where the line end begins
  size_t next;  // where the next line begins
};

// A line ends at CR, LF or CR LF. False while its end has not arrived: no end yet, or a CR at
// the very end of the data that may still get its LF.
bool FindLineEnd(std::string_view data, size_t from, bool dataEnded, LineBounds& line) {
  size_t end = data.find_first_of("\r\n", from);
  if (end == std::string_view::npos) return false;
  size_t next = end + 1;
  if (data[end] == '\r') {
    if (next == data.size() && !dataEnded) return false;
    if (next < data.size() && data[next] == '\n') ++next;
  }
  line = {end, next};
  return true;
}

// Length of the head: the status line, the header lines and the empty line behind them; npos
// while it has not all arrived. Once no more data can come, whatever arrived is the head.
size_t HeadLength(std::string_view data, bool dataEnded) {
  LineBounds line;
  size_t from = 0;
  bool statusLine = true;
  while (FindLineEnd(data, from, dataEnded, line)) {
    if (!statusLine && line.end == from) return line.next;
    statusLine = false;
    from = line.next;
  }
  return dataEnded ? data.size() : std::string_view::npos;
}

// The line at `from` of a complete head, without its end; moves `from` behind it.
std::string_view TakeLine(std::string_view head, size_t& from) {
  LineBounds line;
  if (!FindLineEnd(head, from, true, line)) line = {head.size(), head.size()};
  std::string_view text = head.substr(from, line.end - from);
  from = line.next;
  return text;
}

// A header's value, the blanks before it skipped.
std::string_view HeaderValue(std::string_view line, size_t nameLength) {
  size_t at = line.find_first_not_of(" \t", nameLength);
  return at == std::string_view::npos ? std::string_view{} : line.substr(at);
}

}  // namespace

ResponseHead ParseHead(std::string_view head) {
  constexpr std::string_view TransferEncoding = "transfer-encoding:";
  constexpr std::string_view ContentLength = "content-length:";
  ResponseHead parsed;
  size_t from = 0;
  std::string_view status = TakeLine(head, from);
  parsed.passed = FindText(status, "200", 1) > 0 || FindText(status, "302", 1) > 0;
  while (from < head.size()) {
    std::string_view line = TakeLine(head, from);
    if (line.empty()) break;
    if (StartsIgnoringCase(line, TransferEncoding)) {
      if (FindText(line, "chunked", 1) > 0) parsed.chunked = true;
    } else if (StartsIgnoringCase(line, ContentLength)) {
      parsed.hasLength = true;
      parsed.length = LeadingNumber(HeaderValue(line, ContentLength.size()), 10).value;
    }
  }
  return parsed;
}

bool ReadHead(int socket, std::string& received, size_t& headLength) {
  char piece[ReadPieceSize];
  for (;;) {
    size_t got = ReadPiece(socket, piece, sizeof piece, ReadLimitSeconds);
    received.append(piece, got);
    if (received.empty()) return false;
    headLength = HeadLength(received, got == 0);
    if (headLength != std::string_view::npos) return headLength <= HeadLimit;
    if (received.size() > HeadLimit) return false;
  }
}
