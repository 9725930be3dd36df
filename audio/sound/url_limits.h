#pragma once
// FFmpeg (5.1: http.c, tls.c) copies the parts of an http or https URL into buffers of fixed
// size and cuts, without a word, what does not fit: the request then names another resource,
// host or port than the URL does. Such a URL is refused instead, with these limits.
#include <cstddef>
#include <string>
#include <string_view>

// The path with its query, up to the fragment, which is never sent.
constexpr size_t FfmpegPathMost = 4095;
// The user name and password before the host.
constexpr size_t FfmpegUserInfoMost = 1023;
// "tcp://host:port" as the HTTP protocol hands it to TCP, or to TLS as "tls://host:port".
constexpr size_t FfmpegLowerUrlMost = 1023;
// "tcp://host:port" as TLS hands it to TCP.
constexpr size_t FfmpegTlsLowerUrlMost = 199;

// Why FFmpeg would not open url as written, for a failure text; empty when it keeps it whole
// (and for a URL that is neither http nor https, which FFmpeg refuses anyway).
std::string WhyFfmpegWouldCut(std::string_view url);
