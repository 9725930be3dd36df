/*
 * Reads encoded tones from the fixture directory and builds routes paced so that a tone's bytes
 * last its given seconds.
 */
#include "tests/audio/sound_fixtures.h"

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"

std::string FixturePath(const std::string& name) { return std::string(SOUND_FIXTURES) + "/" + name; }

std::string FixtureBytes(const std::string& name) {
  std::optional<std::string> bytes = ReadFileBytes(FixturePath(name));
  EXPECT_TRUE(bytes) << "fixture " << FixturePath(name) << " is missing: run the sound_fixtures test first";
  return bytes.value_or("");
}

StreamRoute LiveRoute(const std::string& name, const std::string& contentType, double seconds) {
  StreamRoute route;
  route.path = "/" + name;
  route.contentType = contentType;
  route.body = FixtureBytes(name);
  // A body of 320000 bytes and 20 seconds, for example, gives 16000 bytes per second.
  route.bytesPerSecond = static_cast<double>(route.body.size()) / seconds;
  return route;
}
