/*
 * Shows modal dialogs and hands their answer to a waiting coroutine. AppDialog is the glass panel
 * with a title, a scrolling body and a row of actions, and it works out the height its content
 * asks for. DialogLayer owns the panel, centres it over a blurred picture of the window and
 * settles one result through finish(). The functions at the end build both, show the layer and
 * wait for that result. Actions added once the layer exists change the panel's height, so
 * relayout() has to run again before the layer is shown.
 */
#include "app/ui/controls/app_dialog.h"

#include "app/ui/controls/pill_button.h"
#include "app/ui/core/after_frame.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/blur_reduced.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/frosted_glass.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/shared/translation_provider.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

const ShadowList &dialogShadows()
{
    static const ShadowList shadows{{0x1A000000, QPointF(0, 20), 25, -5}, {0x1A000000, QPointF(0, 8), 10, -6}};
    return shadows;
}

QAccessibleInterface *accessibleDialog(const QString &className, QObject *object)
{
    // Qt asks with the class name of the meta object, namespace included. Returning null for other
    // classes leaves them to the other factories.
    if (className == QLatin1String("quorvel::AppDialog") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    return nullptr;
}

} // namespace

// The label reads m_title because the title argument has been moved from by then. The parts start
// without a parent; the layouts and the scroll area take them over in the body below.
AppDialog::AppDialog(QString title, QWidget *body, int width, std::optional<int> height, QWidget *parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_body(body)
    , m_width(width)
    , m_height(height)
    , m_glass(new FrostedGlass(new QWidget))
    , m_titleLabel(new QLabel(m_title))
    , m_scroll(new QScrollArea)
    , m_actionRow(new QWidget)
{
    // A local static runs its initialiser once, so the factory is installed with the first dialog
    // and not again for later ones.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleDialog);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setAccessibleName(m_title);

    m_titleLabel->setFont(LogicalFont(17, 600).font());
    m_titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    // Titles carry names as the user typed them: never markup.
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setWordWrap(true);
    m_scroll->setWidget(m_body);
    // The body follows the viewport's width, so wrapped text breaks at the panel's width instead
    // of needing the horizontal bar that is switched off below.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget(), which turns the body's background fill on; a filled body
    // would cover the glass.
    m_body->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(m_actionRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8 - 2 * 3); // buttons keep 3 pixels of halo room each side
    row->addStretch(1);
    m_actionRow->hide();

    auto *column = new QVBoxLayout(m_glass->child());
    // naturalHeight() repeats these margins and the spacings below as plain numbers, so a change
    // here has to be made there too.
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(0);
    column->addWidget(m_titleLabel);
    column->addSpacing(14);
    column->addWidget(m_scroll, 1);
    column->addSpacing(18);
    column->addWidget(m_actionRow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_glass);
    m_glass->setBlurSigma(10);
    m_glass->setShadows(dialogShadows());
    takeLook();
}

// Actions stand from left to right in the order they are added, pushed to the right edge by the
// stretch. A layer that already holds this dialog needs a relayout() afterwards.
void AppDialog::addAction(PillButton *action)
{
    m_actions.append(action);
    m_actionRow->layout()->addWidget(action);
    m_actionRow->show();
}

QMargins AppDialog::shadowMargins() const
{
    return m_glass->contentsMargins();
}

// The height of the panel alone, without its shadow. The width is the panel's too: at 400 the
// title and body get 360 after the side margins.
int AppDialog::naturalHeight(int width) const
{
    const int inner = width - 2 * 20;
    const int title =
        m_titleLabel->hasHeightForWidth() ? m_titleLabel->heightForWidth(inner) : m_titleLabel->sizeHint().height();
    const int body = m_body->hasHeightForWidth()
        ? m_body->heightForWidth(inner)
        : std::max(m_body->sizeHint().height(), m_body->minimumSizeHint().height());
    // A plain widget without a layout has size hints of -1, which the 0 here keeps out of the sum.
    // A minimum height set on the body counts as well.
    const int bodyHeight = std::max({body, m_body->minimumHeight(), 0});
    const int actions = m_actions.isEmpty() ? 0 : 18 + m_actionRow->sizeHint().height();
    // With a title of 22, a body of 100 and an action row of 36: 18 + 22 + 14 + 100 + (18 + 36) +
    // 18 = 226.
    return 18 + title + 14 + bodyHeight + actions + 18;
}

void AppDialog::takeLook()
{
    // Without a look from the theme, the radius falls back to 16 and the border to the palette's.
    const GlassLook *look = themeLookOf(this);
    m_glass->setShape(SurfaceShape::rounded(look ? look->radiusDialog : 16));
    m_glass->setBorder(look ? look->glassBorder : paletteBorder(this).rgba());
    m_glass->setTint(palettePopoverSurface(this).rgba());
    followTextColour(m_titleLabel, paletteText);
}

void AppDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        takeLook();
    QWidget::changeEvent(event);
}

void AppDialog::showEvent(QShowEvent *event)
{
    // The constructor may have run before the dialog had a layer as its parent, so the look is
    // read again here.
    takeLook();
    QWidget::showEvent(event);
}

