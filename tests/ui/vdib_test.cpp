// Pictures from the resources: every copier picture loads as 128 x 128 with
// 8 bits and its own colour table as the palette, the 24-bit wizard picture
// gets the halftone palette, a missing one leaves the object empty and draws
// nothing; drawing 1:1, from a part, stretched (whole pixels, no blending)
// and through another palette, looked at pixel by pixel; the signal image
// list with its mask colour.
#include "UiTestApp.h"
#include "base/PictureIds.h"
#include "views/StatusPageModel.h"
#include "base/ui/VDib.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <set>

namespace kestrel {
namespace {

constexpr QRgb kFill = 0xFFFF00FF; // a colour no picture uses

QImage Surface(int w, int h)
{
    QImage s(w, h, QImage::Format_ARGB32);
    s.fill(kFill);
    return s;
}

class VDibTest : public ::testing::Test
{
protected:
    void SetUp() override { test::UiApp(); }
};

TEST_F(VDibTest, EveryPictureOfTheTableLoadsWithItsColourTable)
{
    std::set<int> ids;
    for (const auto& row : CStatusPageModel::Pictures())
        ids.insert(row.begin(), row.end());
    EXPECT_EQ(ids.size(), 12u);
    for (int id : ids) {
        CVDib dib;
        ASSERT_TRUE(dib.Load(id)) << id;
        EXPECT_EQ(dib.Resource(), id);
        EXPECT_EQ(dib.Info().width, 128) << id;
        EXPECT_EQ(dib.Info().height, 128) << id;
        EXPECT_EQ(dib.Info().bitsPixel, 8) << id;
        EXPECT_EQ(dib.Info().planes, 1);
        EXPECT_GE(dib.Info().widthBytes, 128);
        EXPECT_NE(dib.Info().bits, nullptr);
        EXPECT_EQ(dib.Image().format(), QImage::Format_Indexed8) << id;
        ASSERT_FALSE(dib.palette.isEmpty()) << id;
        EXPECT_LE(dib.palette.size(), 256);
        EXPECT_EQ(dib.palette, dib.Image().colorTable()) << id;
        // A real picture, not a flat tile: many colours, the corner the
        // page's grey, and a good part of the picture something else.
        std::set<int> used;
        int drawn = 0;
        const QRgb grey = qRgb(239, 239, 239);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                used.insert(dib.Image().pixelIndex(x, y));
                drawn += dib.Image().pixel(x, y) != grey;
            }
        EXPECT_GT(used.size(), 64u) << id;
        EXPECT_EQ(dib.Image().pixel(0, 0), grey) << id;
        EXPECT_GT(drawn, 128 * 128 / 4) << id;
    }
    // The two other program pictures.
    CVDib about;
    ASSERT_TRUE(about.Load(kBmpAbout));
    EXPECT_EQ(about.Info().bitsPixel, 8);
}

TEST_F(VDibTest, APictureWithoutColourTableGetsTheHalftonePalette)
{
    CVDib wizard;
    ASSERT_TRUE(wizard.Load(kBmpWizard));
    EXPECT_GT(wizard.Info().bitsPixel, 8);
    EXPECT_TRUE(wizard.Image().colorTable().isEmpty());
    EXPECT_EQ(wizard.palette, HalftonePalette());
    ASSERT_EQ(wizard.palette.size(), 256);
    EXPECT_EQ(std::set<QRgb>(wizard.palette.begin(), wizard.palette.end()).size(), 256u) << "no entry twice";
    for (QRgb c : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 102, 204)})
        EXPECT_TRUE(wizard.palette.contains(c)) << std::hex << c;
}

TEST_F(VDibTest, AMissingPictureLeavesTheObjectEmptyAndDrawsNothing)
{
    CVDib dib;
    ASSERT_TRUE(dib.Load(kBmpHalvard75));
    EXPECT_FALSE(dib.Load(9999));
    EXPECT_FALSE(dib.IsLoaded());
    EXPECT_TRUE(dib.palette.isEmpty());
    EXPECT_EQ(dib.Info().width, 0);
    EXPECT_EQ(dib.Info().bits, nullptr);
    QImage s = Surface(64, 64);
    QPainter p(&s);
    EXPECT_FALSE(dib.Draw(p));
    p.end();
    EXPECT_EQ(s, Surface(64, 64));
}

