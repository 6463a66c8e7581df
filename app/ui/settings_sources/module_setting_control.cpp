/*
 * Turns one module setting into an editable control and passes what the user picks to a store
 * callback. moduleSettingControl chooses the widget by the setting's type; switches and choices
 * call the callback at once, while a ModuleSettingField first runs its text through
 * commitSettingText, which decides between storing, clearing and refusing. settingValueText is the
 * shared text form: it fills the field, and a commit compares against it to see whether anything
 * changed. storeInAppSettings builds a callback that writes to the settings store asynchronously
 * and reports a failure as a notice.
 */
#include "app/ui/settings_sources/module_setting_control.h"

#include "app/core/services/service_container.h"
#include "app/core/settings/module_setting.h"
#include "app/core/settings/notice_service.h"
#include "app/core/settings/settings_store.h"
#include "app/core/util/operation_error.h"
#include "app/texts/translations.h"
#include "app/ui/controls/segmented_choice.h"
#include "app/ui/controls/toggle_switch.h"
#include "app/ui/core/app_fonts.h"
#include "app/ui/glass/text_field.h"
#include "app/ui/settings_page/settings_row.h"
#include "app/ui/core/wrapped_label.h"

#include <qcoro/qcorotask.h>

#include <QEvent>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

QString settingValueText(const std::optional<ModuleSettingValue> &value)
{
    if (!value)
        return {};
    if (const auto *text = std::get_if<QString>(&*value))
        return *text;
    if (const auto *number = std::get_if<double>(&*value)) {
        // The finite and size tests guard the cast: converting a double outside the range of
        // qint64 is undefined.
        if (std::isfinite(*number) && *number == std::floor(*number) && std::abs(*number) < 1e15)
            return QString::number(qint64(*number));
        return QString::number(*number, 'g', 15);
    }
    // Whatever is neither text nor number has to be a bool here, as std::get throws on another
    // type. A type added to the value needs its own branch above.
    return std::get<bool>(*value) ? QStringLiteral("true") : QStringLiteral("false");
}

// The comparison is between texts, not values. A stored 0.30000000000000004 shows as "0.3", and
// leaving the field untouched keeps the stored number instead of rounding it.
FieldCommit commitSettingText(SettingType type, const QString &typed, const std::optional<ModuleSettingValue> &current)
{
    FieldCommit commit;
    const QString text = typed.trimmed();
    if (text == settingValueText(current))
        return commit;
    if (type == SettingType::number && !text.isEmpty()) {
        const std::optional<double> number = parseTypedNumber(text);
        if (!number) {
            commit.invalid = true;
            return commit;
        }
        commit.store = true;
        commit.value = *number;
        return commit;
    }
    // An emptied number field arrives here too, since the number branch skips empty text. It
    // leaves with store set and no value, which is the request to remove the setting.
    commit.store = true;
    if (!text.isEmpty())
        commit.value = text;
    return commit;
}

ModuleSettingField::ModuleSettingField(const ManifestSetting &setting, std::optional<ModuleSettingValue> value,
                                       SettingStore store, const texts::Translations &texts, QWidget *parent)
    : QWidget(parent)
    , m_setting(setting)
    , m_value(std::move(value))
    , m_store(std::move(store))
    , m_field(new TextField(this))
    , m_error(new WrappedLabel(11, 400, PaletteRole::scoreLow, 1, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_field->setObjectName(QStringLiteral("settingField"));
    m_field->setFixedWidth(setting.type == SettingType::number ? 120 : 240);
    m_field->setFont(LogicalFont(13).font());
    m_field->setText(settingValueText(m_value));
    // With no value the field is empty and the default shows through as the placeholder, without
    // being stored.
    m_field->setPlaceholderText(settingValueText(setting.defaultValue));
    if (setting.type == SettingType::number)
        m_field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &ModuleSettingField::commit);
    layout->addWidget(m_field);
    m_error->setText(texts.settings().sources().notNumber());
    m_error->setObjectName(QStringLiteral("notNumber"));
    m_error->hide();
    layout->addWidget(m_error);
}

