/*
 * Runs a build at first show and again after source changes, matching the keys it claims against
 * widgets kept from earlier builds. markNeedsBuild gathers changes into one queued runBuild, which
 * then deletes the unclaimed widgets and puts the rest in order.
 */
#include "app/ui/core/value_builder.h"

#include <QBoxLayout>
#include <QCoreApplication>

namespace quorvel {

QWidget *BuildScope::claim(const QString &key, const std::function<QWidget *()> &make)
{
    m_claimed.append(key);
    // The QPointer turns null when the child was deleted elsewhere, so the next claim makes a new
    // one.
    QPointer<QWidget> &kept = m_builder->m_children[key];
    if (!kept) {
        kept = make();
        m_builder->m_layout->addWidget(kept);
    }
    return kept;
}

ValueBuilder::ValueBuilder(QWidget *parent) : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::TopToBottom, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

ValueBuilder::~ValueBuilder()
{
    // Subclasses cancel their own watches first; nothing may build from here on.
    m_mounted = false;
}

void ValueBuilder::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_mounted)
        return;
    m_mounted = true;
    // Watching starts before the first build, so a change made during that build still queues
    // another.
    watchSources();
    runBuild();
}

void ValueBuilder::markNeedsBuild()
{
    if (!m_mounted || m_pending)
        return;
    m_pending = true;
    const QPointer<ValueBuilder> self = this;
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (!self)
                return;
            // Cleared before the build, so a change during it can queue the next one.
            self->m_pending = false;
            if (self->m_mounted)
                self->runBuild();
        },
        Qt::QueuedConnection);
}

void ValueBuilder::runBuild()
{
    ++m_builds;
    BuildScope scope(this);
    build(scope);
    // Children no build asked for are released; the rest keep the order asked for.
    for (auto it = m_children.begin(); it != m_children.end();) {
        if (!scope.m_claimed.contains(it.key())) {
            if (it.value())
                it.value()->deleteLater();
            it = m_children.erase(it);
        } else {
            ++it;
        }
    }
    // Released children keep their layout places until deleted: with x released from [x, a], a is
    // at 1, not 0, and moves ahead.
    for (qsizetype i = 0; i < scope.m_claimed.size(); ++i) {
        QWidget *child = m_children.value(scope.m_claimed[i]);
        if (child && m_layout->indexOf(child) != i) {
            m_layout->removeWidget(child);
            m_layout->insertWidget(int(i), child);
        }
    }
}

SharedValueListBuilder::SharedValueListBuilder(const QList<SharedValueBase *> &sources, Build build, QWidget *parent)
    : ValueBuilder(parent)
    , m_sources(sources)
    , m_build(std::move(build))
{}

SharedValueListBuilder::~SharedValueListBuilder()
{
    cancelWatches();
}

void SharedValueListBuilder::watchSources()
{
    m_merge = new SharedValueMerge(m_sources, this);
    m_watch = watchMerge(*m_merge, [this] { markNeedsBuild(); });
}

void SharedValueListBuilder::cancelWatches()
{
    m_watch.cancel();
    // Null when the builder was never shown, as watchSources makes the merge.
    if (m_merge) {
        m_merge->dispose();
        m_merge->deleteLater();
        m_merge = nullptr;
    }
}

} // namespace quorvel
