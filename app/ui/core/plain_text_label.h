#pragma once
// A label for outside texts (phrases, app names, what an AI wrote): shown as stored, never
// read as markup, in the given pixel size, weight and colour.
#include <QColor>
#include <QString>

class QLabel;
class QWidget;

namespace quorvel {

QLabel *plainTextLabel(QWidget *parent, const QString &text, int pixels, int weight, const QColor &colour,
                       bool wrap = false);

} // namespace quorvel
