// The intro's three curves against the npm bezier-easing package at 101 points.
#include "app/ui/onboarding/intro/intro_scene_base.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {

// The package's values of a curve at t = 0, 0.01, … 1, from node run in the tests' folder.
QList<double> referenceValues(const CubicCurve &curve)
{
    // Seventeen significant digits carry a double over without loss, so node evaluates exactly the
    // curve the app uses. The script prints one JSON array of 101 numbers.
    const QString script =
        QStringLiteral("import bezier from 'bezier-easing';"
                       "const ease = bezier(%1, %2, %3, %4);"
                       "console.log(JSON.stringify(Array.from({length: 101}, (_, i) => ease(i / 100))));")
            .arg(curve.x1, 0, 'g', 17)
            .arg(curve.y1, 0, 'g', 17)
            .arg(curve.x2, 0, 'g', 17)
            .arg(curve.y2, 0, 'g', 17);
    QProcess node;
    // Node looks up the bare package name from the working directory, so it has to be the folder
    // under which the package is installed.
    node.setWorkingDirectory(QStringLiteral(QUORVEL_TESTS_DIR));
    node.start(QStringLiteral("node"), {QStringLiteral("--input-type=module"), QStringLiteral("-e"), script});
    // This also catches a node that could not be started, since the wait then returns false.
    if (!node.waitForFinished(60'000) || node.exitCode() != 0) {
        ADD_FAILURE() << "node failed (is bezier-easing installed by scripts/deps.sh?): "
                      << node.readAllStandardError().toStdString();
        // An empty list makes the caller stop at its size check. Output that is not a JSON array
        // ends the same way, as it parses to no values.
        return {};
    }
    QList<double> values;
    for (const QJsonValue &value : QJsonDocument::fromJson(node.readAllStandardOutput()).array())
        values.append(value.toDouble());
    return values;
}

} // namespace

TEST(IntroCurves, MatchTheReferenceImplementationAt101Points)
{
    const struct
    {
        const char *name;
        CubicCurve curve;
    } curves[] = {{"ease-out", introEaseOut()}, {"ease-in-out", introEaseInOut()}, {"overshoot", introOvershoot()}};
    for (const auto &c : curves) {
        const QList<double> reference = referenceValues(c.curve);
        // This must be an assertion that ends the test, because the loop below reads the reference
        // up to index 100.
        ASSERT_EQ(reference.size(), 101) << c.name;
        for (int i = 0; i <= 100; ++i) {
            // The script divides by 100 in the same way, so both sides are given identical inputs.
            const double t = i / 100.0;
            EXPECT_NEAR(c.curve.at(t), reference[i], 1e-6) << c.name << " at " << t;
            // A timed step of 100 ms from 0 reads the same curve.
            EXPECT_NEAR(staggeredEaseOut(i, 0, 100, c.curve), reference[i], 1e-6) << c.name << " step at " << i;
        }
    }
}
