#pragma once

// The look of the stock widgets (edits, check boxes, scroll bars, list rows) in the app's
// themes: one proxy style over Fusion that draws them with the palette roles of the theme
// in force at each widget, with no style sheets.

#include <QProxyStyle>

namespace quorvel {

class AppStyle : public QProxyStyle
{
    Q_OBJECT

public:
    AppStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget = nullptr) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};

// The app's one style, made at first use and owned by the application. The start
// installs it for the whole application (QApplication::setStyle), so every stock
// widget of every window, dialog and menu takes it.
AppStyle *sharedAppStyle();

} // namespace quorvel