// Both ends of the inset movement start equal, so shownInsets() gives the same margins whatever
// the animation's value is.
DialogLayer::DialogLayer(QWidget *opener, AppDialog *dialog, QMargins insets)
    : OverlayLayer(opener, Kind::modal)
    , m_dialog(dialog)
    , m_insets(insets)
    , m_previousInsets(insets)
{
    setObjectName(QStringLiteral("dialogLayer"));
    // The kept blur covers the whole window, so a frame while the dialog is open lays it down
    // and paints nothing of the page under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_insetMove, &Animation::valueChanged, this, &DialogLayer::relayout);
    m_dialog->setParent(this);
    // The layer is not shown yet, so the picture is taken without hiding it and without moving the
    // focus.
    takeBackdrop();
    relayout();
    // A switch of language makes the content the dialog was opened from anew: it goes as cancelled.
    if (auto *provider =
            qobject_cast<texts::TranslationProvider *>(property(textsProviderProperty).value<QObject *>())) {
        connect(provider, &texts::TranslationProvider::translationsChanged, this, [this] { finish(std::nullopt); });
    }
}

DialogLayer::~DialogLayer()
{
    // A layer destroyed without an answer still settles its result, so a waiting coroutine is not
    // left hanging.
    m_result.finish(std::nullopt);
}

DialogLayer *DialogLayer::openIn(QWidget *widget)
{
    AppOverlay *overlay = AppOverlay::of(widget);
    if (!overlay)
        return nullptr;
    const QList<OverlayLayer *> layers = overlay->layers();
    // Searched from the end of the list, where isTopLayer() also looks for the top, so the
    // uppermost visible dialog is found first.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (auto *dialog = qobject_cast<DialogLayer *>(*it); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void DialogLayer::finish(std::optional<QVariant> value)
{
    // The value goes in before close(), because the destructor settles the result with nothing.
    m_result.finish(std::move(value));
    close();
}

void DialogLayer::takeBackdrop()
{
    // The page as it is, without this layer, blurred once; it stays until the size changes.
    QWidget *window = overlay()->window();
    const bool wasVisible = isVisible();
    // Hiding for the grab moves the focus; it goes back where it was, caret and all.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    if (wasVisible)
        hide();
    // The picture is in device pixels, which is why the blur below is scaled by the ratio: a sigma
    // of 10 becomes 20 at a ratio of 2.
    m_backdrop = window->grab().toImage();
    if (wasVisible) {
        show();
        if (focused)
            focused->setFocus(Qt::OtherFocusReason);
    }
    // The kit decides how far the blur may be reduced and stay within its bound: at this
    // sigma averaging down would miss it by half a level on hard edges, so the blur takes
    // its half-size copy through Gaussian steps instead.
    reducedGaussianBlur(m_backdrop, AppDialog::backdropBlur * m_backdrop.devicePixelRatio());
}

void DialogLayer::setInsets(QMargins insets)
{
    if (insets == m_insets)
        return;
    // From wherever the panel is now, so a change during a change does not jump.
    m_previousInsets = shownInsets();
    // Set only after shownInsets() has read the old target and progress. If the bottom inset is
    // halfway from 0 to 200 and goes back to 0, the new movement runs from 100 to 0.
    m_insets = insets;
    m_insetMove.jumpTo(0);
    m_insetMove.animateTo(1);
    relayout();
}

QMargins DialogLayer::shownInsets() const
{
    const double progress = m_insetMove.value();
    const auto between = [progress](int from, int to) { return int(std::lround(from + (to - from) * progress)); };
    return QMargins(between(m_previousInsets.left(), m_insets.left()), between(m_previousInsets.top(), m_insets.top()),
                    between(m_previousInsets.right(), m_insets.right()),
                    between(m_previousInsets.bottom(), m_insets.bottom()));
}

void DialogLayer::relayout()
{
    // The overlay's own insets and the moving ones both shrink the space in which the panel is
    // centred.
    const QRect area = overlay()->area().marginsRemoved(overlay()->insets()).marginsRemoved(shownInsets());
    // Compared in device pixels: an area of 800 by 600 at a ratio of 2 needs a picture of 1600 by
    // 1200. The visibility test also keeps a relayout during the grab, while the layer is hidden,
    // from starting another grab.
    if (m_backdrop.size() != overlay()->area().size() * m_backdrop.devicePixelRatio() && isVisible())
        takeBackdrop();
    const int width = std::min(m_dialog->panelWidth(), area.width());
    int height;
    if (m_dialog->panelHeight()) {
        height = std::min(*m_dialog->panelHeight(), area.height());
    } else {
        // As tall as the content asks, up to what the window allows; the body scrolls beyond.
        height = std::min(m_dialog->naturalHeight(width), area.height());
    }
    // The panel's own rectangle: 480 wide in an area 1000 wide from 0, it starts at 260. The
    // widget is then made larger by the shadow's margins, so the shadow does not shift the
    // centring.
    m_panelRect =
        QRect(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width, height);
    m_dialog->setGeometry(m_panelRect.marginsAdded(m_dialog->shadowMargins()));
}

void DialogLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(rect(), m_backdrop);
    // The page is taken again once it is drawn in the new theme, when no other layer (the
    // settings the switch was made on) would be taken with it.
    if (m_backdropStale && isTopLayer()) {
        // Cleared before the grab is queued, so another paint in between does not queue a second
        // one. The grab waits because it hides this layer and renders the window, which must not
        // happen inside a paint event.
        m_backdropStale = false;
        const QPointer<DialogLayer> layer(this);
        runAfterNextPaint(this, [layer] {
            if (layer && layer->isVisible()) {
                layer->takeBackdrop();
                layer->update();
            }
        });
    }
}

