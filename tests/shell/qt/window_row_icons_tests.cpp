// Loading the row icons from the working folder: every kind of file, and what the rows show.
#include <QAbstractItemView>
#include <QBuffer>
#include <QIcon>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "shell/qt/window_access.h"
#include "tests/shell/icon_file_bytes.h"
#include "tests/shell/qt/window_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string ImageBytes(QSize size, QColor colour, const char* format,
                       QImage::Format pixels = QImage::Format_ARGB32) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  image = image.convertToFormat(pixels, {colour.rgb(), colour.rgb()});
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

// Runs LoadRowIcons in a folder of its own holding the given files (a null text: no file).
class RowIconsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    folder_ = fs::temp_directory_path() / ("efirator-icons-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    previous_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
    WindowTest::TearDown();
  }

  void LoadIcons(const std::optional<std::string>& plain, const std::optional<std::string>& loud) {
    for (const char* name : {"star.ico", "star_loud.ico"}) fs::remove(folder_ / name);
    if (plain) std::ofstream(folder_ / "star.ico", std::ios::binary) << *plain;
    if (loud) std::ofstream(folder_ / "star_loud.ico", std::ios::binary) << *loud;
    fs::current_path(folder_);
    LoadRowIcons();
    fs::current_path(previous_);
  }

  fs::path folder_;
  fs::path previous_;
};

// The colour in the middle of the row's icon, or nothing when the row carries none.
std::optional<QColor> IconColour(int list, int row) {
  auto* view = static_cast<QAbstractItemView*>(WidgetObject(list));
  QVariant decoration = view->model()->index(row, 0).data(Qt::DecorationRole);
  if (!decoration.isValid()) return std::nullopt;
  QImage image = decoration.value<QIcon>().pixmap(16, 16).toImage();
  EXPECT_EQ(image.size(), QSize(16, 16));
  return image.pixelColor(8, 8);
}

struct IconCase {
  const char* name;
  std::optional<std::string> file;  // star.ico
  std::optional<QColor> shown;      // what a row with PlainStarIcon shows
};

TEST_F(RowIconsTest, EachKindOfFile) {
  const QColor green(0, 200, 0);
  const IconCase cases[] = {
      {"missing", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt},
      {"garbage", "this is not an image at all", std::nullopt},
      {"icon", ImageBytes({16, 16}, Qt::red, "ICO"), QColor(Qt::red)},
      {"larger icon, scaled", ImageBytes({32, 32}, Qt::red, "ICO"), QColor(Qt::red)},
      {"bitmap", ImageBytes({16, 16}, Qt::blue, "BMP"), QColor(Qt::blue)},
      {"1-bit bitmap, scaled", ImageBytes({64, 64}, green, "BMP", QImage::Format_Mono), green},
      {"bitmap header and garbage", "BM" + std::string(60, '\x01'), std::nullopt},
      {"a PNG is no icon", ImageBytes({16, 16}, Qt::red, "PNG"), std::nullopt},
  };
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoadIcons(c.file, ImageBytes({16, 16}, green, "ICO"));
    ClearRows(GenreListView);
    InsertRow(GenreListView, -1, "plain", PlainStarIcon);
    InsertRow(GenreListView, -1, "loud", LoudStarIcon);
    EXPECT_EQ(IconColour(GenreListView, 0), c.shown);
    EXPECT_EQ(IconColour(GenreListView, 1), green);  // the other icon is unaffected
  }
}

TEST_F(RowIconsTest, ReplaceRowChangesTheIconOnBothLists) {
  LoadIcons(ImageBytes({16, 16}, Qt::red, "ICO"), ImageBytes({16, 16}, Qt::blue, "ICO"));
  for (int list : {GenreListView, StationListView}) {
    AppendRows(list, {"a", "b"});
    ReplaceRow(list, 1, "b", LoudStarIcon);
    EXPECT_EQ(IconColour(list, 0), QColor(Qt::red));
    EXPECT_EQ(IconColour(list, 1), QColor(Qt::blue));
  }
}

TEST_F(RowIconsTest, TheShippedStarsLoad) {
  auto shipped = [](const char* name) {
    std::ifstream in(fs::path(EFIRATOR_DATA_DIR) / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  LoadIcons(shipped("star.ico"), shipped("star_loud.ico"));
  AppendRows(GenreListView, {"a"});
  InsertRow(GenreListView, -1, "b", LoudStarIcon);
  std::optional<QColor> plain = IconColour(GenreListView, 0);
  std::optional<QColor> loud = IconColour(GenreListView, 1);
  ASSERT_TRUE(plain && loud);
  EXPECT_EQ(plain->alpha(), 255);
  EXPECT_EQ(loud->alpha(), 255);
  EXPECT_NE(*plain, *loud);
}

// The directory decides which image is decoded: one that names a single 256 x 256 image 65535
// times costs one decode, where decoding each entry held the window back for seconds.
TEST_F(RowIconsTest, AnImageNamedByEveryEntryIsDecodedOnce) {
  const std::string bytes = IconFileBytes({{256, 0xFF0000}}, 65535);
  auto start = std::chrono::steady_clock::now();
  LoadIcons(bytes, bytes);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 3.0) << "the icons held the window back";
  InsertRow(GenreListView, -1, "plain", PlainStarIcon);
  EXPECT_EQ(IconColour(GenreListView, 0), QColor(Qt::red));
}

// A file above 64 MiB is not read at all, whatever it starts with; up to that it is. The files
// are a real icon followed by a hole, so they take no disk.
TEST_F(RowIconsTest, FilesAboveTheSizeLimitAreNotRead) {
  const std::string icon = ImageBytes({16, 16}, Qt::red, "ICO");
  struct SizeCase {
    const char* name;
    uintmax_t size;
    std::optional<QColor> shown;
  };
  const SizeCase cases[] = {
      {"exactly 64 MiB", uintmax_t{64} << 20, QColor(Qt::red)},
      {"a byte more", (uintmax_t{64} << 20) + 1, std::nullopt},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoadIcons(icon, icon);
    fs::resize_file(folder_ / "star.ico", c.size);
    fs::current_path(folder_);
    LoadRowIcons();
    fs::current_path(previous_);
    ClearRows(GenreListView);
    InsertRow(GenreListView, -1, "plain", PlainStarIcon);
    EXPECT_EQ(IconColour(GenreListView, 0), c.shown);
  }
}

}  // namespace
