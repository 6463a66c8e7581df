#pragma once

// "Add by link…": a link to a repository on GitHub, or owner/name. A text that is no
// such link is refused on the spot, with no request; a good one is read from GitHub by
// name and trusted by its number.

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <memory>

namespace quorvel {

namespace texts {
class Translations;
}

class DialogLayer;
class PillButton;
class TextField;
class WrappedLabel;
struct ModuleCatalogActions;

class TrustLinkBody : public QWidget
{
    Q_OBJECT
public:
    TrustLinkBody(std::shared_ptr<ModuleCatalogActions> actions, const texts::Translations &texts,
                  QWidget *parent = nullptr);
    ~TrustLinkBody() override;

    TextField *field() const { return m_field; }
    WrappedLabel *errorLine() const { return m_error; }
    bool isBusy() const { return m_busy; }
    // Checks the link and trusts its repository; true when it is trusted.
    QCoro::Task<bool> trust();

signals:
    void busyChanged(bool busy);

private:
    void showError(const QString &text);

    std::shared_ptr<ModuleCatalogActions> m_actions;
    const texts::Translations &m_texts;
    TextField *m_field;
    WrappedLabel *m_error;
    bool m_busy = false;
    quint64 m_number = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

DialogLayer *showTrustLinkDialog(QWidget *context, std::shared_ptr<ModuleCatalogActions> actions);

} // namespace quorvel
