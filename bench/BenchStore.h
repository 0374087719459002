#pragma once

// A bench measures the database it filled, all of it: a write that fails
// ends the bench with the store's reason instead of a figure.

#include "shared/DbStatus.h"

#include <cstdio>
#include <cstdlib>

inline void Must(const cronsage::DbStatus& status) {
    if (status) return;
    std::fprintf(stderr, "bench: a write failed: %s\n", status.message().c_str());
    std::exit(1);
}
