#include "directory/download.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <thread>

#include "directory/text_ops.h"

namespace {

// Every limit is counted in whole seconds of a clock that never jumps: a wait ends once the
// seconds count has moved on by the limit since the wait began, so a 10-second limit lasts
// between 9 and 10 seconds and a 1-second limit ends at the next change of the second.
constexpr int SendLimitSeconds = 10;
constexpr int ReadLimitSeconds = 10;
constexpr int SilenceLimitSeconds = 1;  // a body without length or chunking ends after this silence
constexpr int PollIntervalMs = 100;     // a wait looks for data at once and then this often
constexpr auto SendRetryDelay = std::chrono::milliseconds(50);  // after a send that failed
// No read asks for more, so the body never sits whole in memory.
constexpr size_t ReadPieceSize = 1024;
constexpr size_t HeadLimit = 64 * 1024;           // a longer response head is refused
constexpr uint64_t SilentBodyLimit = 1000000000;  // bytes of a body without length or chunking
constexpr uint16_t DefaultPort = 80;

int64_t WholeSeconds() {
  auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(sinceStart).count();
}

struct UrlParts {
  std::string host;  // as written in the URL
  uint16_t port = DefaultPort;
  std::string path;  // everything behind the first "/" after the host, query included
};

struct ResponseHead {
  bool passed = false;     // the status line holds "200" or "302"
  bool chunked = false;    // Transfer-Encoding holds "chunked"; wins over a Content-Length
  bool hasLength = false;  // a Content-Length line was there
  uint64_t length = 0;
};

// ---- The URL and the request ----

// A decimal port; an empty one means 80. Anything else than digits up to 65535 is no port.
bool ParsePort(std::string_view text, uint16_t& port) {
  if (text.empty()) return true;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
    if (value > UINT16_MAX) return false;
  }
  port = static_cast<uint16_t>(value);
  return true;
}

bool SplitUrl(std::string_view url, UrlParts& parts) {
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return false;
  std::string_view rest = url.substr(schemeEnd + 3);
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  if (slash != std::string_view::npos) parts.path = rest.substr(slash + 1);
  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);  // user information
  size_t colon = authority.find(':');
  parts.host = authority.substr(0, colon);
  if (parts.host.empty()) return false;
  return colon == std::string_view::npos || ParsePort(authority.substr(colon + 1), parts.port);
}

std::string BuildRequest(const UrlParts& parts) {
  std::string request = "GET /" + parts.path + " HTTP/1.1\r\nAccept: */*\r\nHost: " + parts.host;
  if (parts.port != DefaultPort) request += ":" + std::to_string(parts.port);
  request += "\r\nConnection: close\r\n\r\n";
  return request;
}

// ---- The connection ----

