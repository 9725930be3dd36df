#pragma once
// Process-wide socket set-up, done once at start-up before any download, and its end at shutdown.
void StartSocketLayer();
void EndSocketLayer();
