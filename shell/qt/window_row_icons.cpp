#include "shell/qt/window_row_icons.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <array>
#include <cstdlib>

#include "shell/file_port.h"

namespace {

// Even a 4096 x 4096 picture in full colour, stored as a plain bitmap (48 MiB), is still read and
// scaled down; a larger file is not taken for an icon and not read, so memory stays bounded.
constexpr uint64_t IconFileLimit = 64 << 20;

std::array<QIcon, 2>& RowIcons() {
  static std::array<QIcon, 2> icons;
  return icons;
}

// An icon file may hold several sizes; the one nearest to the small-icon size is taken, so
// scaling (if any) loses least.
QImage NearestIconImage(const QByteArray& bytes) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  // An icon file must be an icon: without the icon plugin no other reader may stand in.
  reader.setAutoDetectImageFormat(false);
  QImage nearest;
  for (QImage image = reader.read(); !image.isNull(); image = reader.read()) {
    int distance = std::abs(image.width() - RowIconSize) + std::abs(image.height() - RowIconSize);
    int nearestDistance = std::abs(nearest.width() - RowIconSize) + std::abs(nearest.height() - RowIconSize);
    if (nearest.isNull() || distance < nearestDistance) nearest = image;
    if (!reader.jumpToNextImage()) break;
  }
  return nearest;
}

// The whole file, or nothing when it cannot be read: missing, not a regular file, or above the
// limit. A file that shrinks meanwhile gives what it still holds.
QByteArray IconFileBytes(const char* fileName) {
  FileHandle file = OpenFileForReading(fileName);
  if (file == NoFile) return {};
  QByteArray bytes;
  uint64_t size = FileSize(file);
  if (size <= IconFileLimit) {
    bytes.resize(static_cast<qsizetype>(size));
    qsizetype got = 0;
    while (got < bytes.size()) {
      size_t read = ReadFromFile(file, bytes.data() + got, static_cast<size_t>(bytes.size() - got));
      if (read == 0) break;
      got += static_cast<qsizetype>(read);
    }
    bytes.truncate(got);
  }
  CloseFile(file);
  return bytes;
}

QIcon LoadRowIcon(const char* fileName) {
  QByteArray bytes = IconFileBytes(fileName);
  if (bytes.isEmpty()) return QIcon();
  QImage image = bytes.startsWith("BM") ? QImage::fromData(bytes, "BMP") : NearestIconImage(bytes);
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
