#pragma once
// The tries that follow a failed connection, as the reconnect policy spaces them: used alike by
// the network reader for its connection and by the decoding thread for a whole source.
#include <functional>

#include "audio/sound/reconnect_policy.h"
#include "audio/sound/wait_limits.h"

// Waits as the policy says before every try and tries open until it succeeds. False when a stop
// was requested meanwhile or the server's certificate was refused (it is not tried again).
// audioLeft tells whether audio read ahead still plays.
bool RetryUntilOpen(ReconnectPolicy& policy, WaitLimits& limits, const std::function<bool()>& audioLeft,
                    const std::function<bool()>& open);
