#!/usr/bin/env python3
"""Compares two state dumps (foamrun --dump) field by field.

usage: compare_dumps.py A.json B.json [--tolerance T] [--quiet]

Everything must match exactly (frame, saved keys, log lines, object paths and order, names, tags, flags,
texts, whole numbers, array lengths; lists of object paths in any order) except floating-point numbers,
which may differ by at most T (absolute, default 0.01) or by T relative to their size, whichever is
larger. The same run on two processors can round a few floating-point operations differently (libm, and
fused multiply-adds inside the prebuilt physics and navigation libraries), so positions agree closely
rather than to the bit.

Prints how many numbers were bit-identical, how many differed within the tolerance and the largest
difference (with where it was); exits 1 on any mismatch (each one listed, up to 40), 2 on a bad
argument or an unreadable file.
"""

import argparse
import json
import math
import sys


def is_reference_list(values):
    return all(isinstance(v, str) and v.startswith("/") for v in values)


class Comparison:
    def __init__(self, tolerance):
        self.tolerance = tolerance
        self.mismatches = []
        self.identical = 0
        self.close = 0
        self.largest = (0.0, "")

    def mismatch(self, where, a, b):
        self.mismatches.append(f"{where}: {json.dumps(a, ensure_ascii=False)[:120]} != "
                               f"{json.dumps(b, ensure_ascii=False)[:120]}")

    def number(self, where, a, b):
        if isinstance(a, int) and isinstance(b, int):
            if a != b:
                self.mismatch(where, a, b)
            return
        a, b = float(a), float(b)
        if a == b or (math.isnan(a) and math.isnan(b)):
            self.identical += 1
            return
        diff = abs(a - b)
        if not math.isfinite(diff) or diff > max(self.tolerance, self.tolerance * max(abs(a), abs(b))):
            self.mismatch(where, a, b)
            return
        self.close += 1
        if diff > self.largest[0]:
            self.largest = (diff, where)

    def value(self, where, a, b):
        numeric = (int, float)
        if isinstance(a, bool) or isinstance(b, bool):
            if a is not b:
                self.mismatch(where, a, b)
        elif isinstance(a, numeric) and isinstance(b, numeric):
            self.number(where, a, b)
        elif isinstance(a, dict) and isinstance(b, dict):
            if a.keys() != b.keys():
                only_a = sorted(set(a) - set(b))
                only_b = sorted(set(b) - set(a))
                self.mismatches.append(f"{where}: fields only in A {only_a}, only in B {only_b}")
            for k in a:
                if k in b:
                    self.value(f"{where}.{k}", a[k], b[k])
        elif isinstance(a, list) and isinstance(b, list):
            if a and is_reference_list(a) and is_reference_list(b):
                # Lists of objects (the crates on a belt, the bots in a zone) fill in contact order,
                # which follows the physics' rounding when two contacts start in the same frame.
                if sorted(a) != sorted(b):
                    self.mismatch(where, a, b)
                return
            if len(a) != len(b):
                self.mismatch(f"{where} (length)", len(a), len(b))
            for i, (x, y) in enumerate(zip(a, b)):
                self.value(f"{where}[{i}]", x, y)
        elif a != b or type(a) is not type(b):
            self.mismatch(where, a, b)

    def dumps(self, a, b):
        # Objects are named by path rather than by index, so a report reads "/Course/Bot3.position[0]".
        objects_a, objects_b = a.get("objects"), b.get("objects")
        rest_a = {k: v for k, v in a.items() if k != "objects"}
        rest_b = {k: v for k, v in b.items() if k != "objects"}
        self.value("", rest_a, rest_b)
        if not isinstance(objects_a, list) or not isinstance(objects_b, list):
            self.value(".objects", objects_a, objects_b)
            return
        if len(objects_a) != len(objects_b):
            self.mismatch(".objects (count)", len(objects_a), len(objects_b))
        for i, (x, y) in enumerate(zip(objects_a, objects_b)):
            path = x.get("path") if isinstance(x, dict) else None
            self.value(f"{path or f'.objects[{i}]'}", x, y)


def load(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError) as e:
        print(f"compare_dumps: cannot read {path}: {e}", file=sys.stderr)
        sys.exit(2)


def main():
    parser = argparse.ArgumentParser(description="Compare two foamrun state dumps field by field.")
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--tolerance", type=float, default=0.01,
                        help="largest allowed difference of a floating-point number (default 0.01)")
    parser.add_argument("--quiet", action="store_true", help="print only mismatches")
    args = parser.parse_args()
    if not (args.tolerance >= 0 and math.isfinite(args.tolerance)):
        parser.error("--tolerance must be a finite number >= 0")
    a, b = load(args.a), load(args.b)
    if not isinstance(a, dict) or not isinstance(b, dict):
        print("compare_dumps: a dump is a JSON object", file=sys.stderr)
        sys.exit(2)
    c = Comparison(args.tolerance)
    c.dumps(a, b)
    if not args.quiet:
        largest = f"{c.largest[0]:.3g} at {c.largest[1]}" if c.close else "none"
        print(f"compare_dumps: {c.identical} numbers bit-identical, {c.close} within {args.tolerance:g} "
              f"(largest difference {largest}), {len(c.mismatches)} mismatches")
    for m in c.mismatches[:40]:
        print(f"  {m}")
    if len(c.mismatches) > 40:
        print(f"  ... and {len(c.mismatches) - 40} more")
    sys.exit(1 if c.mismatches else 0)


if __name__ == "__main__":
    main()
