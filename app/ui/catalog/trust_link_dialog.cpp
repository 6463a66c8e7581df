/*
 * Builds a dialog with one link field and runs the lookup and trust of the repository it names as
 * a coroutine. The trust button, or Return in the field, starts TrustLinkBody::trust, which parses
 * the text, awaits the two catalog steps and either shows an error line or returns true, upon
 * which the layer is finished. The dialog can close while a step is awaited, so the body's end is
 * tracked by a shared flag and by guarded pointers.
 */
#include "app/ui/catalog/trust_link_dialog.h"

#include "app/core/util/operation_error.h"
#include "app/sources/catalog/catalog_errors.h"
#include "app/sources/catalog/trust_link.h"
#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"
#include "app/ui/catalog/module_catalog_actions.h"
#include "app/ui/controls/app_dialog.h"
#include "app/ui/controls/pill_button.h"
#include "app/ui/core/theme_scope.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/core/wrapped_label.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

// Keeps only a reference to the texts, which therefore have to outlive the body.
TrustLinkBody::TrustLinkBody(std::shared_ptr<ModuleCatalogActions> actions, const texts::Translations &texts,
                             QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_texts(texts)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *note = new WrappedLabel(12, 400, PaletteRole::textSecondary, 1.4, this);
    note->setRichText(texts.catalog().trustByLinkNote().toHtmlEscaped());
    note->setObjectName(QStringLiteral("trustLinkNote"));
    layout->addWidget(note);
    m_field = new TextField(this);
    m_field->setObjectName(QStringLiteral("trustLinkField"));
    m_field->setPlaceholderText(QStringLiteral("https://github.com/owner/name"));
    layout->addWidget(m_field);
    m_error = new WrappedLabel(12, 500, PaletteRole::scoreLow, 1.35, this);
    m_error->setObjectName(QStringLiteral("trustLinkError"));
    m_error->hide();
    layout->addWidget(m_error);
    // textEdited comes from the user's typing and not from setText, so the error stays until the
    // link is really changed.
    connect(m_field, &QLineEdit::textEdited, this, [this] {
        m_field->setError(false);
        m_error->hide();
        if (DialogLayer *layer = DialogLayer::openIn(this))
            layer->relayout();
    });
}

// Clears the flag before the abort, so that a trust() resumed later, or by the abort itself,
// already finds the body gone. A number of 0 means that no request is under way.
TrustLinkBody::~TrustLinkBody()
{
    *m_alive = false;
    if (m_number)
        m_actions->client.abortRequests(m_number);
}

void TrustLinkBody::showError(const QString &text)
{
    m_field->setError(true);
    m_error->setRichText(text.toHtmlEscaped());
    m_error->show();
    // The panel is as tall as its content: it grows by the line.
    if (DialogLayer *layer = DialogLayer::openIn(this))
        layer->relayout();
}

QCoro::Task<bool> TrustLinkBody::trust()
{
    if (m_busy)
        co_return false;
    // A refused link returns before m_busy is set, so busyChanged is not emitted for it.
    const std::optional<RepoName> name = parseTrustLink(m_field->text());
    if (!name) {
        showError(m_texts.catalog().badLink());
        co_return false;
    }
    // These copies live in the coroutine's frame and outlast the body, so both can be used after
    // an await without touching any member.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ModuleCatalogActions> actions = m_actions;
    m_busy = true;
    emit busyChanged(true);
    m_number = actions->client.newRequestNumber();
    QString failure;
    try {
        const CatalogRepo repo = co_await actions->client.repoByName(*name, m_number);
        co_await actions->trust.trust(repo);
    } catch (const CatalogAborted &) {
        co_return false;
    } catch (const CatalogError &error) {
        failure = catalogErrorText(error);
    } catch (const std::exception &error) {
        failure = toOperationError(error).message();
    }
    // From here on members are used again, which is allowed only while the body exists. The
    // failure was kept in a local for this reason.
    if (!*alive)
        co_return false;
    m_number = 0;
    m_busy = false;
    emit busyChanged(false);
    if (!failure.isEmpty()) {
        showError(failure);
        co_return false;
    }
    co_return true;
}

DialogLayer *showTrustLinkDialog(QWidget *context, std::shared_ptr<ModuleCatalogActions> actions)
{
    if (!actions)
        return nullptr;
    const texts::Translations &texts = texts::currentTranslations();
    // A temporary parent that gives the body the context's theme while it is built. It dies with
    // this function and takes any remaining child along, so the body has to move into the dialog
    // before then.
    QWidget themed;
    ThemeScope::install(&themed, themeOf(context));
    auto *body = new TrustLinkBody(std::move(actions), texts, &themed);
    auto *dialog = new AppDialog(texts.catalog().trustByLinkTitle(), body, 480);
    auto *layer = new DialogLayer(context, dialog);
    QPointer<DialogLayer> guardedLayer = layer;
    QPointer<TrustLinkBody> guardedBody = body;
    auto *cancel = new PillButton(texts.common().cancel(), [layer] { layer->finish(std::nullopt); });
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *trust = new PillButton(
        texts.catalog().trust(),
        [guardedLayer, guardedBody] {
            if (!guardedBody)
                return;
            // The pointers are passed as parameters because a coroutine copies those into its
            // frame; captures would belong to the lambda object, which is gone after the first
            // suspension.
            [](QPointer<DialogLayer> layer, QPointer<TrustLinkBody> body) -> QCoro::Task<void> {
                const bool trusted = co_await body->trust();
                if (trusted && layer)
                    layer->finish(true);
            }(guardedLayer, guardedBody);
        },
        PillButtonOptions{.selected = false, .filled = true, .padding = {12, 6, 12, 6}, .hint = {}});
    trust->setObjectName(QStringLiteral("trustButton"));
    QObject::connect(body, &TrustLinkBody::busyChanged, trust, [trust](bool busy) { trust->setEnabled(!busy); });
    QObject::connect(body->field(), &QLineEdit::returnPressed, trust, [trust] { trust->click(); });
    dialog->addAction(cancel);
    dialog->addAction(trust);
    layer->show();
    layer->relayout();
    body->field()->setFocus(Qt::OtherFocusReason);
    return layer;
}

} // namespace quorvel
