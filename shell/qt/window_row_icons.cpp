#include "shell/qt/window_row_icons.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmap>
#include <array>
#include <cstdlib>

#include "shell/row_icon_file.h"

namespace {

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

QIcon LoadRowIcon(const char* fileName) {
  QByteArray bytes = QByteArray::fromStdString(ReadRowIconFile(fileName));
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
