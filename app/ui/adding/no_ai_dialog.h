#pragma once
// The question asked when keywords are to be found while no AI is connected: without one,
// only the store's search suggestions and the modules of ideas propose phrases. It offers
// the AI settings, and finding without AI when something else can propose phrases.
#include "app/core/util/enums.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <optional>

namespace quorvel {

class DialogLayer;

class NoAiDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int dialogWidth = 420;

    // hasSuggestions: a source serves the store's search hints; hasIdeaModules: a module of
    // keyword ideas will be asked.
    NoAiDialog(EStore store, bool hasSuggestions, bool hasIdeaModules, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Finding without AI is offered.
    bool offersGoingOn() const { return m_goOn; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
    bool m_goOn;
};

// The question over the context's window, not yet shown: "Open AI settings" finishes it with
// false, "Find without AI" (when offered) with true.
DialogLayer *buildNoAiDialog(QWidget *context, EStore store, bool hasSuggestions, bool hasIdeaModules);

// Asks and gives the answer: true to find without AI, false to open the AI settings (the
// caller opens them), none when dismissed.
QCoro::Task<std::optional<bool>> showNoAiDialog(QWidget *context, EStore store, bool hintsAvailable,
                                                bool hasIdeaModules);

} // namespace quorvel
