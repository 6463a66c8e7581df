/*
 * Creates check boxes, labels, an arrow toggle and a hint icon, and joins them into two option
 * groups. A tick runs through the box's toggled signal into the group's stored value and from
 * there to the owner's action, if one was given. Setters go the other way with the box's signals
 * blocked, so a value set from code is not reported back. Labels remember their palette role in a
 * dynamic property, which lets retintLabels colour them anew when the theme changes.
 */
#include "app/ui/adding/find_options.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/marks/hover_hint.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int infoSide = 16;

// The box is ticked before the caller connects its toggled signal, so the starting state does not
// reach an action.
QCheckBox *optionBox(const QString &text, bool checked, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setFont(LogicalFont(13).font());
    box->setChecked(checked);
    return box;
}

// A box and its information mark on one line.
QWidget *boxWithInfo(QCheckBox *box, InfoMark *info, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Both widgets arrive with another parent and are moved to the line, so hiding or deleting the
    // line takes them with it.
    box->setParent(line);
    info->setParent(line);
    row->addWidget(box);
    row->addWidget(info);
    row->addStretch();
    return line;
}

// Dynamic property in which toneLabel stores the role as an int; a label without it is left alone
// by retintLabels.
const char *const toneProperty = "quorvelTone";

} // namespace

QLabel *toneLabel(const QString &text, const LogicalFont &font, PaletteRole role, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font.font());
    label->setProperty(toneProperty, int(role));
    QPalette colours = label->palette();
    // The colour is looked up once, through the parent; a later theme change reaches the label
    // only through retintLabels.
    colours.setColor(QPalette::WindowText, paletteOf(parent).colour(role));
    label->setPalette(colours);
    return label;
}

void retintLabels(QWidget *root)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        const QVariant role = label->property(toneProperty);
        if (!role.isValid())
            continue;
        const QColor colour = paletteOf(label).colour(PaletteRole(role.toInt()));
        // An equal colour is skipped, which spares the label a needless palette change and the
        // repaint it brings.
        if (label->palette().color(QPalette::WindowText) == colour)
            continue;
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, colour);
        label->setPalette(colours);
    }
}

MoreSettingsToggle::MoreSettingsToggle(bool open, std::function<void()> onToggle, QWidget *parent)
    : TextButton(texts::currentTranslations().common().advanced(), std::move(onToggle), parent)
    , m_open(open)
{
    setIcon(open ? AppIcon::chevronUp : AppIcon::dropDown);
}

// Changes the stored state and the arrow only; the toggle action given to the constructor is not
// run.
void MoreSettingsToggle::setOpen(bool open)
{
    m_open = open;
    setIcon(open ? AppIcon::chevronUp : AppIcon::dropDown);
}

InfoMark::InfoMark(const QString &text, QWidget *parent) : QWidget(parent), m_hint(new HoverHint(this, text))
{
    setAccessibleDescription(text);
    setFixedSize(sizeHint());
}

QString InfoMark::text() const
{
    return m_hint->text();
}

QSize InfoMark::sizeHint() const
{
    return QSize(infoSide, infoSide);
}

void InfoMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, AppIcon::info, QRectF(rect()), paletteTextSecondary(this));
}

BrandOptions::BrandOptions(BrandKeep choice, bool offerOwnBrand, ChangeAction onChange, QWidget *parent)
    : QWidget(parent)
    , m_choice(choice)
    , m_onChange(std::move(onChange))
{
    const auto &texts = texts::currentTranslations().keywords().ai();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *heading = toneLabel(texts.brandsTitle(), LogicalFont(13, 600), PaletteRole::text, this);
    m_info = new InfoMark(texts.brandsInfo(), this);
    auto *head = new QHBoxLayout();
    head->setSpacing(6);
    head->addWidget(heading);
    head->addWidget(m_info);
    head->addStretch();
    column->addLayout(head);
    if (offerOwnBrand) {
        // Created only when offered; otherwise m_own stays null and m_choice.own keeps the value
        // handed in, which still goes out when the other box reports.
        m_own = optionBox(texts.ownBrands(), choice.own, this);
        m_own->setObjectName(QStringLiteral("ownBrandBox"));
        connect(m_own, &QCheckBox::toggled, this, [this](bool on) {
            // Only this half of the pair changes before it is reported: from own false, others
            // true, a tick here sends own true, others true.
            m_choice.own = on;
            if (m_onChange)
                m_onChange(m_choice);
        });
        column->addWidget(m_own);
    }
    m_others = optionBox(texts.otherBrands(), choice.others, this);
    m_others->setObjectName(QStringLiteral("otherBrandsBox"));
    connect(m_others, &QCheckBox::toggled, this, [this](bool on) {
        m_choice.others = on;
        if (m_onChange)
            m_onChange(m_choice);
    });
    column->addWidget(m_others);
}

void BrandOptions::setChoice(BrandKeep choice)
{
    m_choice = choice;
    // Blocking the signals keeps the toggled handlers, and so the action, from running; m_choice
    // is therefore written directly. QSignalBlocker accepts a null m_own.
    const QSignalBlocker quietOwn(m_own);
    const QSignalBlocker quietOthers(m_others);
    if (m_own)
        m_own->setChecked(choice.own);
    m_others->setChecked(choice.others);
}

FindOptions::FindOptions(bool confirmedOnly, bool offerConfirmedOnly, const QString &steerText,
                         ConfirmedOnlyAction onConfirmedOnly, QWidget *parent)
    : QWidget(parent)
    , m_confirmedOnly(confirmedOnly)
    , m_onConfirmedOnly(std::move(onConfirmedOnly))
{
    const auto &texts = texts::currentTranslations().keywords().ai();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (offerConfirmedOnly) {
        m_confirmed = optionBox(texts.confirmedOnly(), confirmedOnly, this);
        m_confirmed->setObjectName(QStringLiteral("confirmedOnlyBox"));
        m_info = new InfoMark(texts.confirmedOnlyInfo(), this);
        connect(m_confirmed, &QCheckBox::toggled, this, [this](bool on) {
            m_confirmedOnly = on;
            if (m_onConfirmedOnly)
                m_onConfirmedOnly(on);
        });
        column->addWidget(boxWithInfo(m_confirmed, m_info, this));
        column->addSpacing(4);
    }
    m_steerLabel = toneLabel(texts.hintLabel(), LogicalFont(12), PaletteRole::textSecondary, this);
    column->addWidget(m_steerLabel);
    m_steer = new TextField(this);
    m_steer->setObjectName(QStringLiteral("steerField"));
    m_steer->setPlaceholderText(texts.hintExample());
    // The steer text has no change action here; its current value is read through steerField().
    m_steer->setText(steerText);
    m_steerLabel->setBuddy(m_steer);
    column->addWidget(m_steer);
}

void FindOptions::setConfirmedOnly(bool confirmedOnly)
{
    m_confirmedOnly = confirmedOnly;
    // Without the offered box the value is still stored, and confirmedOnly() returns it.
    if (m_confirmed) {
        const QSignalBlocker quiet(m_confirmed);
        m_confirmed->setChecked(confirmedOnly);
    }
}

} // namespace quorvel
