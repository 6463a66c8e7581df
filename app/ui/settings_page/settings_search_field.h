#pragma once

// The settings search: one line with a search icon before the text and, after it, the
// "Ctrl+F" label while it is empty or a clear button while it is not. Escape with text
// clears it and is consumed; on an empty field it goes on to the page.

#include "app/ui/glass/text_field.h"

#include <functional>

namespace quorvel {

namespace texts {
class Translations;
}

class SquareIconButton;

class SettingsSearchField : public TextField
{
    Q_OBJECT

public:
    static inline const QString shortcutLabel = QStringLiteral("Ctrl+F");

    // The texts are the page's: its hint and the clear button's.
    SettingsSearchField(const texts::Translations &texts, std::function<void(const QString &)> changeAction,
                        std::function<void()> clearAction, QWidget *parent = nullptr);

    SquareIconButton *clearButton() const { return m_clear; }
    // Where the search icon and, while the text is empty, the shortcut label are drawn.
    QRectF iconRect() const;
    QRectF shortcutRect() const;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateEnd();

    std::function<void(const QString &)> m_changeAction;
    std::function<void()> m_clearAction;
    SquareIconButton *m_clear;
    double m_shortcutWidth = 0; // the shortcut's advance in its font, measured once
};

} // namespace quorvel
