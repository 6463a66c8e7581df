#pragma once

// The card of the repository chosen in the catalog: its name and repository, the version
// with its licence and files, "On GitHub", the action (install, update, add the formula)
// and its README as text. Every line is plain text from the repository.

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class ElidedLine;
class PillButton;
class WrappedLabel;

// What the card shows, in words already made.
struct CatalogCardShown
{
    QString name;
    QString repository; // "owner/name"
    QString facts; // version · licence · changed
    QStringList files; // the first few
    QString filesHeading; // "Files" with the count
    QString moreFiles; // "and 3 more files", or empty
    QString note; // the formula note, "not a module", the version state; may be empty
    bool noteIsProblem = false;
    QString readme; // markdown as written
    QString readmeProblem; // "The README did not load: …" or "no README"
    QString action; // "Install…", "Update…", "Add the formula", or empty for none
    bool loading = false;
};

// The README: its text as written, pictures as a word, links opened by a click only.
class ReadmeView : public QTextBrowser
{
    Q_OBJECT
public:
    ReadmeView(QString pictureWord, std::function<void(const QUrl &)> opener, QWidget *parent = nullptr);
    void setReadme(const QString &markdown);
    // Nothing the README names is read: no image, style sheet or file.
    QVariant loadResource(int type, const QUrl &name) override;

private:
    QString m_pictureWord;
    std::function<void(const QUrl &)> m_opener;
};

class CatalogCardView : public QWidget
{
    Q_OBJECT
public:
    struct Labels
    {
        QString onGitHub;
        QString picture;
    };
    CatalogCardView(Labels labels, std::function<void(const QUrl &)> opener, QWidget *parent = nullptr);

    void setCard(const CatalogCardShown &card, const QUrl &page);
    const CatalogCardShown &card() const { return m_card; }
    PillButton *actionButton() const { return m_action; }
    PillButton *pageButton() const { return m_page; }
    ReadmeView *readme() const { return m_readme; }
    QString shownName() const;
    // While an install runs, its steps take the room of the note, the files and the README.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

signals:
    void actionAsked();

private:
    CatalogCardShown m_card;
    QUrl m_pageUrl;
    std::function<void(const QUrl &)> m_opener;
    ElidedLine *m_name;
    ElidedLine *m_repository;
    ElidedLine *m_facts;
    WrappedLabel *m_note;
    QLabel *m_filesHeading;
    QLabel *m_files;
    PillButton *m_page;
    PillButton *m_action;
    ReadmeView *m_readme;
    bool m_compact = false;
};

} // namespace quorvel
