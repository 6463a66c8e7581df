#include "app/ui/listing/listing_field_row.h"

#include "app/core/settings/notice_service.h"
#include "app/keywords/listings/listing_issue_text.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/desktop_opener.h"
#include "app/ui/core/theme_scope.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

QLabel *plainLabel(const QString &text, QWidget *parent, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
    return label;
}

} // namespace

void copyWithNotice(const QString &text, NoticeService *notices)
{
    const bool copied = copyToClipboard(text);
    if (!notices)
        return;
    const texts::Translations &texts = texts::currentTranslations();
    if (copied)
        notices->showSuccessNotice(texts.drafts().copied());
    else
        notices->showErrorNotice(texts.common().copyFailed());
}

ListingFindingLine::ListingFindingLine(const ListingFinding &issue, EStore store, QWidget *parent) : QWidget(parent)
{
    const bool violation = issue.severity == EListingSeverity::violation;
    const QColor colour = violation ? paletteScoreLow(this) : paletteScoreMid(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_sign = plainLabel(violation ? QStringLiteral("\u26D4") : QStringLiteral("\u26A0"), this, colour);
    m_sign->setAlignment(Qt::AlignTop);
    row->addWidget(m_sign);
    m_text = plainLabel(listingIssueText(issue, store), this, colour);
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
}

ListingFieldRow::ListingFieldRow(const QString &label, const QString &value, std::optional<int> limit,
                                 const QList<ListingFinding> &issues, EStore store, NoticeService *notices,
                                 QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    m_label = plainLabel(label, this, paletteMuted(this));
    m_label->setFixedWidth(labelWidth);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_label, 0, 0);
    m_value = plainLabel(value, this, paletteText(this));
    QFont medium = m_value->font();
    medium.setWeight(QFont::Medium);
    m_value->setFont(medium);
    m_value->setWordWrap(true);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    grid->addWidget(m_value, 0, 1);
    grid->setColumnStretch(1, 1);
    if (limit) {
        const int count = codePointLength(value);
        m_counter = plainLabel(QString::number(count) + QLatin1Char('/') + QString::number(*limit), this,
                               count > *limit ? paletteScoreLow(this) : paletteMuted(this));
        m_counter->setObjectName(QStringLiteral("listingRowCounter"));
        m_counter->setAlignment(Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(m_counter, 0, 2);
    }
    if (!value.isEmpty()) {
        PillButtonOptions small;
        small.padding = QMarginsF(8, 3, 8, 3);
        m_copy = new PillButton(
            texts::currentTranslations().common().copy(), [value, notices] { copyWithNotice(value, notices); }, small,
            this);
        m_copy->setToolTip(texts::currentTranslations().common().copy());
        grid->addWidget(m_copy, 0, 3, Qt::AlignTop);
    }
    if (!issues.isEmpty()) {
        auto *lines = new QVBoxLayout;
        lines->setSpacing(4);
        for (const ListingFinding &issue : issues) {
            auto *line = new ListingFindingLine(issue, store, this);
            m_lines.append(line);
            lines->addWidget(line);
        }
        grid->addLayout(lines, 1, 1, 1, 3);
    }
}

} // namespace quorvel