void DialogLayer::changeEvent(QEvent *event)
{
    OverlayLayer::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // Stays set while another layer is on top; the first paint with this layer uppermost uses
        // it up.
        m_backdropStale = true;
        update();
    }
}

bool DialogLayer::isTopLayer() const
{
    const QList<OverlayLayer *> layers = overlay()->layers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        // Hidden layers do not count, so the last visible one decides.
        if ((*it)->isVisible())
            return *it == this;
    }
    return true;
}

void DialogLayer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return;
    }
    OverlayLayer::keyPressEvent(event);
}

void DialogLayer::mousePressEvent(QMouseEvent *event)
{
    // A click beside the dialog closes nothing: what was typed stays.
    event->accept();
}

// Takes over the dialog, deleting it when there is no context to show it in. A QCoro task starts
// at once, so the layer is shown before the call returns.
QCoro::Task<std::optional<QVariant>> showDialog(QWidget *context, AppDialog *dialog)
{
    if (!context) {
        delete dialog;
        co_return std::nullopt;
    }
    auto *layer = new DialogLayer(context, dialog);
    // Kept in the coroutine's frame, so nothing after the wait needs the layer, which may be gone
    // by then.
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    co_return co_await result;
}

// Gives the trimmed text on confirmation and nothing when the dialog is dismissed.
QCoro::Task<std::optional<QString>> askForText(QWidget *context, TextRequest request)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const QString instructions = request.instructions.trimmed();
    if (!instructions.isEmpty()) {
        auto *text = new QLabel(instructions);
        text->setObjectName(QStringLiteral("instructions"));
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        column->addWidget(text);
    }
    auto *field = new TextField;
    field->setObjectName(QStringLiteral("dialogField"));
    field->setText(request.text);
    field->setPlaceholderText(request.placeholder);
    column->addWidget(field);

    auto *dialog = new AppDialog(request.title, body, request.width);
    auto *layer = new DialogLayer(context, dialog);
    // The buttons end up inside the layer through the dialog, so the layer they capture outlives
    // them.
    auto *cancel = new PillButton(request.cancelLabel, [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = new PillButton(
        request.confirmLabel, [layer, field] { layer->finish(field->text().trimmed()); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    confirm->setObjectName(QStringLiteral("confirmButton"));
    dialog->addAction(cancel);
    dialog->addAction(confirm);
    const auto updateConfirm = [confirm, field] { confirm->setEnabled(!field->text().trimmed().isEmpty()); };
    // The first call covers the text the field starts with; textChanged is connected only
    // afterwards.
    updateConfirm();
    QObject::connect(field, &QLineEdit::textChanged, confirm, updateConfirm);
    QObject::connect(field, &QLineEdit::returnPressed, confirm, [confirm] { confirm->click(); });
    // The layer measured the dialog before it had buttons; this makes room for the action row.
    layer->relayout();
    const PendingResult<QVariant> result = layer->result();
    layer->show();
    // Comes after show(), so typing goes to the field and not to the layer.
    field->setFocus(Qt::OtherFocusReason);
    const std::optional<QVariant> value = co_await result;
    if (!value)
        co_return std::nullopt;
    co_return value->toString();
}

// Takes over the body and deletes it when there is no context.
QCoro::Task<bool> askToConfirm(QWidget *context, QWidget *body, ConfirmRequestLabels labels, ConfirmLook look)
{
    if (!context) {
        delete body;
        co_return false;
    }
    auto *dialog = new AppDialog(labels.title, body, labels.width);
    auto *layer = new DialogLayer(context, dialog);
    auto *cancel = new PillButton(labels.cancelLabel, [layer] { layer->finish(false); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = new PillButton(
        labels.confirmLabel, [layer] { layer->finish(true); },
        PillButtonOptions{.selected = false,
                          .filled = true,
                          .padding = {12, 6, 12, 6},
                          .hint = {},
                          .accent = look == ConfirmLook::accent});
    confirm->setObjectName(QStringLiteral("confirmButton"));
    dialog->addAction(cancel);
    dialog->addAction(confirm);
    layer->relayout();
    const PendingResult<QVariant> result = layer->result();
    // The layer takes the keyboard: Escape closes it giving nothing.
    layer->show();
    const std::optional<QVariant> value = co_await result;
    // Cancel gives false and Escape gives no value; both come back as false, so the caller cannot
    // tell them apart.
    co_return value && value->toBool();
}

} // namespace quorvel
