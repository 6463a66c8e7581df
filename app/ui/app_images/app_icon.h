#pragma once
// An app's icon from its store address: read only over https, at most 1 MiB, decoded with
// a cap on the memory the decoder may take, kept in memory for the run. Anything else (an
// http address, a huge or broken file, no address) shows the generic app icon.
#include "app/core/records/domain_records.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QNetworkAccessManager;
class QPainter;
class QNetworkReply;

namespace quorvel::app_images {

inline constexpr qint64 appIconByteLimit = 1024 * 1024;
// Decoded pixels may take at most this many MiB (an icon is a few hundred pixels a side).
inline constexpr int appIconDecodeLimitMiB = 16;

bool isAllowedIconAddress(const QUrl &address);
// The image of the bytes, or none when they are too many, not an image, or would decode
// into more memory than the limit.
std::optional<QImage> decodeAppIcon(const QByteArray &bytes);

// The icons read so far, by address, and the reads under way.
class AppIconStore : public QObject
{
    Q_OBJECT
public:
    static AppIconStore &instance();
    explicit AppIconStore(QObject *parent = nullptr);

    // The image when it is read; otherwise starts reading it (https only) and gives none.
    std::optional<QImage> iconFor(const QUrl &address);
    int requestsStarted() const { return m_started; }

signals:
    void iconReady(const QUrl &address);

private:
    void finish(QNetworkReply *reply);

    QNetworkAccessManager *m_network = nullptr;
    QHash<QUrl, QImage> m_icons;
    QHash<QUrl, bool> m_failed;
    QHash<QUrl, QPointer<QNetworkReply>> m_reading;
    int m_started = 0;
};

// Draws an app's icon into the box: its image when given, clipped to rounded corners, else
// the generic icon in the widget's theme colours. AppIcon paints with it; a row that draws
// many icons calls it directly.
void paintAppIcon(QPainter &painter, const QRectF &box, const std::optional<QImage> &image, const QWidget *themed);

class AppIcon : public QWidget
{
    Q_OBJECT
public:
    AppIcon(std::optional<QString> address, int side, QWidget *parent = nullptr);
    bool showsImage() const { return m_image.has_value(); }
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void take();

    QUrl m_address;
    int m_side;
    std::optional<QImage> m_image;
};

// The icon of a tracked app: an idea's lightbulb (never an image read), else the app's icon.
class TrackedAppIcon : public QWidget
{
    Q_OBJECT
public:
    TrackedAppIcon(const TrackedApp &app, int side, QWidget *parent = nullptr);
    // The IdeaIcon or AppIcon it shows.
    QWidget *icon() const { return m_icon; }
    bool isIdea() const { return m_isIdea; }
    QSize sizeHint() const override { return {m_side, m_side}; }

private:
    int m_side;
    bool m_isIdea;
    QWidget *m_icon;
};

} // namespace quorvel::app_images
