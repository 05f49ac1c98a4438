// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/workers/run_worker.h"