TEST_F(VDibTest, DrawsOneToOneFromAPartAndStretched)
{
    CVDib dib;
    ASSERT_TRUE(dib.Load(kBmpBrisaCL80));
    const QImage& pic = dib.Image();

    // No rectangles: the whole picture at (0, 0) at its own size.
    QImage s = Surface(200, 150);
    {
        QPainter p(&s);
        EXPECT_TRUE(dib.Draw(p));
    }
    for (int y = 0; y < 150; y += 7)
        for (int x = 0; x < 200; x += 7) {
            const QRgb expected = x < 128 && y < 128 ? pic.pixel(x, y) : kFill;
            ASSERT_EQ(s.pixel(x, y), expected) << x << "," << y;
        }

    // A part of it, 1:1 at another place.
    const QRect source(40, 50, 30, 20);
    const QRect destination(100, 10, 30, 20);
    s = Surface(200, 150);
    {
        QPainter p(&s);
        EXPECT_TRUE(dib.Draw(p, &destination, &source));
    }
    EXPECT_EQ(s.pixel(100, 10), pic.pixel(40, 50));
    EXPECT_EQ(s.pixel(129, 29), pic.pixel(69, 69));
    EXPECT_EQ(s.pixel(99, 10), kFill);
    EXPECT_EQ(s.pixel(130, 29), kFill);

    // Twice the size: each pixel becomes a 2 x 2 block of its own colour.
    const QRect big(0, 0, 256, 256);
    s = Surface(256, 256);
    {
        QPainter p(&s);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true); // the draw turns it off
        EXPECT_TRUE(dib.Draw(p, &big));
    }
    const QVector<QRgb> table = pic.colorTable();
    for (int y = 0; y < 256; y += 3)
        for (int x = 0; x < 256; x += 3) {
            ASSERT_EQ(s.pixel(x, y), pic.pixel(x / 2, y / 2)) << x << "," << y;
            ASSERT_TRUE(table.contains(s.pixel(x, y))) << "no blended colours";
        }

    // Empty rectangles draw nothing.
    const QRect empty;
    s = Surface(64, 64);
    {
        QPainter p(&s);
        EXPECT_FALSE(dib.Draw(p, &empty));
        EXPECT_FALSE(dib.Draw(p, nullptr, &empty));
    }
    EXPECT_EQ(s, Surface(64, 64));
}

TEST_F(VDibTest, AnotherPaletteIsApplied)
{
    CVDib dib;
    ASSERT_TRUE(dib.Load(kBmpWizard));
    const QVector<QRgb> halftone = HalftonePalette();
    QImage s = Surface(dib.Info().width, dib.Info().height);
    {
        QPainter p(&s);
        EXPECT_TRUE(dib.Draw(p, nullptr, nullptr, &halftone, true));
    }
    std::set<QRgb> colours;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            ASSERT_TRUE(halftone.contains(s.pixel(x, y))) << x << "," << y;
            colours.insert(s.pixel(x, y));
        }
    EXPECT_GT(colours.size(), 20u);

    // Its own palette: the picture as it is.
    s = Surface(dib.Info().width, dib.Info().height);
    {
        QPainter p(&s);
        EXPECT_TRUE(dib.Draw(p));
    }
    EXPECT_EQ(s.pixel(60, 100), dib.Image().pixel(60, 100));
}

TEST_F(VDibTest, SignalImageList)
{
    CImageList images;
    ASSERT_TRUE(images.Load(kBmpSignals, kSignalImageSize, kSignalMaskRgb));
    ASSERT_EQ(images.Count(), kSignalImageCount);
    for (int i = 0; i < images.Count(); ++i) {
        EXPECT_EQ(images.Cell(i).size(), QSize(48, 48)) << i;
        int opaque = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const QRgb c = images.Cell(i).pixel(x, y);
                ASSERT_TRUE(qAlpha(c) == 0 || qAlpha(c) == 255);
                ASSERT_FALSE(qAlpha(c) == 255 && (c & 0xFFFFFF) == kSignalMaskRgb)
                    << "mask colour left in " << i;
                opaque += qAlpha(c) == 255;
            }
        if (i == kSignalNone)
            EXPECT_EQ(opaque, 0) << "image 0 is empty";
        else
            EXPECT_GT(opaque, 300) << i;
    }

    // Drawn over a picture, the corners show the picture and the middle the
    // image: green for the run arrow, yellow for the pause bars, red on the
    // warning triangle's edge.
    auto drawn = [&](int index) {
        QImage s(48, 48, QImage::Format_ARGB32);
        s.fill(Qt::white);
        QPainter p(&s);
        EXPECT_TRUE(images.Draw(p, index, 0, 0));
        return s;
    };
    QImage run = drawn(kSignalRun);
    EXPECT_EQ(run.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_GT(qGreen(run.pixel(24, 24)), 2 * qRed(run.pixel(24, 24)));
    QImage pause = drawn(kSignalPause);
    const QRgb bar = pause.pixel(17, 24);
    EXPECT_GT(qRed(bar), 200);
    EXPECT_GT(qGreen(bar), 150);
    EXPECT_LT(qBlue(bar), 120);
    QImage warning = drawn(kSignalWarning);
    const QRgb edge = warning.pixel(24, 40);
    EXPECT_GT(qRed(edge), 150);
    EXPECT_LT(qGreen(edge), 80);
    EXPECT_EQ(warning.pixel(1, 1), qRgb(255, 255, 255));
    QPainter p;
    QImage s(4, 4, QImage::Format_ARGB32);
    p.begin(&s);
    EXPECT_FALSE(images.Draw(p, 8, 0, 0));
    EXPECT_FALSE(images.Draw(p, -1, 0, 0));
    p.end();
}

} // namespace
} // namespace kestrel
