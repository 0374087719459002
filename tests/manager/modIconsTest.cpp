// The compiled-in image set: every toolbar key has its normal and hot images at
// both sizes, drawn, and the hot one differs from the normal one.

#include "manager/modIcons.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace cronsage {
namespace {

// Checks the icons built into the program by rendering them to images and looking at their pixels.
// One helper fetches an image only if the icon really has it at that size and mode, and another
// tells whether anything visible is on it. The toolbar keys go through both helpers for the normal
// and hot modes, the two fixed icons for the normal mode alone.
bool HasDrawing(const QImage& image) {
    // Alpha 128 does not count and 129 does, so an image of faint shadow alone is taken as not
    // drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 128) return true;
    return false;
}

// The image of icon at exactly size in mode, or a null image.
QImage Exact(const QIcon& icon, int size, QIcon::Mode mode) {
    // QIcon::pixmap can answer with a smaller image or derive one from another mode, so a lacking
    // hot image would go unnoticed without this check.
    if (!icon.availableSizes(mode).contains(QSize(size, size))) return QImage();
    return icon.pixmap(QSize(size, size), 1.0, mode).toImage();
}

class ToolbarIconTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ToolbarIconTest, HasNormalAndHotImagesAtBothSizes) {
    const QIcon icon = ToolbarIcon(QString::fromLatin1(GetParam()));
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32}) {
        const QImage normal = Exact(icon, size, QIcon::Normal);
        const QImage hot = Exact(icon, size, QIcon::Active);
        ASSERT_FALSE(normal.isNull()) << size;
        ASSERT_FALSE(hot.isNull()) << size;
        EXPECT_EQ(normal.size(), QSize(size, size));
        EXPECT_TRUE(HasDrawing(normal)) << size;
        // Both go to one format first, since QImage also calls images unequal when only their
        // formats differ.
        EXPECT_NE(normal.convertToFormat(QImage::Format_ARGB32),
                  hot.convertToFormat(QImage::Format_ARGB32))
            << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, ToolbarIconTest,
                         ::testing::Values("up", "servicepause", "servicestop", "servicestart",
                                           "delete", "down", "edit", "open", "runall",
                                           "runselected", "save", "stop", "add", "lt"));

TEST(ToolbarIcon, UnknownKeyIsNull) {
    EXPECT_TRUE(ToolbarIcon("nosuchimage").isNull());
    EXPECT_TRUE(ToolbarIcon("").isNull());
}

// The parameter is the function and not its icon: rows are set up apart from the test body, and a
// QPixmap needs the application object to exist.
class FixedIconTest : public ::testing::TestWithParam<QIcon (*)()> {};

TEST_P(FixedIconTest, IsDrawnAtBothSizes) {
    const QIcon icon = GetParam()();
    for (const int size : {16, 32}) {
        const QImage image = Exact(icon, size, QIcon::Normal);
        ASSERT_FALSE(image.isNull()) << size;
        EXPECT_TRUE(HasDrawing(image)) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Images, FixedIconTest, ::testing::Values(&ItemIcon, &AppIcon),
                         [](const ::testing::TestParamInfo<QIcon (*)()>& row) {
                             // Whatever is not ItemIcon is named "App"; a third image needs its
                             // own branch, as gtest refuses duplicate names.
                             return std::string(row.param == &ItemIcon ? "Item" : "App");
                         });

} // namespace
} // namespace cronsage
