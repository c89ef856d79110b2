/*
 * Keeps the test opener that openWithDefaultApplication tries first; null means none.
 */
#include "files/default_opener.h"

namespace {
DefaultOpener replacement = nullptr;
}

void replaceDefaultOpenerForTesting(DefaultOpener opener) { replacement = opener; }

DefaultOpener defaultOpenerForTesting() { return replacement; }
