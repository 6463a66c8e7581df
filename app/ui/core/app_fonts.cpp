#include "app/ui/core/app_fonts.h"

#include "platform/diagnostics/log.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QResource>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// Names the startup step gives the theme and the painters, and the desktop faces behind them.
void mapDesktopFaces()
{
    QFont::insertSubstitution(QStringLiteral("NotoFlags"), QStringLiteral("Noto Color Emoji"));
    QFont::insertSubstitution(QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"));
    // Montserrat has Latin and Cyrillic only; the phrases of the Japanese, Chinese and Korean
    // markets take their glyphs from the CJK faces (one collection holds all three scripts).
    const QStringList cjkFaces = {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("Noto Sans CJK KR")};
    QFont::insertSubstitutions(
        appFontFamily, QStringList{QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans")} + cjkFaces);
    QFont::insertSubstitutions(tabularFontFamily, QStringList{appFontFamily, QStringLiteral("DejaVu Sans")} + cjkFaces);
}
// A bundled face is read where it lies in the program's resources, not copied out of
// them first: the start registers six faces before the window's first frame.
int addFontFile(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data())
        return QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
    return QFontDatabase::addApplicationFont(path);
}
} // namespace

QStringList bundledFontFiles()
{
    QStringList files;
    for (const char *weight : {"400Regular", "500Medium", "600SemiBold"}) {
        files << QStringLiteral(":/fonts/Montserrat_%1.ttf").arg(QLatin1String(weight));
        files << QStringLiteral(":/fonts/QuorvelTabular_%1.ttf").arg(QLatin1String(weight));
    }
    return files;
}

FontRegistration registerFontFiles(const QStringList &paths)
{
    FontRegistration result;
    for (const QString &path : paths) {
        QString problem;
        if (!QFile::exists(path)) {
            problem = QStringLiteral("missing");
        } else if (addFontFile(path) < 0) {
            problem = QStringLiteral("damaged");
        }
        if (problem.isEmpty()) {
            result.loaded << path;
            continue;
        }
        const QString line = QStringLiteral("font %1 is %2; a system sans serves").arg(path, problem);
        logEvent("Fonts", line.toStdString());
        result.failures << line;
    }
    return result;
}

const FontRegistration &registerAppFonts()
{
    static const FontRegistration registration = [] {
        mapDesktopFaces();
        return registerFontFiles(bundledFontFiles());
    }();
    return registration;
}

LogicalFont::LogicalFont(double pixels, int weight, const QString &family)
    : m_pixels(std::isfinite(pixels) && pixels > 0 ? pixels : 1)
    , m_font(family)
{
    // The smallest factor up to 8 that makes the size whole; else 8 and the nearest
    // 1/8 pixel.
    int factor = 8;
    for (int k = 1; k <= 8; ++k) {
        if (std::abs(m_pixels * k - std::round(m_pixels * k)) < 1e-6) {
            factor = k;
            break;
        }
    }
    const int whole = std::max(1, int(std::lround(m_pixels * factor)));
    m_font.setPixelSize(whole);
    m_font.setWeight(QFont::Weight(weight));
    m_scale = m_pixels / whole;
}

double LogicalFont::horizontalAdvance(const QString &text, const QPaintDevice *device) const
{
    return QFontMetricsF(m_font, device).horizontalAdvance(text) * m_scale;
}

double LogicalFont::ascent(const QPaintDevice *device) const
{
    return QFontMetricsF(m_font, device).ascent() * m_scale;
}

double LogicalFont::height(const QPaintDevice *device) const
{
    return QFontMetricsF(m_font, device).height() * m_scale;
}

void LogicalFont::drawText(QPainter &painter, const QPointF &baseline, const QString &text) const
{
    painter.save();
    painter.translate(baseline);
    painter.scale(m_scale, m_scale);
    painter.setFont(m_font);
    painter.drawText(QPointF(0, 0), text);
    painter.restore();
}

} // namespace quorvel
