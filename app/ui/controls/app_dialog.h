#pragma once
// The frame of every dialog, drawn in the window's overlay: the window's page behind it
// blurred, a frosted panel with the title, the body (scrolling when it has no height of
// its own and outgrows the window) and a row of actions at the end. A dialog closes
// through its own actions or Escape: a click beside it or a change of window size or
// theme keeps the panel and what was typed in it. A switch of language makes the window's
// content anew, the place the dialog was opened from with it: the dialog then closes as
// cancelled, since its words are the old language's and its links lead into the old content.
#include "app/ui/core/animation.h"
#include "app/ui/core/overlay.h"
#include "app/ui/core/pending_result.h"

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QMargins>
#include <QVariant>

#include <optional>

class QScrollArea;
class QLabel;

namespace quorvel {

class FrostedGlass;
class PillButton;

// The panel: title, body and actions inside a frosted glass.
class AppDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr double backdropBlur = 4;

    AppDialog(QString title, QWidget *body, int width, std::optional<int> height = std::nullopt,
              QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QWidget *body() const { return m_body; }
    FrostedGlass *glass() const { return m_glass; }
    QScrollArea *bodyScroll() const { return m_scroll; }
    // Adds an action at the end of the row; the row lays them out in order.
    void addAction(PillButton *action);
    QList<PillButton *> actions() const { return m_actions; }
    int panelWidth() const { return m_width; }
    std::optional<int> panelHeight() const { return m_height; }
    // The room the panel keeps around it for its shadows.
    QMargins shadowMargins() const;
    // The panel's height with the whole body shown, at a panel width.
    int naturalHeight(int width) const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void takeLook();

    QString m_title;
    QWidget *m_body;
    int m_width;
    std::optional<int> m_height;
    FrostedGlass *m_glass;
    QLabel *m_titleLabel;
    QScrollArea *m_scroll;
    QWidget *m_actionRow;
    QList<PillButton *> m_actions;
};

// A dialog while it is open: over the whole window, the page behind it blurred once, and
// again after a switch of theme has redrawn the page.
class DialogLayer : public OverlayLayer
{
    Q_OBJECT
public:
    DialogLayer(QWidget *opener, AppDialog *dialog, QMargins insets = QMargins(24, 24, 24, 24));
    ~DialogLayer() override;

    AppDialog *dialog() const { return m_dialog; }
    PendingResult<QVariant> result() const { return m_result; }
    void finish(std::optional<QVariant> value);
    // The panel's visible box, in window coordinates.
    QRect panelRect() const { return m_panelRect; }
    // The room kept from the window's edges; a change moves there over 100 ms.
    QMargins insets() const { return m_insets; }
    void setInsets(QMargins insets);
    // The room kept now, on the way to insets() while a change runs.
    QMargins shownInsets() const;
    // The blurred page behind the dialog.
    const QImage &backdrop() const { return m_backdrop; }

    static DialogLayer *openIn(QWidget *widget);
    // Places the panel again (after actions were added, or the area changed).
    void relayout() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void takeBackdrop();
    // Whether no other layer stands above this one: a grab then shows the page alone.
    bool isTopLayer() const;

    AppDialog *m_dialog;
    QMargins m_insets;
    QMargins m_previousInsets;
    Animation m_insetMove{std::chrono::milliseconds(100), CubicCurve::linear(), 1};
    QRect m_panelRect;
    QImage m_backdrop;
    bool m_backdropStale = false; // the page was drawn in another theme
    PendingResult<QVariant> m_result;
};

// Opens the dialog over the context's window; the value an action finished it with, or
// nothing for Escape.
QCoro::Task<std::optional<QVariant>> showDialog(QWidget *context, AppDialog *dialog);

struct TextRequest
{
    QString title;
    QString instructions;
    QString text;
    QString placeholder;
    QString confirmLabel;
    QString cancelLabel;
    int width = 420;
};

// Asks for one line of text: cancel first, confirm last and enabled only while the
// trimmed text is not empty; Return confirms. The trimmed text, or nothing.
QCoro::Task<std::optional<QString>> askForText(QWidget *context, TextRequest request);

struct ConfirmRequestLabels
{
    QString title;
    QString confirmLabel;
    QString cancelLabel;
    int width = 420;
};

// How the confirm button looks: the dialogs' filled pill, or in the accent colour where
// it is the one way a step leads on.
enum class ConfirmLook { filled, accent };

// Asks a question with the body given (the dialog takes it): cancel first, the filled
// confirm button last. True only when the user confirms; Cancel and Escape give false.
QCoro::Task<bool> askToConfirm(QWidget *context, QWidget *body, ConfirmRequestLabels labels,
                               ConfirmLook look = ConfirmLook::filled);

} // namespace quorvel
