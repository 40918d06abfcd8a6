# SPDX-License-Identifier: MIT
"""What /proc says of a running program: memory, and CPU time and wake-ups per thread."""
import os
import time


def read_status(path):
    fields = {}
    try:
        with open(path) as status:
            for line in status:
                key, _, value = line.partition(":")
                fields[key] = value.strip()
    except OSError:
        pass
    return fields


def proc_sample(pid):
    """RSS and, per thread, CPU time and context switches of a running process."""
    status = read_status(f"/proc/{pid}/status")
    rss_kib = int(status.get("VmRSS", "0 kB").split()[0])
    threads = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        tids = []
    for tid in tids:
        base = f"/proc/{pid}/task/{tid}"
        try:
            with open(f"{base}/schedstat") as schedstat:
                cpu_ns = int(schedstat.read().split()[0])
            with open(f"{base}/comm") as comm:
                name = comm.read().strip()
        except (OSError, ValueError, IndexError):
            continue
        task = read_status(f"{base}/status")
        threads[int(tid)] = {
            "name": name,
            "cpu_ns": cpu_ns,
            "voluntary": int(task.get("voluntary_ctxt_switches", 0)),
            "involuntary": int(task.get("nonvoluntary_ctxt_switches", 0)),
        }
    return {"t": time.monotonic(), "rss_kib": rss_kib, "threads": threads}


def proc_delta(pid, before, after):
    """CPU seconds and wake-ups between two samples, for the main thread and all."""
    seconds = after["t"] - before["t"]
    total_cpu = total_wakeups = 0
    per_thread = {}
    for tid, now in after["threads"].items():
        then = before["threads"].get(tid, {"cpu_ns": 0, "voluntary": 0, "involuntary": 0})
        cpu = (now["cpu_ns"] - then["cpu_ns"]) / 1e9
        wakeups = now["voluntary"] - then["voluntary"]
        total_cpu += cpu
        total_wakeups += wakeups
        key = "main" if tid == pid else now["name"]
        entry = per_thread.setdefault(key, {"cpu_s": 0.0, "wakeups": 0})
        entry["cpu_s"] += cpu
        entry["wakeups"] += wakeups
    main = per_thread.get("main", {"cpu_s": 0.0, "wakeups": 0})
    return {
        "seconds": seconds,
        "cpu_s": total_cpu,
        "wakeups": total_wakeups,
        "main_cpu_s": main["cpu_s"],
        "main_wakeups": main["wakeups"],
        "threads": per_thread,
    }


def rss_mib(pid):
    return proc_sample(pid)["rss_kib"] / 1024


def private_mib(pid):
    """Memory only this process holds: its written (dirty) private pages. RSS
    also counts the clean library and font pages it has touched, which every
    other Qt program shares and the kernel can drop at any time."""
    status = read_status(f"/proc/{pid}/smaps_rollup")
    return int(status.get("Private_Dirty", "0 kB").split()[0]) / 1024
