#pragma once
// Process-wide socket set-up, done once at start-up before any download: a peer that closes
// early must end a send with an error, not the process with SIGPIPE.
void StartSocketLayer();
