// The pictures reach a program that links rv47ui (a static library, where a
// resource is easily lost) and load at the size the toolbar and the window expect.
#include "resources/icons.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

#include <ostream>

namespace {

// Any visible pixel: a picture that rendered blank or fully transparent is a fault.
bool hasOpaquePixel(const QImage& image) {
    // Stops at the first pixel with an alpha above zero, so a faint one is enough. An image
    // without pixels gives false.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

struct ToolbarCase {
    const char* key;
    const char* path;
};

// GoogleTest finds this function through the type's namespace and prints the key when a case
// fails, instead of the raw bytes of the struct.
void PrintTo(const ToolbarCase& c, std::ostream* os) {
    *os << c.key;
}

class ToolbarPicture : public ::testing::TestWithParam<ToolbarCase> {};

TEST_P(ToolbarPicture, LoadsAsSixteenBySixteen) {
    const auto& c = GetParam();
    EXPECT_EQ(rv47::toolbarPicturePath(QString::fromLatin1(c.key)), QString::fromLatin1(c.path));
    const QImage image(QString::fromLatin1(c.path));
    // Fatal, because the size and pixel checks below mean nothing for a picture that did not load.
    ASSERT_FALSE(image.isNull()) << c.path;
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_TRUE(hasOpaquePixel(image));
    // A screen scaled by two gets the doubled render, not the small one blown up.
    const QIcon icon = rv47::toolbarIcon(QString::fromLatin1(c.key));
    // QIcon does not enlarge a pixmap beyond the sizes it holds. A request for 16 by 16 at a ratio
    // of 2 gives 32 by 32 device pixels only if the larger render was added; otherwise it would
    // stay at 16 by 16.
    const QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 1.0).size(), QSize(16, 16));
}

// The last argument names each case after its key. GoogleTest needs these names to be unique and
// made of letters and digits, so a new key with a space or a dash would not work here.
INSTANTIATE_TEST_SUITE_P(AllButtons, ToolbarPicture,
                         ::testing::Values(ToolbarCase{"New", ":/rv47/toolbar/new.png"},
                                           ToolbarCase{"Open", ":/rv47/toolbar/open.png"},
                                           ToolbarCase{"Save", ":/rv47/toolbar/save.png"},
                                           ToolbarCase{"Print", ":/rv47/toolbar/print.png"},
                                           ToolbarCase{"Read", ":/rv47/toolbar/read.png"},
                                           ToolbarCase{"Com", ":/rv47/toolbar/com.png"},
                                           ToolbarCase{"Write", ":/rv47/toolbar/write.png"},
                                           ToolbarCase{"About", ":/rv47/toolbar/about.png"}),
                         [](const auto& info) { return std::string(info.param.key); });

TEST(ToolbarPicture, KeysCompareExactly) {
    // Near misses: wrong case, an unknown name, an empty key and a trailing space. Each must give
    // an empty path, not the closest match.
    for (const char* key : {"new", "ABOUT", "Exit", "", "New "})
        EXPECT_TRUE(rv47::toolbarPicturePath(QString::fromLatin1(key)).isEmpty()) << key;
    EXPECT_TRUE(rv47::toolbarIcon(QStringLiteral("Exit")).isNull());
}

TEST(ProgramIcon, EveryRenderedSizeIsPresent) {
    for (const int size : {16, 32, 48, 256}) {
        const QString path = QStringLiteral(":/rv47/rv47-%1.png").arg(size);
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(hasOpaquePixel(image));
    }
    // The loop above proves that the files exist; this part proves that programIcon() really adds
    // all four sizes to the icon.
    const QList<QSize> sizes = rv47::programIcon().availableSizes();
    for (const int size : {16, 32, 48, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}

TEST(ProgramIcon, ScalableSourceIsPresent) {
    QFile svg(QStringLiteral(":/rv47/rv47.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    // Only the text is searched, so the test does not depend on an SVG image plugin being
    // installed.
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}

} // namespace
