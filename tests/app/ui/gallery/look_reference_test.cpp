// Every drawing of the look gallery beside its reference picture under tests/fixtures/look,
// made by scripts/look_references.sh and looked at before it was committed: a change that
// alters how a piece looks in one of its states and looks fails here until the pictures
// are made again on purpose.
#include "tests/app/ui/gallery/image_similarity.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorvel::test;

namespace {

constexpr double leastSimilarity = 0.98;

QImage backdropLike()
{
    QImage image(360, 220, QImage::Format_RGB32);
    image.fill(QColor(0x1C1C1E));
    QPainter p(&image);
    p.fillRect(0, 73, 90, 73, QColor(0x3857F6));
    p.fillRect(90, 73, 90, 73, QColor(0xFB923C));
    p.setPen(Qt::white);
    p.drawText(QRect(12, 8, 300, 20), QStringLiteral("Backdrop 0123456789"));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x2C2C2E));
    p.drawRoundedRect(QRectF(120, 150, 120, 32), 16, 16);
    return image;
}

} // namespace

TEST(ImageSimilarity, FindsWhatChangedAndForgivesNoise)
{
    const QImage base = backdropLike();
    struct Case
    {
        const char *name;
        std::function<void(QImage &)> change;
        bool similar;
    };
    const Case cases[] = {
        {"the same picture", [](QImage &) {}, true},
        {"one pixel one step lighter", [](QImage &i) { i.setPixel(200, 100, qRgb(0x1D, 0x1C, 0x1E)); }, true},
        {"a pill's fill recoloured",
         [](QImage &i) {
             QPainter p(&i);
             p.setRenderHint(QPainter::Antialiasing);
             p.setBrush(QColor(0x3DD598));
             p.drawRoundedRect(QRectF(120, 150, 120, 32), 16, 16);
         },
         false},
        {"a 2 px focus ring around the pill",
         [](QImage &i) {
             QPainter p(&i);
             p.setRenderHint(QPainter::Antialiasing);
             p.setPen(QPen(QColor(0x8E8E93), 2));
             p.setBrush(Qt::NoBrush);
             p.drawRoundedRect(QRectF(117, 147, 126, 38), 19, 19);
         },
         false},
        {"the text moved 3 px",
         [](QImage &i) {
             QPainter p(&i);
             p.fillRect(QRect(12, 8, 300, 20), QColor(0x1C1C1E));
             p.setPen(Qt::white);
             p.drawText(QRect(15, 8, 300, 20), QStringLiteral("Backdrop 0123456789"));
         },
         false},
        {"red and blue swapped in one band",
         [](QImage &i) {
             QPainter p(&i);
             p.fillRect(0, 73, 90, 73, QColor(0xF65738));
         },
         false},
    };
    for (const Case &c : cases) {
        QImage changed = base.copy();
        c.change(changed);
        const double similarity = structuralSimilarity(base, changed);
        EXPECT_EQ(similarity >= leastSimilarity, c.similar) << c.name << ": " << similarity;
    }
    EXPECT_EQ(structuralSimilarity(base, base.scaled(180, 110)), -1);
    EXPECT_EQ(structuralSimilarity(base, QImage()), -1);
}

TEST(LookReferences, EveryDrawingMatchesItsReference)
{
    QTemporaryDir drawn;
    QProcess gallery;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    gallery.setProcessEnvironment(environment);
    gallery.start(QStringLiteral(LOOK_GALLERY_PATH), {QStringLiteral("all"), drawn.path()});
    ASSERT_TRUE(gallery.waitForFinished(int(scaledWaitLimit(std::chrono::seconds(120)).count())));
    ASSERT_EQ(gallery.exitCode(), 0) << gallery.readAllStandardError().toStdString();

    const QDir references(fixturePath(QStringLiteral("look")));
    const QStringList png = {QStringLiteral("*.png")};
    const QStringList drawings = QDir(drawn.path()).entryList(png, QDir::Files, QDir::Name);
    const QStringList pictures = references.entryList(png, QDir::Files, QDir::Name);
    ASSERT_FALSE(drawings.isEmpty());
    const QSet<QString> drawnNames(drawings.begin(), drawings.end());
    const QSet<QString> referenceNames(pictures.begin(), pictures.end());
    const QString remake = QStringLiteral(" (scripts/look_references.sh makes them; look at them first)");
    EXPECT_TRUE((drawnNames - referenceNames).isEmpty())
        << "drawings without a reference: "
        << QStringList((drawnNames - referenceNames).values()).join(", ").toStdString() << remake.toStdString();
    EXPECT_TRUE((referenceNames - drawnNames).isEmpty())
        << "references of no drawing: " << QStringList((referenceNames - drawnNames).values()).join(", ").toStdString();

    // Pictures that differ are kept beside the build for a look.
    const QString kept = QStringLiteral(QUORVEL_BINARY_DIR "/look-reference-differences");
    QStringList differing;
    for (const QString &name : drawings) {
        if (!referenceNames.contains(name))
            continue;
        const QImage now(QDir(drawn.path()).filePath(name));
        const QImage reference(references.filePath(name));
        const double similarity = structuralSimilarity(now, reference);
        if (similarity < leastSimilarity) {
            differing << QStringLiteral("%1 (%2)").arg(name).arg(similarity, 0, 'f', 3);
            QDir().mkpath(kept);
            now.save(QDir(kept).filePath(name));
        }
    }
    EXPECT_TRUE(differing.isEmpty()) << "differ from their references, drawings kept in " << kept.toStdString() << ": "
                                     << differing.join(", ").toStdString();
}

