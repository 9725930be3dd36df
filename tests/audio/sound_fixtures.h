#pragma once
// The encoded tones that make_fixtures.sh writes before the tests run, and routes that serve
// them as a radio server would.
#include <string>

#include "tests/support/stream_server.h"

// The bytes of a fixture by its file name; the test fails when it is missing.
std::string FixtureBytes(const std::string& name);

// The absolute path of a fixture.
std::string FixturePath(const std::string& name);

// The fixture served at /name at the real-time pace of its seconds of audio.
StreamRoute LiveRoute(const std::string& name, const std::string& contentType, double seconds);
