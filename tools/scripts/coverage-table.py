#!/usr/bin/env python3
"""Prints a coverage report's tables from gcovr's JSON output.

    coverage-table.py NAME GCOVR_JSON APART_LIST

One table per top-level folder and one per system folder (the folder below
the top-level one: engine/WorldSystem, game/EnemySystem, ui/kernel), each
row giving the functions entered and the lines run, as counts and
percentages. The product's figures leave out what the apart list names
(code that exists only for tools, tests or developer builds); that code has
tables of its own. Last, the system folders of the product that the run never
entered, largest first.

A function is one definition in the source: a template's instances, or a
constructor's and destructor's several compiled forms, count once, as entered
when any of them was (functions a macro defines on one line stay apart). A
line is a line gcov counts as code. Start-up registration (the factories each
system hands the engine as every program starts, STARTUP below) runs whether
or not the system is used, so it does not count as entering a folder in the
list of folders never entered; it does count in the tables.

The apart list has one entry a line: a path, optionally a function, then
" -- " and the reason. Paths are relative to the repository root; both
patterns are shell globs whose `*` also matches across folders and, for the
function, the demangled name as gcov prints it (a leading return type is
allowed for: "kFoo::dump(*" matches "void kFoo::dump(int)"). An entry with a
function moves only that function out of the product's function counts; its
lines stay (gcov does not say where a function ends). A line of the list
that matches nothing is reported on stderr, so the list cannot quietly rot.
"""
import fnmatch
import json
import sys


# What every program runs at start-up to register a system's factories.
STARTUP = ("*::getFactory()", "*::registerCreate()", "registerFactory_*", "*::factory()",
           "*::registerCreators()", "*::staticScriptInitFunction()")

OPERATORS = ("operator<<=", "operator>>=", "operator<=>", "operator<<", "operator>>", "operator<=",
             "operator>=", "operator->*", "operator->", "operator<", "operator>")


def definition_of(name):
    """The part of a demangled name that its template's instances share: the
    qualified name without template arguments, parameters or return type
    ("bool kSink::sink<float>(float&)" gives "kSink::sink")."""
    for i, op in enumerate(OPERATORS):
        name = name.replace(op, f"operator#{i}#")
    # Template arguments, innermost first.
    out, depth = [], 0
    for ch in name:
        if ch == "<":
            depth += 1
        elif ch == ">" and depth:
            depth -= 1
        elif not depth:
            out.append(ch)
    name = "".join(out)
    # The parameters: the last parenthesised group at the top level.
    end = name.rfind(")")
    if end >= 0:
        depth = 0
        for i in range(end, -1, -1):
            if name[i] == ")":
                depth += 1
            elif name[i] == "(":
                depth -= 1
                if depth == 0:
                    name = name[:i]
                    break
    # The return type: everything before the last space at the top level.
    depth = 0
    for i in range(len(name) - 1, -1, -1):
        if name[i] in ")}":
            depth += 1
        elif name[i] in "({":
            depth -= 1
        elif name[i] == " " and depth == 0:
            name = name[i + 1:]
            break
    return name


class ApartEntry:
    def __init__(self, where, path, function, reason):
        self.where = where
        self.path = path
        self.function = function
        self.reason = reason
        self.used = False

    def matches_file(self, path):
        return self.function is None and fnmatch.fnmatchcase(path, self.path)

    def matches_function(self, path, names):
        if self.function is None or not fnmatch.fnmatchcase(path, self.path):
            return False
        return any(fnmatch.fnmatchcase(n, self.function) or fnmatch.fnmatchcase(n, "* " + self.function)
                   for n in names)


def read_apart(path):
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            if " -- " not in text:
                raise SystemExit(f"{path}:{number}: an entry is PATH [FUNCTION] -- REASON")
            left, reason = text.split(" -- ", 1)
            parts = left.strip().split(None, 1)
            if not parts or not reason.strip():
                raise SystemExit(f"{path}:{number}: an entry is PATH [FUNCTION] -- REASON")
            function = parts[1].strip() if len(parts) > 1 else None
            entries.append(ApartEntry(f"{path}:{number}", parts[0], function, reason.strip()))
    return entries


