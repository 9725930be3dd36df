/*
 * The driver writes straight into the capture file, with no pipe between.
 */
#include "tests/audio/disk_audio_target.h"

std::string DiskAudioTarget(const std::string& captureFile) { return captureFile; }