// Runs on Enter and again when focus leaves. For a text such as "abc" the second run finds it
// equal to m_value and stores nothing.
void ModuleSettingField::commit()
{
    const FieldCommit commit = commitSettingText(m_setting.type, m_field->text(), m_value);
    if (commit.invalid) {
        m_invalid = true;
        m_field->setError(true);
        m_error->show();
        return;
    }
    // The error is cleared before the unchanged case returns, so typing the old value back after a
    // bad number also removes the message.
    m_invalid = false;
    m_field->setError(false);
    m_error->hide();
    if (!commit.store)
        return;
    // Updated before the callback runs, so a further commit compares against the new value.
    m_value = commit.value;
    m_store(commit.value);
}

// Commits on focus loss but still passes on the base result, so the line edit gets its own focus
// event.
bool ModuleSettingField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::FocusOut)
        commit();
    return QWidget::eventFilter(watched, event);
}

// The default is read only by the text and number field. A switch without a bool value shows off
// and a choice without a text value shows none picked, so a caller who wants the default shown
// there has to pass it as the value.
QWidget *moduleSettingControl(const ManifestSetting &setting, const std::optional<ModuleSettingValue> &value,
                              SettingStore store, const texts::Translations &texts, QWidget *parent)
{
    if (setting.type == SettingType::toggle) {
        const bool on = value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
        auto *toggle = new ToggleSwitch(
            on, [store](bool picked) { store(picked); }, parent);
        toggle->setObjectName(QStringLiteral("settingToggle"));
        return toggle;
    }
    if (setting.type == SettingType::choice) {
        const std::optional<QString> current = value && std::holds_alternative<QString>(*value)
            ? std::optional<QString>(std::get<QString>(*value))
            : std::nullopt;
        // Four options still make segments; the fifth turns the choice into a drop-down.
        if (setting.options.size() < 5) {
            QList<SegmentOption> options;
            for (const SettingOption &option : setting.options)
                options.append(SegmentOption{option.value, option.title, std::nullopt});
            // The callback is captured by copy because the control goes on using it after this
            // function has returned.
            auto *choice = new SegmentedChoice(
                options, current ? std::optional<QVariant>(*current) : std::nullopt,
                [store](const QVariant &picked) { store(picked.toString()); }, false, parent);
            choice->setObjectName(QStringLiteral("settingChoice"));
            return choice;
        }
        QList<MenuEntry> items;
        QString shown = texts.settings().sources().notChosen();
        for (const SettingOption &option : setting.options) {
            items.append(MenuEntry{.text = option.title, .value = option.value});
            // An empty current value equals no option, and neither does a value missing from the
            // list; both keep the "not chosen" title.
            if (current == option.value)
                shown = option.title;
        }
        auto *box = new SettingsRow(
            current.value_or(QString()), shown, items, [store](const QVariant &picked) { store(picked.toString()); },
            QString(), SettingsRow::defaultMaxWidth, parent);
        box->setObjectName(QStringLiteral("settingBox"));
        return box;
    }
    return new ModuleSettingField(setting, value, std::move(store), texts, parent);
}

// The setting is converted once, so the callback keeps no reference to it. The services pointer is
// kept raw and read on each call, so the container object has to outlive the callback, even once
// disposed.
SettingStore storeInAppSettings(ServiceContainer *services, const ManifestSetting &setting)
{
    return [services, stored = toStoredSetting(setting)](std::optional<ModuleSettingValue> picked) {
        if (!services || services->isDisposed())
            return;
        // The coroutine lambda captures nothing and takes its data as parameters. Parameters are
        // copied into the coroutine's frame, whereas captures would die with this temporary lambda
        // while the write is still suspended.
        [](ServiceContainer *services, ModuleSetting stored,
           std::optional<ModuleSettingValue> value) -> QCoro::Task<void> {
            try {
                co_await services->resolve<SettingsStore>().setModuleSetting(stored, value);
            } catch (const std::exception &error) {
                // The services may have been disposed during the wait, so this is checked again
                // before the notice service is resolved. Nobody awaits the task, so the failure
                // has to be handled here.
                if (!services->isDisposed())
                    services->resolve<NoticeService>().showErrorNotice(toOperationError(error).message());
            }
        }(services, stored, std::move(picked));
    };
}

} // namespace quorvel
