#!/usr/bin/python3
"""Tries a release package as a host developer would, from the package alone.

Unpacks the archive into an empty folder and, from there:
  - checks that every relative link of its Markdown files names a file of the
    package, and that INTEGRATION.md's layout tables give the offsets and
    kinds of dutch.h;
  - compiles dutch.h as C (C89, C99) and as C++ with each compiler given;
  - builds examples/host.c with its own build line (warnings are errors),
    runs it beside the module and checks that every formula it prints has
    the places, slots and texts that `speak --json` gives for that formula,
    and that it shows the three bad-input cases;
  - with --msvc-abi, the same for examples/host.c built in the Microsoft ABI
    (clang and lld-link, msvcrt.dll as its C library).

  integrate_from_package.py --archive FILE --work DIR --speak NAME
      --host-build LABEL [--runner PROGRAM]
      [--header-compiler "COMMAND..."]... [--msvc-abi "CLANG LLD_LINK LIBDIR"]

LABEL names the build line of examples/host.c to use ("mingw-w64",
"Linux"); it is run with -Werror added. The header compilers are split at
spaces. Everything runs in the unpacked package's folder.
Prints what it ran and what came out; exits 0 when every check passes.
"""
import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
import zipfile

failures = []
# What speak --json gave, by the formulas asked.
speak_readings = {}


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)
    return ok


def unpack(archive, work):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    if archive.endswith(".zip"):
        with zipfile.ZipFile(archive) as z:
            z.extractall(work)
            # zipfile drops the permission bits: restore the programs'.
            for info in z.infolist():
                mode = info.external_attr >> 16
                if mode:
                    os.chmod(os.path.join(work, info.filename), mode & 0o777)
    else:
        with tarfile.open(archive) as t:
            t.extractall(work)
    entries = os.listdir(work)
    if len(entries) != 1:
        sys.exit("the archive does not unpack into one folder: %s" % entries)
    return os.path.join(work, entries[0])


def package_files(root):
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            files.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(files)


LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)(?:\s+\"[^\"]*\")?\)")


def check_links(root, files):
    for md in [f for f in files if f.endswith(".md")]:
        path = os.path.join(root, md)
        text = open(path, encoding="utf-8").read()
        # Code spans and blocks are not links.
        text = re.sub(r"```.*?```", "", text, flags=re.S)
        text = re.sub(r"`[^`\n]*`", "", text)
        bad = []
        count = 0
        for target in LINK.findall(text):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target) or target.startswith("#"):
                continue
            count += 1
            file_part = target.split("#", 1)[0]
            resolved = os.path.normpath(os.path.join(os.path.dirname(path), file_part))
            inside = os.path.commonpath([resolved, root]) == root
            if not inside or not os.path.exists(resolved):
                bad.append(target)
        check(not bad, "%s: its %d relative links resolve inside the package%s"
              % (md, count, (": not " + ", ".join(bad)) if bad else ""))


def header_constants(root):
    text = open(os.path.join(root, "dutch.h"), encoding="utf-8").read()
    return {name: int(value)
            for name, value in re.findall(r"\b(DUTCH_\w+) = (\d+)", text)}


def check_layout_tables(root, constants):
    """Every table row of INTEGRATION.md that names a DUTCH_ constant gives
    that constant's value: offsets as "N (0xhex)", kinds as the first cell."""
    path = os.path.join(root, "docs", "INTEGRATION.md")
    rows = 0
    wrong = []
    for line in open(path, encoding="utf-8"):
        if not line.startswith("|"):
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        names = re.findall(r"`(DUTCH_\w+)`", line)
        if not names:
            continue
        offset = re.match(r"^(\d+) \(0x([0-9a-f]+)\)$", cells[0])
        kind = re.match(r"^(\d+)", cells[0])
        for name in names:
            if name not in constants:
                wrong.append(name + " is not in dutch.h")
                continue
            rows += 1
            if offset:
                value = int(offset.group(1))
                if int(offset.group(2), 16) != value:
                    wrong.append(cells[0] + ": decimal and hexadecimal differ")
            elif kind:
                value = int(kind.group(1))
            else:
                continue
            if constants[name] != value:
                wrong.append("%s is %d, the table says %d"
                             % (name, constants[name], value))
    check(rows > 100 and not wrong,
          "INTEGRATION.md: %d table rows give dutch.h's offsets and kinds%s"
          % (rows, (": " + "; ".join(wrong)) if wrong else ""))


def run(command, cwd, what, runner=None):
    argv = ([runner] if runner else []) + command
    print("$ " + " ".join(shlex.quote(a) for a in command))
    result = subprocess.run(argv, cwd=cwd, capture_output=True)
    out = result.stdout.decode("utf-8", "replace").replace("\r", "")
    err = result.stderr.decode("utf-8", "replace").replace("\r", "")
    check(result.returncode == 0, "%s (status %d)%s" % (
        what, result.returncode, ("\n" + err.rstrip()) if result.returncode else ""))
    return out


def compile_header(root, compiler):
    """The header alone as C89, C99 and C++ (a translation unit of its own)."""
    for language, standard in (("c", "c89"), ("c", "c99"), ("c++", "c++98"),
                               ("c++", "c++20")):
        with tempfile.NamedTemporaryFile("w", suffix="." + language.replace("+", "p"),
                                         dir=root, delete=False) as unit:
            unit.write('#include "dutch.h"\n'
                       "int dutch_h_kind = DUTCH_KIND_FRACTION;\n")
        try:
            command = compiler + ["-x", language, "-std=" + standard, "-Wall",
                                  "-Wextra", "-Werror", "-pedantic", "-I.",
                                  "-fsyntax-only", os.path.basename(unit.name)]
            run(command, root, "dutch.h compiles as %s with %s"
                % (standard, " ".join(compiler)))
        finally:
            os.unlink(unit.name)


