#include "directory/download.h"

#include <fcntl.h>
#include <unistd.h>

#include "directory/http_body.h"
#include "directory/http_connection.h"
#include "directory/http_head.h"
#include "directory/http_limits.h"
#include "directory/http_url.h"
#include "directory/socket_port.h"

namespace {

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
  CloseSocket(socket);
  return stored;
}
