// SPDX-License-Identifier: MIT
#include "CountdownRun.h"
