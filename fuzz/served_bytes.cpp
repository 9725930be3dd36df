/*
 * Turns a fuzz input into a loopback server's script of writes, pauses and a close.
 * TakeServedBytes draws the cuts and the bytes, and PiecesScript makes the script of them.
 * BodiesAsFarAsPieces walks that script to list what a client may have received.
 */
#include "fuzz/served_bytes.h"

#include <algorithm>
#include <cstdint>

std::vector<size_t> TakeCuts(FuzzedDataProvider& input) {
  std::vector<size_t> cuts(input.ConsumeIntegralInRange(0, MaxCuts));
  for (size_t& cut : cuts) cut = input.ConsumeIntegral<uint16_t>();
  return cuts;
}

ServedBytes PiecesScript(std::string bytes, std::vector<size_t> cuts) {
  ServedBytes served{std::move(bytes), {}};
  // The + 1 lets a cut fall at the very end and keeps the divisor above zero for empty bytes: with
  // 10 bytes, 25 becomes 3.
  for (size_t& cut : cuts) cut %= served.bytes.size() + 1;
  std::sort(cuts.begin(), cuts.end());
  cuts.push_back(served.bytes.size());
  size_t from = 0;
  for (size_t cut : cuts) {
    // A cut at 0 or a repeated one would make an empty piece.
    if (cut == from) continue;
    if (from > 0) served.script.push_back(loopback::Pause(PieceGapMs));
    served.script.push_back(loopback::Write(served.bytes.substr(from, cut - from)));
    from = cut;
  }
  served.script.push_back(loopback::Close());
  return served;
}

std::vector<std::string_view> BodiesAsFarAsPieces(const ServedBytes& served, size_t headSize) {
  std::vector<std::string_view> bodies;
  std::string_view all = served.bytes;
  size_t end = 0;
  for (const loopback::Step& step : served.script) {
    if (step.kind != loopback::Step::Kind::Write) continue;
    end += step.bytes.size();
    // With a head of 50, pieces ending at 20, 50 and 80 give bodies of 0 and 30 bytes.
    if (end >= headSize) bodies.push_back(all.substr(headSize, end - headSize));
  }
  if (bodies.empty()) bodies.push_back({});
  return bodies;
}

ServedBytes TakeServedBytes(FuzzedDataProvider& input, std::string_view head) {
  // The cuts come first because the next line uses up the input.
  std::vector<size_t> cuts = TakeCuts(input);
  return PiecesScript(std::string(head) + input.ConsumeRemainingBytesAsString(), std::move(cuts));
}

loopback::ServerOptions FuzzServerOptions(uint16_t port, int connections) {
  loopback::ServerOptions options;
  options.port = port;
  options.connections = connections;
  options.acceptWaitMs = 30000;
  options.requestWaitMs = 2000;
  options.drainWaitMs = 30000;
  return options;
}
