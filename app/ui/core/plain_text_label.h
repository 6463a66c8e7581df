#pragma once
// A label for outside texts (phrases, app names, what an AI wrote): shown as stored, never
// read as markup, in the given pixel size and weight, its ink following the theme.
#include "app/ui/core/text_colour.h"

#include <QString>

class QLabel;
class QWidget;

namespace quorvel {

QLabel *plainTextLabel(QWidget *parent, const QString &text, int pixels, int weight, TextInk ink, bool wrap = false);

// Sets the label's text in the pixel size and weight, its ink following the theme.
void setLabelLook(QLabel *label, int pixels, int weight, TextInk ink);

} // namespace quorvel
