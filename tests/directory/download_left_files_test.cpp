// The scratch files that killed runs left beside a download's file: the next download removes
// those of its own file's name that nobody writes, whatever its answer and whatever process id
// their names hold (one that has ended, one that runs, this process's own), and leaves every
// other name as it was: a scratch file still written (here one of this very process), names of
// another form or of another file, a folder, a symlink (and what it points to), a scratch file
// in another folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "directory/download.h"
#include "shell/cp1251.h"
#include "shell/file_port.h"
#include "shell/scratch_name.h"
#include "tests/directory/download_checks.h"
#include "tests/directory/process_ids.h"
#include "tests/support/scripted_server.h"
#include "tests/support/working_directory.h"

namespace {

namespace fs = std::filesystem;

// Checks the cleanup of scratch files at two levels: first the parser that reads a process id out
// of a name, then a real download in a folder full of leftovers. The second test expands one table
// of name patterns twice with the same ids, once to create the entries and once to see which
// survived. It also compares the folder's complete list of names with an expected set built along
// the way. The helper here converts character by character, so it suits ASCII text only.
SystemString Ascii(std::string_view text) { return SystemString(text.begin(), text.end()); }

TEST(ScratchName, HasAnOwnerOnlyInTheNamesItMakes) {
  struct Case {
    const char* name;
    std::optional<uint32_t> owner;
  };
  // Near misses matter as much as matches: 4294967295 is the largest 32-bit id and 4294967296 no
  // longer fits, while 01234 and 00 carry leading zeros that a made name does not have. The file's
  // name and the ending must match in case too.
  const Case cases[] = {
      {"Temp.txt.1234-0.part", 1234},
      {"Temp.txt.1-99.part", 1},
      {"Temp.txt.4294967295-7.part", 4294967295u},
      {"Temp.txt.4294967296-7.part", std::nullopt},
      {"Temp.txt.0-0.part", std::nullopt},
      {"Temp.txt.01234-0.part", std::nullopt},
      {"Temp.txt.1234-00.part", std::nullopt},
      {"Temp.txt.1234-100.part", std::nullopt},
      {"Temp.txt.1234-0.part.old", std::nullopt},
      {"Temp.txt.1234-0.PART", std::nullopt},
      {"Temp.txt.1234.part", std::nullopt},
      {"Temp.txt.-0.part", std::nullopt},
      {"Temp.txt.+12-0.part", std::nullopt},
      {"Temp.txt.1234-0", std::nullopt},
      {"temp.txt.1234-0.part", std::nullopt},
      {"xTemp.txt.1234-0.part", std::nullopt},
      {"Temp.txtx.1234-0.part", std::nullopt},
      {"Temp.pls.1234-0.part", std::nullopt},
      {"Temp.txt", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ScratchNameOwner(Ascii("Temp.txt"), Ascii(c.name)), c.owner) << c.name;
  // Round trip: a name made for the smallest, an ordinary and the largest id must give that id
  // back, at both the first and the last attempt number.
  for (uint32_t processId : {1u, 4077u, 4294967295u}) {
    for (int attempt : {0, ScratchNameTries - 1}) {
      SystemString name = ScratchName(Ascii("Temp.txt"), processId, attempt);
      EXPECT_EQ(ScratchNameOwner(Ascii("Temp.txt"), name), processId) << processId << "-" << attempt;
    }
  }
  // The rest of this name is well formed, so only the empty file name can be the reason for having
  // no owner.
  EXPECT_EQ(ScratchNameOwner(Ascii(""), Ascii(".1234-0.part")), std::nullopt) << "a file without a name";
}

// Written: a scratch file that this process writes meanwhile, the one CreateScratchFile makes
// next; the rest are left as they are.
enum class Kind { File, Written, Folder, Symlink };

// A name a killed run or someone else left: "{name}" stands for the download's file name,
// "{ended}" for the id of a process that has ended, "{running}" for one that runs, "{this}" for
// this process's own.
struct LeftEntry {
  std::string pattern;
  Kind kind;
  // Whether the next download must delete the entry; this holds for a 404 just as for a stored
  // page.
  bool removed;
};

std::vector<LeftEntry> LeftEntries() {
  return {
    {"{name}.{ended}-0.part", Kind::File, true},
    {"{name}.{ended}-99.part", Kind::File, true},
    {"{name}.{running}-0.part", Kind::File, true},
    {"{name}.{this}-0.part", Kind::File, true},
    {"{name}.{this}-1.part", Kind::Written, false},
    {"{name}.{ended}-100.part", Kind::File, false},
    {"{name}.0{ended}-1.part", Kind::File, false},
    {"{name}.{ended}-01.part", Kind::File, false},
    {"{name}.{ended}-2.part.old", Kind::File, false},
    {"{name}.{ended}-3.PART", Kind::File, false},
    {"{name}.{ended}.part", Kind::File, false},
    {"{name}x.{ended}-4.part", Kind::File, false},
    {"x{name}.{ended}-5.part", Kind::File, false},
    {"other.{ended}-6.part", Kind::File, false},
    {"{name}.{ended}-7.part", Kind::Folder, false},
    {"sub/{name}.{ended}-8.part", Kind::File, false},
  // Under Wine a symlink made from Windows is not made at all, and a Linux one reads as a plain
  // file, so only the Linux build can show this case.
#ifndef _WIN32
    {"{name}.{ended}-9.part", Kind::Symlink, false},
#endif
  };
}

// Copies the pattern and replaces each known field; an unknown field would vanish without a trace.
// With the name Temp.txt and the ended id 1234, "{name}.0{ended}-1.part" becomes
// "Temp.txt.01234-1.part".
SystemString Expand(const std::string& pattern, const SystemString& name, uint32_t ended, uint32_t running) {
  SystemString result;
  for (size_t at = 0; at < pattern.size();) {
    size_t close = pattern.find('}', at);
    if (pattern[at] == '{' && close != std::string::npos) {
      std::string field = pattern.substr(at + 1, close - at - 1);
      if (field == "name") result += name;
      if (field == "ended") result += Ascii(std::to_string(ended));
      if (field == "running") result += Ascii(std::to_string(running));
      if (field == "this") result += Ascii(std::to_string(ThisProcessId()));
      at = close + 1;
    } else {
      result += static_cast<SystemString::value_type>(pattern[at++]);
    }
  }
  return result;
}

const std::string OutsideBytes = "a file that a symlink points at\n";
const std::string LeftBytes = "what a killed run wrote\n";
const std::string Body = BodyBytes(5000);

// A Written entry's scratch file goes to written, open until the case ends.
void Make(const fs::path& path, Kind kind, const SystemString& name, std::vector<ScratchFile>& written) {
  fs::create_directories(path.parent_path().empty() ? fs::path(".") : path.parent_path());
  if (kind == Kind::Written) {
    ScratchFile scratch;
    if (CreateScratchFile(scratch, name) && WriteToScratchFile(scratch, LeftBytes)) written.push_back(scratch);
    if (scratch.scratchPath != path.native()) fs::remove(scratch.scratchPath);
  } else if (kind == Kind::Folder) {
    fs::create_directory(path);
  } else if (kind == Kind::Symlink) {
    fs::create_symlink(fs::path("outside") / "target", path);
  } else {
    std::ofstream(path, std::ios::binary) << LeftBytes;
  }
}

bool IsKind(const fs::path& path, Kind kind) {
  std::error_code error;
  fs::file_type type = fs::symlink_status(path, error).type();
  switch (kind) {
    case Kind::File:
    case Kind::Written: return type == fs::file_type::regular;
    case Kind::Folder: return type == fs::file_type::directory;
    case Kind::Symlink: return type == fs::file_type::symlink;
  }
  return false;
}

// A file that cannot be opened reads as empty, which differs from the non-empty bytes the test
// expects.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lists the top level only, so what lies inside "sub" and "outside" has to be checked separately.
std::set<SystemString> NamesHere() {
  std::set<SystemString> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(".")) names.insert(entry.path().filename().native());
  return names;
}

struct DownloadCase {
  const char* name;
  std::string fileName;  // Windows-1251 bytes
  bool found;            // the server answers with the page, else with 404
};

TEST(DownloadLeftFiles, GoOnlyWhenTheyAreOfThisFileAndNobodyWritesThem) {
  const uint32_t ended = EndedProcessId();
  ASSERT_NE(ended, 0u) << "no process could be started and ended";
  const RunningProcess running;
  ASSERT_NE(running.Id(), 0u) << "no process could be started";
  const DownloadCase cases[] = {
      {"page", "Temp.txt", true},
      {"refused page", "Temp.txt", false},
      {"page under a Cyrillic name", Cp1251("страница.txt"), true},
      {"refused page under a Cyrillic name", Cp1251("страница.txt"), false},
  };
  for (const DownloadCase& c : cases) {
    TemporaryWorkingDirectory directory;
    ASSERT_TRUE(directory.Ready()) << directory.Error();
    const SystemString name = SystemStringFromCp1251(c.fileName);
    fs::create_directory("outside");
    std::ofstream(fs::path("outside") / "target", std::ios::binary) << OutsideBytes;
    std::set<SystemString> expected = {Ascii("outside"), Ascii("sub")};
    if (c.found) expected.insert(name);
    std::vector<ScratchFile> written;
    for (const LeftEntry& entry : LeftEntries()) {
      fs::path path = Expand(entry.pattern, name, ended, running.Id());
      Make(path, entry.kind, name, written);
      ASSERT_TRUE(IsKind(path, entry.kind)) << entry.pattern << " could not be made";
      if (!entry.removed && !path.has_parent_path()) expected.insert(path.native());
    }

    std::string response = c.found ? "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n\r\n" + Body
                                   : "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone";
    loopback::ScriptedServer server({loopback::Write(response)});
    ASSERT_TRUE(server.Listening()) << server.Error();
    EXPECT_EQ(DownloadToFile(server.Url("/page"), c.fileName), c.found) << c.name;
    server.Stop();

    for (const LeftEntry& entry : LeftEntries()) {
      fs::path path = Expand(entry.pattern, name, ended, running.Id());
      if (entry.removed) {
        std::error_code error;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path, error))) << c.name << ": " << entry.pattern << " stayed";
      } else {
        EXPECT_TRUE(IsKind(path, entry.kind)) << c.name << ": " << entry.pattern << " was changed";
        if (entry.kind == Kind::File) {
          EXPECT_EQ(ReadAll(path), LeftBytes) << c.name << ": " << entry.pattern;
        }
      }
    }
    EXPECT_EQ(ReadAll(fs::path("outside") / "target"), OutsideBytes) << c.name << ": the symlink's target changed";
    EXPECT_TRUE(NamesHere() == expected) << c.name << ": other names than expected beside the file";
    for (ScratchFile& scratch : written) DiscardScratchFile(scratch);
    if (c.found) {
      EXPECT_TRUE(HoldsBytes(ReadAll(name), Body)) << c.name;
    }
  }
}

}  // namespace
