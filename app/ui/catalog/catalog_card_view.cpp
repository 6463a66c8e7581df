/*
 * Builds the card of one repository once and refills it for each choice. setCard stores the words,
 * writes them into the lines and then runs setCompact, which alone decides whether the note, the
 * file list and the README are visible. Links from the README and the page button go through the
 * same check and then to the opener given at construction; the action button only emits
 * actionAsked, so the owner does the work.
 */
#include "app/ui/catalog/catalog_card_view.h"

#include "app/ui/catalog/readme_text.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/core/wrapped_label.h"
#include "app/ui/settings_sources/source_marks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

namespace {

bool opensLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

ReadmeView::ReadmeView(QString pictureWord, std::function<void(const QUrl &)> opener, QWidget *parent)
    : QTextBrowser(parent)
    , m_pictureWord(std::move(pictureWord))
    , m_opener(std::move(opener))
{
    setReadOnly(true);
    // With link opening off the browser still emits anchorClicked but does not navigate, so a
    // click cannot replace the README with another document.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse |
                            Qt::LinksAccessibleByKeyboard);
    setFont(LogicalFont(12, 400).font());
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // A link that fails the check, or a view without an opener, makes the click do nothing.
        if (opensLink(url) && m_opener)
            m_opener(url);
    });
}

void ReadmeView::setReadme(const QString &markdown)
{
    setHtml(readmeShownHtml(markdown, m_pictureWord));
}

QVariant ReadmeView::loadResource(int, const QUrl &)
{
    // An empty value that is still a value: with none the document reads local names itself.
    return QVariant(QByteArray());
}

CatalogCardView::CatalogCardView(Labels labels, std::function<void(const QUrl &)> opener, QWidget *parent)
    : QWidget(parent)
    , m_opener(opener)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 4, 4, 4);
    layout->setSpacing(6);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_name = new ElidedLine(QString(), 17, 600, PaletteRole::text, this);
    m_name->setObjectName(QStringLiteral("cardName"));
    m_repository = new ElidedLine(QString(), 12, 500, PaletteRole::textSecondary, this);
    m_repository->setObjectName(QStringLiteral("cardRepository"));
    titles->addWidget(m_name);
    titles->addWidget(m_repository);
    head->addLayout(titles, 1);
    // The address is read at the moment of the click, because m_pageUrl changes with each card
    // while the button stays.
    m_page = new PillButton(labels.onGitHub, [this] {
        if (m_opener && opensLink(m_pageUrl))
            m_opener(m_pageUrl);
    });
    m_page->setObjectName(QStringLiteral("cardPage"));
    m_action = new PillButton(
        QString(), [this] { emit actionAsked(); },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    m_action->setObjectName(QStringLiteral("cardAction"));
    head->addWidget(m_page, 0, Qt::AlignTop);
    head->addWidget(m_action, 0, Qt::AlignTop);
    layout->addLayout(head);
    m_facts = new ElidedLine(QString(), 12, 400, PaletteRole::textSecondary, this);
    m_facts->setObjectName(QStringLiteral("cardFacts"));
    layout->addWidget(m_facts);
    m_note = new WrappedLabel(12, 400, PaletteRole::textSecondary, 1.4, this);
    m_note->setObjectName(QStringLiteral("cardNote"));
    layout->addWidget(m_note);
    m_filesHeading = new QLabel(this);
    m_filesHeading->setTextFormat(Qt::PlainText);
    m_filesHeading->setFont(LogicalFont(12, 600).font());
    m_filesHeading->setObjectName(QStringLiteral("cardFilesHeading"));
    layout->addWidget(m_filesHeading);
    m_files = new QLabel(this);
    m_files->setTextFormat(Qt::PlainText);
    m_files->setFont(LogicalFont(12, 400, tabularFontFamily).font());
    m_files->setObjectName(QStringLiteral("cardFiles"));
    layout->addWidget(m_files);
    m_readme = new ReadmeView(labels.picture, opener, this);
    m_readme->setObjectName(QStringLiteral("cardReadme"));
    // The README has the only stretch in this column, so it takes the height left over by the
    // lines above.
    layout->addWidget(m_readme, 1);
}

void CatalogCardView::setCard(const CatalogCardShown &card, const QUrl &page)
{
    // Stored first because setCompact, called at the end, reads the note and the heading from
    // m_card.
    m_card = card;
    m_pageUrl = page;
    m_name->setFullText(card.name);
    m_repository->setFullText(card.repository);
    m_facts->setFullText(card.facts);
    m_note->setFixedColour(card.noteIsProblem ? std::optional<QColor>(paletteOf(this).colour(PaletteRole::scoreLow))
                                              : std::nullopt);
    // The label takes rich text, so the note is escaped: a "<b>" in it shows as typed instead of
    // turning the rest bold.
    m_note->setRichText(card.note.toHtmlEscaped());
    m_filesHeading->setText(card.filesHeading);
    QStringList files = card.files;
    // The closing line joins the same label: three names and "and 3 more files" make four lines.
    if (!card.moreFiles.isEmpty())
        files.append(card.moreFiles);
    m_files->setText(files.join(QLatin1Char('\n')));
    m_action->setText(card.action);
    // An empty action hides the button, while loading leaves it in place but disabled.
    m_action->setVisible(!card.action.isEmpty());
    m_action->setEnabled(!card.loading);
    m_page->setVisible(opensLink(page));
    // A problem text takes precedence over any README in the card, and is set as plain text so
    // that nothing in it is read as markup.
    if (card.readmeProblem.isEmpty())
        m_readme->setReadme(card.readme);
    else
        m_readme->setPlainText(card.readmeProblem);
    // Applies the current mode again, since the new card may have gained or lost its note or
    // files.
    setCompact(m_compact);
}

// In compact mode all four parts are hidden; otherwise the note, heading and files show only when
// they have text, and the README shows even when empty. Calling it again with the same value is
// harmless.
void CatalogCardView::setCompact(bool compact)
{
    m_compact = compact;
    m_note->setVisible(!compact && !m_card.note.isEmpty());
    m_filesHeading->setVisible(!compact && !m_card.filesHeading.isEmpty());
    // Looks at the label rather than the card, so the label's text has to be set before this runs.
    m_files->setVisible(!compact && !m_files->text().isEmpty());
    m_readme->setVisible(!compact);
    // Maximum keeps the compact card from growing past its size hint, which leaves the freed
    // height to its neighbours in the layout.
    setSizePolicy(QSizePolicy::Preferred, compact ? QSizePolicy::Maximum : QSizePolicy::Preferred);
}

QString CatalogCardView::shownName() const
{
    return m_name->text();
}

} // namespace quorvel
