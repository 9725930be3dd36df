#pragma once
// Where SDL's disk driver is told to write so that the capture file grows with what is played.
#include <string>

// The path to give SDL_DISKAUDIOFILE for captureFile, once per process.
std::string DiskAudioTarget(const std::string& captureFile);
