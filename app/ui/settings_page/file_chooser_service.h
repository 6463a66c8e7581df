#pragma once

// The file chooser the screens ask for folders and files: the system's dialog in the app,
// a stand-in in tests. A cancelled choice gives none.

#include <qcoro/qcorotask.h>

#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

class FileChooserService
{
public:
    virtual ~FileChooserService() = default;
    // A folder picked over the context's window, with the title.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget *context, QString title) = 0;
    // A file to read, of the filter's kinds ("Keyword files (*.csv *.txt)").
    virtual QCoro::Task<std::optional<QString>> pickOpenFile(QWidget *context, QString title, QString filter);
    // Where to write a file, starting from the suggested path.
    virtual QCoro::Task<std::optional<QString>> pickSaveFile(QWidget *context, QString title, QString suggested,
                                                             QString filter);
};

// The chooser of the app: Qt's own folder dialog, modal to the window.
class DialogFileChooser : public FileChooserService
{
public:
    QCoro::Task<std::optional<QString>> pickFolder(QWidget *context, QString title) override;
};

} // namespace quorvel