def build_line(root, label):
    """The build line that examples/host.c gives for `label`, with -Werror."""
    source = open(os.path.join(root, "examples", "host.c"), encoding="utf-8").read()
    found = re.search(r"^ \*   %s:\s+(.+)$" % re.escape(label), source, re.M)
    if not found:
        sys.exit("examples/host.c gives no build line for %s" % label)
    command = found.group(1).split()
    return command[:1] + ["-Werror"] + command[1:]


def parse_host_output(out):
    """The formulas the host printed, as {formula: [(place, slot, text)]},
    and the lines of its bad-input part."""
    formulas = {}
    current = None
    bad_input = []
    in_bad = False
    for line in out.split("\n"):
        if line == "bad input":
            in_bad = True
            continue
        if in_bad:
            bad_input.append(line)
            continue
        if line.startswith("formula "):
            current = formulas.setdefault(line[len("formula "):], [])
        elif line.startswith("  ") and current is not None:
            tokens = line.split()
            if len(tokens) == 3 and tokens[1] in ("open", "close"):
                current.append((tokens[0], tokens[1], tokens[2]))
            elif len(tokens) == 2:
                current.append((tokens[0], "own", tokens[1]))
            else:
                current.append(("?", "?", line))
    return formulas, bad_input


def build_in_msvc_abi(root, tools):
    """Builds the package's examples/host.c with clang in the Microsoft ABI
    and links it with lld-link against msvcrt.dll and KERNEL32 alone, as a
    host built by Microsoft's compiler is built; the C library's headers are
    the few declarations of msvc_c_shim/. Returns the program's name."""
    clang, lld_link, libraries = tools
    shim = os.path.join(os.path.dirname(os.path.abspath(__file__)), "msvc_c_shim")
    flags = ["--target=i686-pc-windows-msvc", "-std=c99", "-O2", "-Wall",
             "-Wextra", "-Werror", "-ffreestanding", "-fno-stack-protector",
             "-mno-stack-arg-probe", "-isystem", shim, "-I."]
    run([clang] + flags + ["-c", "examples/host.c", "-o", "host_msvc.obj"], root,
        "examples/host.c builds in the Microsoft ABI, warnings as errors")
    run([clang] + flags + ["-c", os.path.join(shim, "entry.c"), "-o",
                           "entry_msvc.obj"], root, "its entry point builds")
    run([lld_link, "/nologo", "/nodefaultlib", "/safeseh:no",
         "/entry:ProgramEntry", "/subsystem:console", "/out:host_msvc.exe",
         "host_msvc.obj", "entry_msvc.obj",
         os.path.join(libraries, "libmsvcrt.a"),
         os.path.join(libraries, "libkernel32.a")], root, "lld-link links it")
    return "host_msvc.exe"


def check_host(root, program, args, build):
    """Runs the sample host built as `build` and holds its output against
    speak's for the same formulas."""
    host_out = run([os.path.join(root, program)], root,
                   "the sample host (%s) runs beside the module" % build,
                   args.runner)
    print(host_out, end="")
    formulas, bad_input = parse_host_output(host_out)
    check(len(formulas) >= 5, "the sample host speaks %d formulas" % len(formulas))

    names = list(formulas)
    if tuple(names) not in speak_readings:
        speak_text = run([os.path.join(root, args.speak)] + names, root,
                         "speak reads the same formulas", args.runner)
        print(speak_text, end="")
        speak_json = run([os.path.join(root, args.speak), "--json"] + names,
                         root, "speak --json reads them", args.runner)
        speak_readings[tuple(names)] = [
            json.loads(line) for line in speak_json.split("\n") if line]
    objects = speak_readings[tuple(names)]
    check(len(objects) == len(names), "speak --json gives one object a formula")
    for name, obj in zip(names, objects):
        expected = [(t["place"], t["slot"], t["text"]) for t in obj.get("texts", [])]
        check(formulas[name] == expected and expected,
              "%s (%s): the host's %d texts and places are speak's%s"
              % (name, build, len(formulas[name]), "" if formulas[name] == expected
                 else "\n     host:  %s\n     speak: %s" % (formulas[name], expected)))

    for line in ("  kind 4: order 2, text size 0: no text",
                 "  own-text position 0, text size 0: no text",
                 '  "!": text size 0, buffer null after Sound'):
        check(line in bad_input, "bad input shown (%s):%s" % (build, line))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--archive", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--speak", required=True)
    parser.add_argument("--host-build", required=True)
    parser.add_argument("--runner")
    parser.add_argument("--header-compiler", action="append", default=[])
    parser.add_argument("--msvc-abi", help='"CLANG LLD_LINK MINGW_LIBRARY_DIR"')
    args = parser.parse_args()

    root = unpack(args.archive, args.work)
    files = package_files(root)
    print("unpacked %s into an empty folder:" % os.path.basename(args.archive))
    for f in files:
        print("  " + f)

    check_links(root, files)
    constants = header_constants(root)
    check_layout_tables(root, constants)
    for compiler in args.header_compiler:
        compile_header(root, compiler.split())

    build = build_line(root, args.host_build)
    run(build, root, "examples/host.c builds with its %s line, warnings as errors"
        % args.host_build)
    check_host(root, build[build.index("-o") + 1], args, args.host_build)
    if args.msvc_abi:
        check_host(root, build_in_msvc_abi(root, args.msvc_abi.split()), args,
                   "Microsoft ABI")
    print("%s: %d checks failed" % (os.path.basename(args.archive), len(failures))
          if failures else "every check passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