class Tally:
    def __init__(self):
        self.functions = 0
        self.entered = 0
        self.lines = 0
        self.run = 0
        self.beyond_startup = 0  # functions entered other than start-up registration

    def add(self, other):
        self.beyond_startup += other.beyond_startup
        self.functions += other.functions
        self.entered += other.entered
        self.lines += other.lines
        self.run += other.run


def folders_of(path):
    """The top-level and system folder of a repository path."""
    parts = path.split("/")
    top = parts[0] if len(parts) > 1 else "."
    system = "/".join(parts[:2]) if len(parts) > 2 else top
    return top, system


def tally_files(report, apart):
    """Per file: the product's tally and the apart tally."""
    product, aside = {}, {}
    for f in report["files"]:
        path = f["file"]
        whole = next((e for e in apart if e.matches_file(path)), None)
        mine, other = Tally(), Tally()
        # Functions, one per definition (first line and name).
        by_definition = {}
        for fn in f.get("functions", []):
            entry = by_definition.setdefault((fn["lineno"], definition_of(fn["name"])), [[], False])
            entry[0].append(fn["name"])
            entry[1] = entry[1] or fn["execution_count"] > 0
        for names, entered in by_definition.values():
            moved = whole
            if moved is None:
                moved = next((e for e in apart if e.matches_function(path, names)), None)
            target = mine if moved is None else other
            if moved is not None:
                moved.used = True
            target.functions += 1
            target.entered += 1 if entered else 0
            if entered and not any(fnmatch.fnmatchcase(n, p) for n in names for p in STARTUP):
                target.beyond_startup += 1
        for line in f.get("lines", []):
            if line.get("gcovr/noncode") or line.get("gcovr/excluded"):
                continue
            target = mine if whole is None else other
            target.lines += 1
            target.run += 1 if line["count"] > 0 else 0
        if whole is not None:
            whole.used = True
        product[path] = mine
        aside[path] = other
    return product, aside


def percent(part, whole):
    return "-" if whole == 0 else f"{100.0 * part / whole:.1f}%"


def table(title, rows, total_name):
    """rows: (name, Tally) in order; a total row is added."""
    total = Tally()
    for _, t in rows:
        total.add(t)
    width = max([len(title), len(total_name)] + [len(n) for n, _ in rows])
    out = [f"{title:<{width}}  {'functions entered':>24}  {'lines run':>24}"]

    def row(name, t):
        return (f"{name:<{width}}  {t.entered:>7} / {t.functions:<7} {percent(t.entered, t.functions):>6}"
                f"  {t.run:>7} / {t.lines:<7} {percent(t.run, t.lines):>6}")

    out.extend(row(n, t) for n, t in rows)
    out.append(row(total_name, total))
    return out


def group(per_file, level):
    groups = {}
    for path, t in per_file.items():
        key = folders_of(path)[level]
        groups.setdefault(key, Tally()).add(t)
    return sorted((k, t) for k, t in groups.items() if t.functions or t.lines)


def render(name, report, apart):
    product, aside = tally_files(report, apart)
    out = [f"== {name}: the product (what the apart list names left out)", ""]
    out += table("folder", group(product, 0), "product")
    out.append("")
    systems = group(product, 1)
    out += table("system folder", systems, "product")
    out.append("")
    out.append(f"== {name}: apart (only for tools, tests or developer builds)")
    out.append("")
    out += table("system folder", group(aside, 1), "apart")
    out.append("")
    never = sorted(((t.functions, k) for k, t in systems if t.functions and not t.beyond_startup),
                   key=lambda x: (-x[0], x[1]))
    if never:
        out.append(f"== {name}: system folders never entered but for start-up registration, "
                   "largest first (functions)")
        out.append(", ".join(f"{k} ({n})" for n, k in never))
    else:
        out.append(f"== {name}: every system folder was entered")
    return out


def main(argv):
    if len(argv) != 4:
        print(__doc__.splitlines()[2].strip(), file=sys.stderr)
        return 2
    name, json_path, apart_path = argv[1:]
    apart = read_apart(apart_path)
    with open(json_path, encoding="utf-8") as f:
        report = json.load(f)
    print("\n".join(render(name, report, apart)))
    for e in apart:
        if not e.used:
            print(f"{e.where}: matches nothing in this build", file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
