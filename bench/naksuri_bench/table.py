# SPDX-License-Identifier: MIT
"""The report: one row per figure, with its target and verdict where it has one."""


class Table:
    HEADER = ("figure", "measured", "target", "")

    def __init__(self, targets, errors):
        # targets: key -> (limit, how the report shows it), from every phase.
        self.targets = targets
        self.errors = errors
        self.rows = []

    def row(self, name, value, target=None, measured=None):
        """A figure; with a key of the targets and the measured value, also its
        limit and verdict. A figure compared with the bare window passes
        "<= bare" as target and the comparison's outcome as measured."""
        if target is None:
            self.rows.append((name, value, "", ""))
        elif target in self.targets:
            limit, text = self.targets[target]
            self.rows.append((name, value, text, verdict(measured <= limit)))
        else:
            self.rows.append((name, value, target, verdict(measured)))

    def failed(self, phase, name, target=None):
        """The row of a phase that failed, with the reason, after whatever it
        measured before it failed: a failed phase never just drops out."""
        if phase in self.errors:
            text = self.targets[target][1] if target else ""
            self.rows.append((name, f"FAILED: {self.errors[phase]}", text, "FAILED"))

    def text(self):
        rows = [self.HEADER] + self.rows
        widths = [max(len(r[i]) for r in rows) for i in range(4)]
        return "\n".join("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(r)).rstrip()
                         for r in rows)


def verdict(ok):
    return "ok" if ok else "MISSED"
