#include "text/text_lock.h"

// Guards the one text layout object of the process (TfrxDrawText::Shared)
// and what a text object sets on it between preparing and reading it: every
// measuring, cutting and drawing of a text runs under it, on whatever thread
// draws or prepares pages. Recursive: a measuring may start inside another
// on the same thread.
std::recursive_mutex& TextLock()
{
    static std::recursive_mutex lock;
    return lock;
}
