"""docs/performance.md: the table of figures, this run's notes, and the hand-written part
below the marker, kept as it is."""
import os
import platform


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    memory = ""
    with open("/proc/meminfo") as meminfo:
        for line in meminfo:
            if line.startswith("MemTotal"):
                memory = ", %.0f GiB" % (int(line.split()[1]) / 2**20)
    return "%s, %d processors%s; %s" % (model, os.cpu_count(), memory, " ".join(platform.uname()[i] for i in (0, 2, 4)))


def cell(text):
    return str(text).replace("|", "\\|")


KEEP_MARK = "<!-- bench/run keeps what follows -->"
with open("/proc/loadavg") as _load:
    LOAD_AT_START = " ".join(_load.read().split()[:3])


def write_report(path, rows, notes, command, started, software=None):
    verdict = {True: "met", False: "**missed**", None: ""}
    lines = [
        "# Performance",
        "",
        "Each figure beside its limit, measured in the same run by `bench/run`. Regenerate with",
        "`bench/run` (it builds the default preset first).",
        "",
        "- Machine: %s" % machine(),
        "- Command: `%s`" % command,
        "- Date: %s; load average at the start %s (other work on the machine shows as noise)" %
        (started.strftime("%Y-%m-%d %H:%M UTC"), LOAD_AT_START),
        "",
        "| figure | measured | limit measured beside it | ratio | target | |",
        "|---|---|---|---|---|---|",
    ]
    for figure, measured, limit, ratio, target, met in rows:
        lines.append("| %s |" % " | ".join(cell(x) for x in (figure, measured, limit, ratio, target, verdict[met])))
    if notes:
        lines += ["", "## This run", ""] + ["- " + note for note in notes]
    if software:
        # The figures move with these: a window's size and its text's cost with the font.
        lines += ["", "## The font and the libraries that ran", ""] + ["- %s: %s" % item for item in software.items()]
    # What is written below the marker by hand (what the figures mean) is kept.
    kept = ""
    if os.path.exists(path):
        with open(path, encoding="utf-8") as old:
            text = old.read()
        if KEEP_MARK in text:
            kept = text[text.index(KEEP_MARK):]
    lines += ["", kept.rstrip("\n") if kept else KEEP_MARK]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


