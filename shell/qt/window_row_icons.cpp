#include "shell/qt/window_row_icons.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/row_icon_file.h"

namespace {

std::array<QIcon, 2>& RowIcons() {
  static std::array<QIcon, 2> icons;
  return icons;
}

int DistanceFromRowIconSize(const IconFileEntry& entry) {
  return std::abs(entry.width - RowIconSize) + std::abs(entry.height - RowIconSize);
}

// An icon file may hold several sizes, and its directory says which: only the entry nearest to
// the small-icon size is decoded, so scaling (if any) loses least, and a directory that names one
// image thousands of times costs a single decode.
QImage NearestIconImage(std::string_view bytes) {
  std::vector<IconFileEntry> entries = IconFileEntries(bytes);
  const IconFileEntry* nearest = nullptr;
  for (const IconFileEntry& entry : entries) {
    if (nearest == nullptr || DistanceFromRowIconSize(entry) < DistanceFromRowIconSize(*nearest)) nearest = &entry;
  }
  if (nearest == nullptr) return {};
  // The reader gets an icon file of that entry alone: its directory, then its image.
  constexpr char directory[] = {0, 0, 1, 0, 1, 0};
  constexpr char imageOffset[] = {sizeof directory + 16, 0, 0, 0};
  QByteArray single(directory, sizeof directory);
  single.append(nearest->fields.data(), 12);
  single.append(imageOffset, sizeof imageOffset);
  single.append(nearest->image.data(), static_cast<qsizetype>(nearest->image.size()));
  QBuffer buffer;
  buffer.setData(single);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  // An icon file must be an icon: without the icon plugin no other reader may stand in.
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QIcon LoadRowIcon(const char* fileName) {
  std::string bytes = ReadRowIconFile(fileName);
  if (bytes.empty()) return QIcon();
  QImage image = bytes.starts_with("BM") ? QImage::fromData(QByteArray::fromStdString(bytes), "BMP")
                                         : NearestIconImage(bytes);
  if (image.isNull()) return QIcon();
  // Full colour before scaling: a 1-bit image keeps its format when scaled and comes out in
  // black and white noise instead of its two colours.
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.size() != QSize(RowIconSize, RowIconSize)) {
    image = image.scaled(RowIconSize, RowIconSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace

void LoadRowIcons() {
  RowIcons()[PlainStarIcon] = LoadRowIcon("star.ico");
  RowIcons()[LoudStarIcon] = LoadRowIcon("star_loud.ico");
}

QIcon RowIcon(ImageId image) {
  return image == PlainStarIcon || image == LoudStarIcon ? RowIcons()[image] : QIcon();
}

void ReleaseRowIcons() { RowIcons() = {}; }
