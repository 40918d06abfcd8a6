// SPDX-License-Identifier: MIT
#pragma once

// Fails the running test unless no top-level widget is left. Every window test calls it after
// its fixture is gone (in cleanup(), or cleanupTestCase() for a fixture of the whole case): a
// window left behind, even a hidden one, is a leak, and would stand in the next test's way.
// Qt's own tooltip is closed first; it belongs to no test and lingers for seconds on its own.
void verifyNoWindowLeft();
