// The one lock taken around every measuring and drawing of text, shared by
// all text layout objects of the process.
#pragma once

#include <mutex>

std::recursive_mutex& TextLock();
