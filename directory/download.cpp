#include "directory/download.h"

#include "directory/http_body.h"
#include "directory/http_connection.h"
#include "directory/http_head.h"
#include "directory/http_limits.h"
#include "directory/http_url.h"
#include "directory/socket_port.h"

namespace {

// Steps from the response on: the head, the status test, the file, the body. The body goes to a
// scratch file that takes the place of path only at the end, so nothing at path is ever written
// through (a symlink, another hard link, a FIFO) and a false result leaves it as it was.
bool ReceiveIntoFile(int socket, const SystemString& path) {
  std::string received;
  size_t headLength = 0;
  if (!ReadHead(socket, received, headLength)) return false;
  std::string_view all = received;
  ResponseHead head = ParseHead(all.substr(0, headLength));
  if (!head.passed) return false;
  ScratchFile file;
  if (!CreateScratchFile(file, path)) return false;
  std::string_view early = all.substr(headLength);
  bool written;
  if (head.chunked) {
    written = CopyChunkedBody(socket, file, early);
  } else if (head.hasLength) {
    written = CopyBody(socket, file, early, head.length, ReadLimitSeconds);
  } else {
    written = CopyBody(socket, file, early, BodyLimit, SilenceLimitSeconds);
  }
  if (!written) {
    DiscardScratchFile(file);
    return false;
  }
  return ReplaceWithScratchFile(file);
}

}  // namespace

bool DownloadToFile(const std::string& url, const std::string& path) {
  return DownloadToSystemFile(url, SystemStringFromCp1251(path));
}

bool DownloadToSystemFile(const std::string& url, const SystemString& path) {
  // First of all, so that what killed runs left is gone before anything else is written.
  RemoveLeftScratchFiles(path);
  UrlParts parts;
  if (!SplitUrl(url, parts)) return false;
  int socket = OpenConnection(parts);
  if (socket < 0) return false;
  bool stored = SendRequest(socket, BuildRequest(parts)) && ReceiveIntoFile(socket, path);
  CloseSocket(socket);
  return stored;
}
