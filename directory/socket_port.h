#pragma once
// The few operating-system calls under the download's connection, one source file per platform;
// the request bytes, the waits and the limits above them are the same code everywhere. A socket
// is an int on both: Winsock's handles are kernel handles, which fit in 32 bits.
#include <cstddef>
#include <cstdint>
#include <string>

// A dotted IPv4 address as it stands, any other host by its first IPv4 address (network order).
bool LookUpIpv4(const std::string& host, uint32_t& address);

// A connected TCP socket whose sends and receives never block, or -1.
int ConnectIpv4(uint32_t address, uint16_t port);

enum class SocketWait { Ready, TimedOut, Failed };

// Waits up to timeoutMs for data, the peer's end, or an error on the socket.
SocketWait WaitUntilReadable(int socket, int timeoutMs);

// Bytes sent (a peer that has gone never raises a signal), or <= 0 when none could go now.
long SendSome(int socket, const char* bytes, size_t size);

// Bytes received, or <= 0 at the peer's end or on an error.
long ReceiveSome(int socket, char* into, size_t most);

void CloseSocket(int socket);