// A dotted IPv4 address as it stands, any other host by its first IPv4 address.
bool FindAddress(const std::string& host, in_addr& address) {
  if (inet_pton(AF_INET, host.c_str(), &address) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
  bool any = found != nullptr;
  if (any) address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return any;
}

// A signal during connect() leaves the connection being made; wait for its outcome.
bool FinishInterruptedConnect(int socket) {
  pollfd watch{socket, POLLOUT, 0};
  while (poll(&watch, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// The connected socket, or -1.
int OpenConnection(const UrlParts& parts) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(parts.port);
  if (!FindAddress(parts.host, address.sin_addr)) return -1;
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  bool connected =
      connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
      (errno == EINTR && FinishInterruptedConnect(socket));
  if (connected) return socket;
  close(socket);
  return -1;
}

// The rest goes out after a partial send; a failed send is tried again a little later.
bool SendRequest(int socket, std::string_view request) {
  const int64_t began = WholeSeconds();
  for (;;) {
    ssize_t sent = send(socket, request.data(), request.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) request.remove_prefix(static_cast<size_t>(sent));
    if (request.empty()) return true;
    if (WholeSeconds() - began >= SendLimitSeconds) return false;
    if (sent <= 0) std::this_thread::sleep_for(SendRetryDelay);
  }
}

// True once something can be read, or the connection has ended or failed; false when the limit
// ran out first.
bool WaitForData(int socket, int limitSeconds) {
  const int64_t began = WholeSeconds();
  pollfd watch{socket, POLLIN, 0};
  for (int timeoutMs = 0;; timeoutMs = PollIntervalMs) {
    int ready = poll(&watch, 1, timeoutMs);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
    if (WholeSeconds() - began >= limitSeconds) return false;
  }
}

// Up to `most` bytes into `into`. 0 when the wait ran out, the read failed or the server closed
// the connection: in each case no more data will come for this response.
size_t ReadPiece(int socket, char* into, size_t most, int limitSeconds) {
  if (!WaitForData(socket, limitSeconds)) return 0;
  ssize_t got;
  do {
    got = recv(socket, into, most, 0);
  } while (got < 0 && errno == EINTR);
  return got > 0 ? static_cast<size_t>(got) : 0;
}

// ---- The response head ----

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

bool StartsWithAnyCase(std::string_view line, std::string_view lowerCaseName) {
  if (line.size() < lowerCaseName.size()) return false;
  for (size_t i = 0; i < lowerCaseName.size(); ++i) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerCaseName[i]) return false;
  }
  return true;
}

// The decimal number at the start of text, blanks before it skipped; 0 without digits, and
// as large as can be held when it is larger.
uint64_t LeadingDecimal(std::string_view text) {
  size_t at = text.find_first_not_of(" \t");
  uint64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    auto digit = static_cast<uint64_t>(text[at] - '0');
    value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
  }
  return value;
}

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
    if (StartsWithAnyCase(line, TransferEncoding)) {
      if (FindText(line, "chunked", 1) > 0) parsed.chunked = true;
    } else if (StartsWithAnyCase(line, ContentLength)) {
      parsed.hasLength = true;
      parsed.length = LeadingDecimal(line.substr(ContentLength.size()));
    }
  }
  return parsed;
}

// Reads until the head has ended, at most HeadLimit bytes of it; a head may come in any number
// of pieces. False when nothing arrived or the head is too long. `received` then holds the head
// and the first bytes of the body.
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

// ---- The body ----

// A write that fails goes unnoticed: the download carries on and stores what it can.
void WriteToFile(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(file, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

// At most `most` bytes, each read asking for no more than is still missing; ends early when a
// wait of `waitSeconds` runs out or the server closes.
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

// Chunked transfer coding, taken byte by byte as pieces arrive: a size line in hexadecimal
// (anything behind the digits, such as ";extensions", is skipped up to its LF), that many data
// bytes, then the rest of that line. Only data bytes reach the file; size 0 ends the body.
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

// Steps from the response on: the head, the status test, the file, the body.
bool ReceiveIntoFile(int socket, const std::string& path) {
  std::string received;
  size_t headLength = 0;
  if (!ReadHead(socket, received, headLength)) return false;
  std::string_view all = received;
  ResponseHead head = ParseHead(all.substr(0, headLength));
  if (!head.passed) return false;
  int file = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (file < 0) return false;
  std::string_view early = all.substr(headLength);
  if (head.chunked) {
    CopyChunkedBody(socket, file, early);
  } else if (head.hasLength) {
    CopyBody(socket, file, early, head.length, ReadLimitSeconds);
  } else {
    CopyBody(socket, file, early, SilentBodyLimit, SilenceLimitSeconds);
  }
  close(file);
  return true;
}

}  // namespace

bool DownloadToFile(const std::string& url, const std::string& path) {
  UrlParts parts;
  if (!SplitUrl(url, parts)) return false;
  int socket = OpenConnection(parts);
  if (socket < 0) return false;
  bool stored = SendRequest(socket, BuildRequest(parts)) && ReceiveIntoFile(socket, path);
  close(socket);
  return stored;
}
