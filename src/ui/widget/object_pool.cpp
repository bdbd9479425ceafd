/*
 * Logs for the pool template, whose Release calls these just before it returns without taking the
 * element.
 */
#include "ui/widget/object_pool.h"

#include "services/log.h"

namespace hbr::ui {

void ObjectPoolRepeatedRelease() {
    Log::KilnLine("重复回收该元素~");
}

void ObjectPoolForeignRelease() {
    Log::KilnError("ObjectPool: an element that this pool did not make is not taken");
}

}  // namespace hbr::ui
