# SPDX-License-Identifier: MIT
"""The benchmark's parts: probes that start and watch programs, one module per
phase with its report rows and targets, and the table they report into."""
