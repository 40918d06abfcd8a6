// SPDX-License-Identifier: MIT
#include "FieldText.h"
