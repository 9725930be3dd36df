#pragma once
// Icon files made at test time for both window layers' row icon tests.
#include <cstdint>
#include <string>
#include <vector>

struct SquareImage {
  int side;      // 1 to 256 pixels
  uint32_t rgb;  // 0xRRGGBB, opaque
};

// An icon file of square images in one colour each, stored as 32-bit bitmaps with their masks,
// whose directory names each image times over (an image's entries one after the other).
inline std::string IconFileBytes(const std::vector<SquareImage>& images, int times = 1) {
  auto little = [](uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
  };
  std::string entries, pixels;
  const auto imagesStart = static_cast<uint32_t>(6 + 16 * images.size() * static_cast<size_t>(times));
  for (const SquareImage& square : images) {
    const auto side = static_cast<uint32_t>(square.side);
    std::string image = little(40, 4) + little(side, 4) + little(2 * side, 4) + little(1, 2) + little(32, 2) +
                        std::string(24, '\0');
    for (uint32_t i = 0; i < side * side; ++i) image += little(square.rgb | 0xFF000000u, 4);
    image += std::string((side + 31) / 32 * 4 * side, '\0');  // the mask: all drawn
    const std::string entry = std::string(2, static_cast<char>(side & 0xFF)) + std::string(2, '\0') + little(1, 2) +
                              little(32, 2) + little(static_cast<uint32_t>(image.size()), 4) +
                              little(imagesStart + static_cast<uint32_t>(pixels.size()), 4);
    for (int i = 0; i < times; ++i) entries += entry;
    pixels += image;
  }
  return little(0, 2) + little(1, 2) + little(static_cast<uint32_t>(images.size()) * static_cast<uint32_t>(times), 2) +
         entries + pixels;
}
