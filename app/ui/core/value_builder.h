#pragma once

// Parts of a screen rebuilt from shared values. A shared value notifies at once; a builder
// only marks itself and rebuilds once, in a later turn, however many changes came in
// between. A build does not make its children anew: it asks for each child by key, gets
// the one made by an earlier build when there is one, and the children no build asked for
// are released. So focus, caret and typed text survive a rebuild. Subscriptions start at
// first show and end at removal; a change after removal does nothing.

#include "app/core/util/reactive_value.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

class QBoxLayout;

namespace quorvel {

class ValueBuilder;

// What a build function fills: children by key, laid out in the order asked for.
class BuildScope
{
public:
    // The child with this key from an earlier build, or a new one from `make`.
    template <typename W>
    W *child(const QString &key, const std::function<W *()> &make)
    {
        return static_cast<W *>(claim(key, [&make]() -> QWidget * { return make(); }));
    }

private:
    friend class ValueBuilder;
    explicit BuildScope(ValueBuilder *builder) : m_builder(builder) {}
    QWidget *claim(const QString &key, const std::function<QWidget *()> &make);

    ValueBuilder *m_builder;
    QStringList m_claimed;
};

class ValueBuilder : public QWidget
{
    Q_OBJECT

public:
    explicit ValueBuilder(QWidget *parent = nullptr);
    ~ValueBuilder() override;

    // How many builds ran.
    int buildCount() const { return m_builds; }
    // The child built under the key, or null.
    QWidget *childByKey(const QString &key) const { return m_children.value(key); }
    bool isMounted() const { return m_mounted; }

    // A source changed: rebuild once in a later turn while mounted.
    void markNeedsBuild();

protected:
    // Watches the sources; called once, at first show.
    virtual void watchSources() = 0;
    virtual void build(BuildScope &scope) = 0;
    // Cancels every subscription; called once, at removal.
    virtual void cancelWatches() = 0;

    void showEvent(QShowEvent *event) override;

private:
    friend class BuildScope;
    void runBuild();

    QBoxLayout *m_layout;
    QHash<QString, QPointer<QWidget>> m_children;
    bool m_mounted = false;
    bool m_pending = false;
    int m_builds = 0;
};

// Anything with a change signal and a value(): shared and derived values.
template <typename Source>
using SourceValue = std::decay_t<decltype(std::declval<Source &>().value())>;

// Rebuilds from one value; the build function gets its current value.
template <typename Source>
class SharedValueBuilder : public ValueBuilder
{
public:
    using Build = std::function<void(BuildScope &, const SourceValue<Source> &)>;

    SharedValueBuilder(Source &source, Build build, QWidget *parent = nullptr)
        : ValueBuilder(parent)
        , m_source(&source)
        , m_build(std::move(build))
    {}
    ~SharedValueBuilder() override { m_watch.cancel(); }

protected:
    void watchSources() override
    {
        m_watch = watchMerge(*m_source, [this] { markNeedsBuild(); });
    }
    void build(BuildScope &scope) override { m_build(scope, m_source->value()); }
    void cancelWatches() override { m_watch.cancel(); }

private:
    Source *m_source;
    Build m_build;
    Subscription m_watch;
};

// Rebuilds from two values. Replacing one input moves only that input's subscription.
template <typename First, typename Second>
class SharedValuePairBuilder : public ValueBuilder
{
public:
    using Build = std::function<void(BuildScope &, const SourceValue<First> &, const SourceValue<Second> &)>;

    SharedValuePairBuilder(First &first, Second &second, Build build, QWidget *parent = nullptr)
        : ValueBuilder(parent)
        , m_first(&first)
        , m_second(&second)
        , m_build(std::move(build))
    {}
    ~SharedValuePairBuilder() override { cancelWatches(); }

    // New inputs, as a rebuild of the owner hands them over.
    void setInputs(First &first, Second &second)
    {
        if (&first != m_first) {
            m_first = &first;
            if (isMounted()) {
                m_firstWatch.cancel();
                m_firstWatch = watchMerge(first, [this] { markNeedsBuild(); });
            }
        }
        if (&second != m_second) {
            m_second = &second;
            if (isMounted()) {
                m_secondWatch.cancel();
                m_secondWatch = watchMerge(second, [this] { markNeedsBuild(); });
            }
        }
        markNeedsBuild();
    }
    bool watchesFirst(const First &first) const { return m_first == &first && m_firstWatch.isActive(); }
    bool watchesSecond(const Second &second) const { return m_second == &second && m_secondWatch.isActive(); }

protected:
    void watchSources() override
    {
        m_firstWatch = watchMerge(*m_first, [this] { markNeedsBuild(); });
        m_secondWatch = watchMerge(*m_second, [this] { markNeedsBuild(); });
    }
    void build(BuildScope &scope) override { m_build(scope, m_first->value(), m_second->value()); }
    void cancelWatches() override
    {
        m_firstWatch.cancel();
        m_secondWatch.cancel();
    }

private:
    First *m_first;
    Second *m_second;
    Build m_build;
    Subscription m_firstWatch;
    Subscription m_secondWatch;
};

// Rebuilds when any of a list of observables changes; the build reads what it needs. The
// list is taken once.
class SharedValueListBuilder : public ValueBuilder
{
    Q_OBJECT

public:
    using Build = std::function<void(BuildScope &)>;

    SharedValueListBuilder(const QList<SharedValueBase *> &sources, Build build, QWidget *parent = nullptr);
    ~SharedValueListBuilder() override;

    SharedValueMerge *merge() const { return m_merge; }

protected:
    void watchSources() override;
    void build(BuildScope &scope) override { m_build(scope); }
    void cancelWatches() override;

private:
    QList<SharedValueBase *> m_sources;
    Build m_build;
    SharedValueMerge *m_merge = nullptr;
    Subscription m_watch;
};

} // namespace quorvel
