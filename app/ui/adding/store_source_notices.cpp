/*
 * Tells the user that a store, or every store, lacks data sources, and offers a way to the
 * settings. One widget is a centred notice with a painted icon, the other a single row naming the
 * unconnected stores. Both take the way to the settings as a callback and leave their button out
 * when it is empty; sourceSettingsOpener makes such a callback for a given widget.
 */
#include "app/ui/adding/store_source_notices.h"

#include "app/texts/translations.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/app_icons.h"
#include "app/ui/core/text_colour.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/shell/settings_opener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int iconSide = 40;

QLabel *textLabel(const QString &text, double pixels, int weight, PaletteRole ink)
{
    auto *label = new QLabel(text);
    // Plain text keeps Qt from reading markup into the string, which it would otherwise detect by
    // itself.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    label->setFont(LogicalFont(pixels, weight).font());
    followTextColour(label, ink);
    return label;
}

} // namespace

// With a store the title names it; with none, the wording for no stores at all is used.
NoSourcesNotice::NoSourcesNotice(std::optional<EStore> store, std::function<void()> openSources,
                                 const texts::Translations &texts, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("noSourcesNotice"));
    const QString title =
        store ? texts.apps().storeNotConnected({.store = storeDisplayName(*store)}) : texts.apps().noStoresTitle();
    const QString text = store ? texts.apps().storeNotConnectedNote() : texts.apps().noStoresNote();
    auto *column = new QVBoxLayout(this);
    // The top margin of 40 + 28 = 68 pixels reserves room for the icon, which is painted and so
    // unknown to the layout. The icon and its gap take 40 + 12 = 52 above the title, leaving at
    // least 16 free at the top.
    column->setContentsMargins(24, iconSide + 28, 24, 16);
    column->setSpacing(8);
    // Equal stretches here and at the end keep the texts and button vertically centred when the
    // widget is taller than they need.
    column->addStretch(1);
    m_title = textLabel(title, 16, 600, PaletteRole::text);
    m_title->setObjectName(QStringLiteral("noSourcesTitle"));
    m_text = textLabel(text, 13, 400, PaletteRole::textSecondary);
    m_text->setObjectName(QStringLiteral("noSourcesText"));
    column->addWidget(m_title);
    column->addWidget(m_text);
    if (openSources) {
        m_button =
            new PillButton(texts.settings().sections().sources(), std::move(openSources),
                           PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
        m_button->setObjectName(QStringLiteral("openSources"));
        column->addSpacing(6);
        column->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
}

QString NoSourcesNotice::title() const
{
    return m_title->text();
}

QString NoSourcesNotice::text() const
{
    return m_text->text();
}

void NoSourcesNotice::paintEvent(QPaintEvent *)
{
    // The icon stands above the title, in the space the layout keeps for it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read anew at each paint, so the icon follows the title as the layout moves it. With a width
    // of 400 and the title's top at 100, the box starts at x 180, y 48 and ends at y 88, 12 pixels
    // above the title.
    const QRect title = m_title->geometry();
    const QRectF box(width() / 2.0 - iconSide / 2.0, title.top() - 12 - iconSide, iconSide, iconSide);
    paintIcon(painter, AppIcon::extensionOff, box, paletteMuted(this));
}

// The returned function is never empty, even for a null context, so a notice given it does show
// its button.
std::function<void()> sourceSettingsOpener(QWidget *context)
{
    // The settings open over the dialog, which stays as it was beneath them.
    QPointer<QWidget> opener(context);
    // The callback may outlive the widget: the QPointer turns null when the widget is destroyed,
    // and a later call then does nothing.
    return [opener] {
        if (opener)
            openSettingsAt(opener, ESettingsSection::sources);
    };
}

UnconnectedStoresReminder::UnconnectedStoresReminder(QList<EStore> stores, std::function<void()> openSources,
                                                     const texts::Translations &texts, QWidget *parent)
    : QWidget(parent)
    , m_stores(std::move(stores))
{
    setObjectName(QStringLiteral("unconnectedStores"));
    QStringList names;
    // Goes through the member, since the parameter has already been moved from. Names keep the
    // order of the given list.
    for (EStore store : m_stores)
        names.append(storeDisplayName(store));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_label = new QLabel(texts.apps().unconnected({.stores = names.join(QStringLiteral(", "))}));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(LogicalFont(12, 400).font());
    followTextColour(m_label, PaletteRole::muted);
    row->addWidget(m_label);
    if (openSources) {
        auto *button = new PillButton(
            texts.settings().sections().sources(), std::move(openSources),
            PillButtonOptions{.selected = false, .filled = false, .padding = {10, 3, 10, 3}, .hint = {}});
        button->setObjectName(QStringLiteral("openSources"));
        row->addWidget(button);
    }
    // Takes up the spare width, so the button stays next to the text instead of drifting to the
    // far end.
    row->addStretch(1);
}

QString UnconnectedStoresReminder::text() const
{
    return m_label->text();
}

} // namespace quorvel
