// The exact bytes DownloadToFile sends, as a scripted loopback server records them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "directory/download.h"
#include "shell/cp1251.h"
#include "tests/directory/download_checks.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scripted_server.h"
#include "tests/support/working_directory.h"

namespace {

struct RequestCase {
  std::string name;
  std::string url;      // "{port}" stands for the server's port
  std::string request;  // every byte the server must receive, and nothing else
};

std::string RequestFor(const std::string& target, const std::string& host) {
  return "GET " + target + " HTTP/1.1\r\nAccept: */*\r\nHost: " + host +
         "\r\nConnection: close\r\n\r\n";
}

const std::string Here = "127.0.0.1:{port}";

std::vector<RequestCase> RequestCases() {
  const std::string longPath(5000, 'p');
  return {
      {"PlainUrl", "http://127.0.0.1:{port}/radio/Jazz", RequestFor("/radio/Jazz", Here)},
      {"UserInformationIsNeverSent", "http://user:secret@127.0.0.1:{port}/radio/Rock",
       RequestFor("/radio/Rock", Here)},
      {"NoPathAfterTheHost", "http://127.0.0.1:{port}", RequestFor("/", Here)},
      {"OnlyASlashAfterTheHost", "http://127.0.0.1:{port}/", RequestFor("/", Here)},
      {"BlankColonAndAtInTheQuery", "http://127.0.0.1:{port}/list?q=a b:c@d&user=x@y:80",
       RequestFor("/list?q=a b:c@d&user=x@y:80", Here)},
      {"NothingIsDecodedOrEncoded", "http://127.0.0.1:{port}/a%20b/" + Cp1251("Джаз") + "?x=%7E",
       RequestFor("/a%20b/" + Cp1251("Джаз") + "?x=%7E", Here)},
      {"SchemeIsNotExamined", "icy://127.0.0.1:{port}/stream", RequestFor("/stream", Here)},
      {"PortIsSentInDecimal", "http://127.0.0.1:0{port}/x", RequestFor("/x", Here)},
      {"PathLongerThanAnyBuffer", "http://127.0.0.1:{port}/" + longPath,
       RequestFor("/" + longPath, Here)},
  };
}

class RequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestTest, SendsExactlyTheFourLinesAndTheEmptyLine) {
  const RequestCase& c = GetParam();
  TemporaryWorkingDirectory dir;
  ASSERT_TRUE(dir.Ready()) << dir.Error();
  loopback::ScriptedServer server(
      {loopback::Write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
  ASSERT_TRUE(server.Listening()) << server.Error();

  EXPECT_TRUE(DownloadToFile(WithPort(c.url, server.Port()), "Temp.txt"));
  const auto& served = server.Finish();

  ASSERT_EQ(served.size(), 1u);
  EXPECT_EQ(served[0].received, WithPort(c.request, server.Port()));
  EXPECT_TRUE(served[0].clientClosed);
  EXPECT_EQ(ReadFileBytes("Temp.txt"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestTest, ::testing::ValuesIn(RequestCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

}  // namespace
