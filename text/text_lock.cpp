#include "text/text_lock.h"

std::recursive_mutex& TextLock()
{
    static std::recursive_mutex lock;
    return lock;
}
