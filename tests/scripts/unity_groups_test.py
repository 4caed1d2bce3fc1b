#!/usr/bin/env python3
"""Checks that the test files compiled together in one unity file share no
name at namespace scope.

The test program is built in a few unity files (tests/CMakeLists.txt), each
of which includes a group of test files one after the other. Two files of a
group that both define a helper of one name are one translation unit: a
struct or a constant of the same name fails to compile, but two functions of
one name become overloads, and a call may then take the other file's
function without a word. So every name that a file of a group defines at the
start of a line (a function, a type, a constant) must be that file's alone
in its group, and a name that a using-declaration takes in must be the same
one in every file that takes it in and defined by none. (Two aliases of one
name for different types do not compile, so aliases are left to the
compiler.)

  unity_groups_test.py UNITY_FOLDER

UNITY_FOLDER holds the unity files that CMake writes
(build/linux/tests/CMakeFiles/dutch_tests.dir/Unity). Prints each clash with
both files and exits 1 when there is one.
"""
import pathlib
import re
import sys

# A definition at the start of a line, as clang-format lays out this tree's
# code in its unindented namespaces.
FUNCTION = re.compile(
    r"^(?!TEST|#|//|namespace|}|return|using|struct|class|enum|template|\s)"
    r"[\w:<>,*& ]+?\s[*&]?(~?\w+)\(")
TYPE = re.compile(r"^(?:struct|class|enum(?: class)?|union)\s+(\w+)")
USING = re.compile(r"^using\s+(?!namespace)([\w:]*::(\w+))\s*;")
CONSTANT = re.compile(r"^(?:constexpr|const|static|inline)[^=(]*?\b(k\w+)\b")
INCLUDE = re.compile(r'^#include "(.+)"')


def Names(path):
    """{name: what} for the names that `path` defines at the start of a line
    (what: None) or takes in by a using-declaration (what: the qualified
    name)."""
    names = {}
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        for pattern in (FUNCTION, TYPE, CONSTANT):
            match = pattern.match(line)
            if match:
                names[match.group(1)] = None
        match = USING.match(line)
        if match:
            names.setdefault(match.group(2), match.group(1))
    return names


def Clashes(group):
    """(name, first file, second file) for each name that two files of
    `group` define, or take in as different names, or one defines and the
    other takes in."""
    owner = {}
    clashes = []
    for path in group:
        for name, what in sorted(Names(path).items()):
            if name not in owner:
                owner[name] = (path, what)
            elif what is None or owner[name][1] != what:
                clashes.append((name, owner[name][0], path))
    return clashes


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[0] + "\nusage: " +
                 sys.argv[0] + " UNITY_FOLDER")
    units = sorted(pathlib.Path(sys.argv[1]).glob("*.cxx"))
    if not units:
        sys.exit(f"no unity files in {sys.argv[1]}")
    status = 0
    for unit in units:
        group = [m.group(1) for line in unit.read_text().splitlines()
                 if (m := INCLUDE.match(line))]
        for name, first, second in Clashes(group):
            print(f"{unit.name}: {name} is defined in {first} and in "
                  f"{second}; rename one, or take one of the files out of "
                  f"its UNITY_GROUP in tests/CMakeLists.txt")
            status = 1
        if not status:
            print(f"{unit.name}: {len(group)} files, no shared name")
    return status


if __name__ == "__main__":
    sys.exit(main())
