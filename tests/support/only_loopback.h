#pragma once
// Whether loopback is this machine's only network interface, as inside tests/support/in-private-net:
// tests that look up host names or use port 80 run nowhere else.
bool OnlyLoopbackExists();
