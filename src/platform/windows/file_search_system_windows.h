#pragma once

#include "platform/file_search_system.h"

namespace ks::platform::windows_impl {

// The kind of a listed entry from its attributes and, for a reparse point, its tag: symbolic
// links and junctions are links; other reparse points (cloud placeholders, deduplicated files)
// are the files and folders they stand for. A shortcut (.lnk) is an ordinary file.
EntryKind entryKindOf(unsigned long attributes, unsigned long reparseTag);

} // namespace ks::platform::windows_impl
