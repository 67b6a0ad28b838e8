#!/usr/bin/env python3
"""Every row of src/host/natives.inc agrees with the game's public native database.

Usage: check_native_reference.py NATIVES_INC REFERENCE_JSON_GZ

For each row NATIVE(N_NAME, 0xHASH, "KINDS") the database must hold the hash, with as many
parameters as the row has kinds, each of a type that the kind takes:
  I  int, BOOL, Hash and the handles (Ped, Entity, Player, Vehicle, Object, Cam, ...)
  F  float
  T  const char*
  A  any other pointer (int*, float*, Vector3*, BOOL*, Entity*, Any*, char* ...)
A parameter typed Any (or given no type) is of unknown type and agrees with every kind.
Every disagreement is printed with the row's name and hash, the argument's position (from 0),
our kind and the database's type. Exit 0 when all rows agree, 1 when one does not or the
file cannot be read, 77 (skipped) when the database is absent.
"""

import gzip
import json
import os
import re
import sys

SKIPPED = 77

# A row as written in natives.inc; any other line that holds "NATIVE(" is an error, so that no
# row escapes the check by its spelling.
ROW = re.compile(r'^\s*NATIVE\(\s*(N_\w+)\s*,\s*0x([0-9A-Fa-f]{1,16})\s*,\s*"([IFTA ]*)"\s*\)')

KIND_NAMES = {"I": "int", "F": "float", "T": "text", "A": "address"}


def read_rows(path):
    """The rows of natives.inc as (line, name, hash, kinds without spaces), and the lines that
    look like rows but cannot be read."""
    rows, bad = [], []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            code = line.split("//", 1)[0]
            if "NATIVE(" not in code:
                continue
            m = ROW.match(code)
            if not m:
                bad.append((number, line.strip()))
                continue
            name, digits, kinds = m.groups()
            rows.append((number, name, int(digits, 16), kinds.replace(" ", "")))
    return rows, bad


def read_reference(path):
    """The database's natives by hash: {hash: entry}, each entry with name and params."""
    with gzip.open(path, "rt", encoding="utf-8") as f:
        db = json.load(f)
    natives = {}
    for namespace in db.values():
        for digits, entry in namespace.items():
            natives[int(digits, 16)] = entry
    return natives


def kind_of_type(t):
    """The kind a parameter of the database's type t takes; None when any kind agrees."""
    t = t.strip()
    if t in ("", "Any"):
        return None
    if t == "float":
        return "F"
    if t == "const char*":
        return "T"
    if t.endswith("*"):
        return "A"
    return "I"


def describe(param):
    return (param.get("type", "") + " " + param.get("name", "")).strip()


def check(rows, natives):
    """The disagreements, one message each, and the names of the rows they are in."""
    faults, names = [], set()

    def fault(name, text):
        faults.append(text)
        names.add(name)

    for number, name, hash_, kinds in rows:
        row, where = "%s 0x%016X" % (name, hash_), "(natives.inc:%d)" % number
        entry = natives.get(hash_)
        if entry is None:
            fault(name, "%s: the reference has no native with this hash %s" % (row, where))
            continue
        row += " " + entry.get("name", "?")
        params = entry.get("params", [])
        if len(kinds) != len(params):
            fault(
                name,
                "%s: %d arguments here (\"%s\"), the reference has %d: (%s) %s"
                % (row, len(kinds), kinds, len(params), ", ".join(describe(p) for p in params), where),
            )
            continue
        for i, (ours, param) in enumerate(zip(kinds, params)):
            want = kind_of_type(param.get("type", ""))
            if want is not None and want != ours:
                fault(
                    name,
                    "%s: argument %d is %s (%s) here, the reference has %s (%s) %s"
                    % (row, i, ours, KIND_NAMES[ours], describe(param), want, where),
                )
    return faults, names


def main(argv):
    if len(argv) != 3:
        print("usage: check_native_reference.py NATIVES_INC REFERENCE_JSON_GZ", file=sys.stderr)
        return 1
    inc, ref = argv[1], argv[2]
    if not os.path.isfile(ref):
        print("skipped: no reference data at %s (set VX_NATIVE_REFERENCE to the natives database)" % ref)
        return SKIPPED
    rows, bad = read_rows(inc)
    natives = read_reference(ref)
    faults = ["natives.inc:%d: a row this check cannot read: %s" % (n, text) for n, text in bad]
    if not rows:
        faults.append("%s: no rows found" % inc)
    row_faults, names = check(rows, natives)
    faults += row_faults
    for fault in faults:
        print(fault)
    if faults:
        wrong, total = len(names) + len(bad), len(rows) + len(bad)
        print("rows that disagree with the reference: %d of %d (%s)" % (wrong, total, ref))
        return 1
    print("every one of the %d rows agrees with the reference %s" % (len(rows), ref))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
