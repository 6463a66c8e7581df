// What an icon file may be, and what the icon shows when it is not.
#include "app/ui/app_images/app_icon.h"
#include "tests/app/ui/controls/control_probes.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace quorvel::app_images {
namespace {

QByteArray pngOf(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(0x20, 0x90, 0xF0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A well-formed PNG whose header claims a picture of the size (a tiny pixel stream only):
// only the cap on the decoder's memory stops it.
QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray bytes = pngOf(QSize(1, 1));
    // The IHDR chunk follows the 8-byte signature and its 8-byte length and type.
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = char((width >> (24 - 8 * i)) & 0xFF);
        bytes[20 + i] = char((height >> (24 - 8 * i)) & 0xFF);
    }
    const quint32 crc = crc32Of(bytes.mid(12, 4 + 13));
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

TEST(AppIcon, OnlyHttpsAddressesAreRead)
{
    struct AddressCase
    {
        const char *address;
        bool allowed;
    };
    const AddressCase cases[] = {
        {"https://is1.example.com/icon.png", true},
        {"http://is1.example.com/icon.png", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/a.png", false},
        {"https:///no-host.png", false},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const AddressCase &c : cases)
        EXPECT_EQ(isAllowedIconAddress(QUrl(QString::fromLatin1(c.address))), c.allowed) << c.address;
}

TEST(AppIcon, DecodesSmallImagesAndRefusesTheRest)
{
    const auto good = decodeAppIcon(pngOf(QSize(64, 64)));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->size(), QSize(64, 64));
    EXPECT_FALSE(decodeAppIcon(QByteArray("<html>not an image</html>")));
    EXPECT_FALSE(decodeAppIcon({}));
    QByteArray tooMany = pngOf(QSize(8, 8));
    tooMany.append(QByteArray(int(appIconByteLimit), '\0'));
    EXPECT_FALSE(decodeAppIcon(tooMany));
    EXPECT_FALSE(decodeAppIcon(pngClaiming(60000, 60000)));
    // The same file claiming a small size is read: the header is sound, the size refused.
    QImageReader small;
    QByteArray claimed = pngClaiming(1, 1);
    QBuffer buffer(&claimed);
    buffer.open(QIODevice::ReadOnly);
    small.setDevice(&buffer);
    EXPECT_EQ(small.size(), QSize(1, 1));
    QByteArray large = pngClaiming(60000, 60000);
    QBuffer largeBuffer(&large);
    largeBuffer.open(QIODevice::ReadOnly);
    QImageReader header(&largeBuffer);
    EXPECT_EQ(header.size(), QSize(60000, 60000)); // the header itself reads
}

TEST(AppIcon, AnHttpOrMissingAddressShowsTheGenericIconWithoutReading)
{
    test::ThemedWindow window(true, false);
    const int before = AppIconStore::instance().requestsStarted();
    auto *plain = new AppIcon(QStringLiteral("http://is1.example.com/icon.png"), 32, window.widget());
    auto *none = new AppIcon(std::nullopt, 32, window.widget());
    none->move(40, 0);
    ASSERT_TRUE(window.show(QSize(80, 40)));
    EXPECT_FALSE(plain->showsImage());
    EXPECT_FALSE(none->showsImage());
    EXPECT_EQ(AppIconStore::instance().requestsStarted(), before);
    // The generic face is drawn: the tile's fill shows at its middle-left.
    EXPECT_NE(window.pixelOf(plain, QPointF(3, 16)), window.pixelOf(window.widget(), QPointF(70, 39)));
    test::saveShot(window.grab(), QStringLiteral("app_icon_generic"));
}

} // namespace
} // namespace quorvel::app_images
