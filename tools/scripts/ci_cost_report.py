#!/usr/bin/env python3
"""Prints what one CI run cost (for tools/scripts/ci-cost and ./check).

Usage:
  ci_cost_report.py RUN TIME_FILE CLONE   a whole run: wall and CPU time
      from /usr/bin/time's "%e %U %S" line, then the ten longest build steps
      and test entries of every build folder under CLONE/build
  ci_cost_report.py --tests BUILD [N]     the N (default 5) slowest test
      entries of one build folder's last ctest run
  ci_cost_report.py --self-test           checks the readers on a tiny fixture

Build steps come from each build folder's .ninja_log (the wall time of each
step as ninja ran it), test entries from ctest's own record of their times
(Testing/Temporary/CTestCostData.txt). Ninja logs a line for every output of
a step: a custom command's output appears under its own name and under the
absolute path CMake adds for it, and both lines are one step, counted once.
"""
import os
import sys


def ninja_steps(build):
    """(seconds, output) for each step of the last build in a folder, named
    by its shortest output."""
    path = os.path.join(build, ".ninja_log")
    runs = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("#"):
                    continue
                parts = line.rstrip("\n").split("\t")
                if len(parts) < 4:
                    continue
                try:
                    start, end = int(parts[0]), int(parts[1])
                except ValueError:
                    continue
                # A later line for the same output replaces the earlier one.
                # The command's hash and its times tell which lines are the
                # outputs of one run of one step.
                command = parts[4] if len(parts) > 4 else parts[3]
                runs[parts[3]] = (start, end, command)
    except OSError:
        return []
    steps = {}
    for out, run in runs.items():
        if run not in steps or len(out) < len(steps[run]):
            steps[run] = out
    return [((end - start) / 1000.0, out) for (start, end, _), out in steps.items()]


def test_costs(build):
    """(seconds, name) for each test entry ctest has timed in a folder."""
    path = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    costs = []
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                if line.startswith("---"):
                    break
                parts = line.split()
                if len(parts) != 3:
                    continue
                try:
                    costs.append((float(parts[2]), parts[0]))
                except ValueError:
                    continue
    except OSError:
        return []
    return costs


def build_folders(clone):
    top = os.path.join(clone, "build")
    try:
        names = sorted(os.listdir(top))
    except OSError:
        return []
    return [os.path.join(top, n) for n in names if os.path.isdir(os.path.join(top, n))]


def read_time(path):
    """(wall, user, system) seconds, or None when the file holds no such line."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = [l for l in f.read().splitlines() if l.strip()]
    except OSError:
        return None
    # A failed command's status line comes before the figures.
    for line in reversed(lines):
        parts = line.split()
        if len(parts) == 3:
            try:
                return tuple(float(p) for p in parts)
            except ValueError:
                continue
    return None


def whole_run(run, time_file, clone):
    t = read_time(time_file)
    print(f"== {run} run ==")
    if t is None:
        print(f"  no timing in {time_file}")
    else:
        wall, user, system = t
        print(f"  wall {wall / 60:.1f} min; CPU {(user + system) / 60:.1f} min "
              f"(user {user / 60:.1f}, system {system / 60:.1f})")
    steps, tests = [], []
    for build in build_folders(clone):
        name = os.path.basename(build)
        for s, out in ninja_steps(build):
            steps.append((s, f"{name}: {out}"))
        for s, test in test_costs(build):
            tests.append((s, f"{name}: {test}"))
    if steps:
        total = sum(s for s, _ in steps)
        print(f"  build steps: {len(steps)}, {total / 60:.1f} min summed; the ten longest:")
        for s, what in sorted(steps, reverse=True)[:10]:
            print(f"    {s:8.1f} s  {what}")
    if tests:
        total = sum(s for s, _ in tests)
        print(f"  test entries: {len(tests)}, {total / 60:.1f} min summed; the ten longest:")
        for s, what in sorted(tests, reverse=True)[:10]:
            print(f"    {s:8.1f} s  {what}")


def slowest_tests(build, n):
    tests = sorted(test_costs(build), reverse=True)
    if not tests:
        print(f"  no test times in {build}")
        return
    total = sum(s for s, _ in tests)
    print(f"  {os.path.basename(build)}: {len(tests)} test entries, {total / 60:.1f} min summed; "
          f"the {min(n, len(tests))} slowest:")
    for s, what in tests[:n]:
        print(f"    {s:8.1f} s  {what}")


def self_test():
    """0 when the readers give the fixture's known answers, else 1."""
    import tempfile

    with tempfile.TemporaryDirectory() as build:
        # A custom command's two outputs (its name and the absolute path
        # CMake adds), a compile, and a step built twice whose last run
        # counts.
        with open(os.path.join(build, ".ninja_log"), "w", encoding="utf-8") as f:
            f.write("# ninja log v5\n"
                    "100\t20100\t0\tdata/MAIN.PAK\tc7fd37d2531f486\n"
                    "100\t20100\t0\t/b/check/data/MAIN.PAK\tc7fd37d2531f486\n"
                    "0\t1500\t0\tgame/quorvel.o\t1f888efdc2d3eb82\n"
                    "0\t9000\t0\tdata/MENU.OGG\t5b2ae903c399d3b9\n"
                    "9000\t9500\t0\tdata/MENU.OGG\t5b2ae903c399d3b9\n")
        got = sorted(ninja_steps(build))
    want = [(0.5, "data/MENU.OGG"), (1.5, "game/quorvel.o"), (20.0, "data/MAIN.PAK")]
    if got != want:
        print(f"ci_cost_report self-test: the steps were {got}, not {want}", file=sys.stderr)
        return 1
    return 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if len(argv) >= 2 and argv[0] == "--tests":
        n = 5
        if len(argv) >= 3:
            try:
                n = int(argv[2])
            except ValueError:
                print(f"ci_cost_report: not a count: {argv[2]}", file=sys.stderr)
                return 2
        slowest_tests(argv[1], n)
        return 0
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    whole_run(*argv)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
