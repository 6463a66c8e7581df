#include "platform/engine/backing_store_prefault.h"

#include <QBackingStore>
#include <QImage>
#include <QWidget>
#include <QWindow>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace quorvel::engine {

std::thread prefaultBackingStore(QWindow *window)
{
#ifdef MADV_POPULATE_WRITE
    QWidget *widget = window ? QWidget::find(window->winId()) : nullptr;
    QBackingStore *store = widget ? widget->backingStore() : nullptr;
    if (!store)
        return {};
    if (store->size() != widget->size())
        store->resize(widget->size());
    const auto *image = dynamic_cast<const QImage *>(store->paintDevice());
    if (!image || image->isNull())
        return {};
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = std::uintptr_t(image->constBits());
    const std::uintptr_t begin = first & ~(page - 1);
    const std::uintptr_t end = (first + std::uintptr_t(image->sizeInBytes()) + page - 1) & ~(page - 1);
    // Nothing depends on the advice: a kernel that does not know it refuses it, and a
    // store resized meanwhile only makes it fail or fault in memory mapped after it,
    // whose contents it leaves as they are too.
    return std::thread([begin, end] { madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE); });
#else
    (void)window;
    return {};
#endif
}

} // namespace quorvel::engine