// A state's picture that passes for another of its piece would let that state be lost
// unseen: in each look, the states of a piece with a resting state ("rest", or "off" for a
// switch) tell apart from each other by the measure the drawings are compared with. A few
// pairs are drawn alike on purpose, each with its reason; they must stay alike, so that
// an entry here goes once its states part.
TEST(LookReferences, EveryStateDiffersFromItsPiecesRest)
{
    struct Alike
    {
        const char *first;
        const char *second;
        const char *looks; // a look's name ends with it: "plain", "light-glass"
    };
    const Alike alikeOnPurpose[] = {
        // The plain control fills are one alpha step apart; the states show in glass.
        {"control-fill-on", "control-fill-off", "plain"},
        // The pill form of a text field is a glass form; plain fields have one outline.
        {"text-field-pill", "text-field-rest", "plain"},
        // A disabled pill differs only by its muted text, close to the secondary text of
        // an active one in the light glass palette.
        {"pill-button-disabled", "pill-button-rest", "light-glass"},
    };
    const auto onPurpose = [&](const QString &a, const QString &b, const QString &look) {
        for (const Alike &pair : alikeOnPurpose) {
            const QString first = QLatin1String(pair.first) + QLatin1Char('-');
            const QString second = QLatin1String(pair.second) + QLatin1Char('-');
            const bool named =
                (a.startsWith(first) && b.startsWith(second)) || (a.startsWith(second) && b.startsWith(first));
            if (named && look.endsWith(QLatin1String(pair.looks)))
                return true;
        }
        return false;
    };
    const QDir references(fixturePath(QStringLiteral("look")));
    const QStringList pictures = references.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    const QRegularExpression restName(QStringLiteral("^(.+)-(rest|off)-((?:dark|light)-(?:plain|glass))\\.png$"));
    QStringList alike;
    QStringList parted;
    int compared = 0;
    for (const QString &rest : pictures) {
        const QRegularExpressionMatch match = restName.match(rest);
        if (!match.hasMatch())
            continue;
        const QString piece = match.captured(1) + QLatin1Char('-');
        const QString look = match.captured(3);
        const QString ending = QLatin1Char('-') + look + QStringLiteral(".png");
        QStringList states;
        for (const QString &state : pictures)
            if (state.startsWith(piece) && state.endsWith(ending))
                states << state;
        for (int i = 0; i < states.size(); ++i)
            for (int j = i + 1; j < states.size(); ++j) {
                const double similarity = structuralSimilarity(QImage(references.filePath(states[i])),
                                                               QImage(references.filePath(states[j])));
                ++compared;
                const QString pair =
                    QStringLiteral("%1 and %2 (%3)").arg(states[i], states[j]).arg(similarity, 0, 'f', 3);
                const bool same = similarity >= leastSimilarity;
                if (same && !onPurpose(states[i], states[j], look))
                    alike << pair;
                if (!same && onPurpose(states[i], states[j], look))
                    parted << pair;
            }
    }
    EXPECT_GT(compared, 100);
    EXPECT_TRUE(alike.isEmpty()) << "states drawn alike: " << alike.join(", ").toStdString();
    EXPECT_TRUE(parted.isEmpty()) << "listed as alike but told apart now, drop them from the list: "
                                  << parted.join(", ").toStdString();
}
