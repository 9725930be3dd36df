#pragma once
// The names of the scratch files that a download writes before one takes its file's place: the
// file's own name followed by ".<process id>-<attempt>.part", beside it. One definition for
// making them and for knowing those that ended runs left behind from every other name.
#include <cstdint>
#include <optional>

#include "shell/cp1251.h"

// Names tried per file and process before no scratch file can be made; only leftovers of an
// earlier run with the same process id, or the files of a process with that id in another PID
// namespace, stand in the way, so a few are plenty.
inline constexpr int ScratchNameTries = 100;

// path followed by ".<processId>-<attempt>.part".
SystemString ScratchName(const SystemString& path, uint32_t processId, int attempt);

// The process id in name when name is exactly what ScratchName makes of fileName (both names
// without their folder) for some process and attempt: the id above 0 and the attempt below
// ScratchNameTries, each in decimal without leading zeros, letters compared exactly. Nothing
// for every other name.
std::optional<uint32_t> ScratchNameOwner(const SystemString& fileName, const SystemString& name);
