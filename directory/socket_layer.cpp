/*
 * Ignores SIGPIPE process-wide, so writing to a closed connection returns an error.
 */
#include "directory/socket_layer.h"

#include <csignal>

void StartSocketLayer() { std::signal(SIGPIPE, SIG_IGN); }
