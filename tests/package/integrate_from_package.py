#!/usr/bin/python3
"""Tries a release package as a host developer would, from the package alone.

Unpacks the archive into an empty folder and, from there:
  - checks that every relative link of its Markdown files names a file of the
    package, and that INTEGRATION.md's layout tables give the offsets and
    kinds of dutch.h;
  - compiles dutch.h as C (C89, C99) and as C++ with each compiler given;
  - holds the libraries the module needs at run time (objdump -p) against
    INTEGRATION.md's list;
  - builds examples/host.c with its own build line (warnings are errors),
    runs it beside the module and checks that every formula it prints has
    the places, slots, texts and fragments that `speak --json` gives for
    that formula, that every `text` block of INTEGRATION.md (the worked
    examples of each family of exports) is a run of its output lines, that
    its menu is INTEGRATION.md's menu table, that the module registered and
    removed itself, and that it shows the three bad-input cases;
  - on Linux, that the same host built without exporting its registration
    functions gets no registration, as INTEGRATION.md says;
  - with --msvc-abi, the same for examples/host.c built in the Microsoft ABI
    (clang and lld-link, msvcrt.dll as its C library), once looking the
    exports up by name and once linked against the package's dutch.lib by
    INTEGRATION.md's clang and lld-link lines.

  integrate_from_package.py --archive FILE --work DIR --speak NAME
      --host-build LABEL --objdump PROGRAM [--runner PROGRAM]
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
                       "int dutch_h_kind = DUTCH_KIND_FRACTION;\n"
                       "int32_t (*dutch_h_split)(const uint16_t*, int32_t,"
                       " int32_t) = DutchFragmentEnd;\n")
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
        elif line.startswith("  heard:") and current is not None:
            current.append(("heard", "", " ".join(line.split()[1:])))
            current = None
        elif line.startswith("  ") and current is not None:
            tokens = line.split()
            if len(tokens) == 3 and tokens[1] in ("open", "close"):
                current.append((tokens[0], tokens[1], tokens[2]))
            elif len(tokens) == 2:
                current.append((tokens[0], "own", tokens[1]))
            else:
                current.append(("?", "?", line))
    return formulas, bad_input


def integration_text(root):
    return open(os.path.join(root, "docs", "INTEGRATION.md"), encoding="utf-8").read()


def msvc_shim():
    return os.path.join(os.path.dirname(os.path.abspath(__file__)), "msvc_c_shim")


def msvc_flags(extra_defines=()):
    """clang in the Microsoft ABI with no Windows SDK: the C library's
    headers are the few declarations of msvc_c_shim/, msvcrt.dll the C
    library."""
    return (["--target=i686-pc-windows-msvc", "-std=c99", "-O2", "-Wall",
             "-Wextra", "-Werror", "-ffreestanding", "-fno-stack-protector",
             "-mno-stack-arg-probe", "-isystem", msvc_shim()] + list(extra_defines))


def msvc_link_tail(libraries):
    """What a link with no C runtime start-up and no SDK adds: the shim's
    entry point, and mingw-w64's import libraries for the system DLLs."""
    return ["/nologo", "/nodefaultlib", "/safeseh:no", "/entry:ProgramEntry",
            "/subsystem:console", "entry_msvc.obj",
            os.path.join(libraries, "libmsvcrt.a"),
            os.path.join(libraries, "libkernel32.a")]


def build_in_msvc_abi(root, tools):
    """Builds the package's examples/host.c with clang in the Microsoft ABI
    and links it with lld-link against msvcrt.dll, KERNEL32 and USER32
    alone, as a host built by Microsoft's compiler is built; it looks the
    exports up by name. Returns the program's name."""
    clang, lld_link, libraries = tools
    run([clang] + msvc_flags() + ["-I.", "-c", "examples/host.c", "-o",
                                  "host_msvc.obj"], root,
        "examples/host.c builds in the Microsoft ABI, warnings as errors")
    run([clang] + msvc_flags() + ["-c", os.path.join(msvc_shim(), "entry.c"),
                                  "-o", "entry_msvc.obj"], root,
        "its entry point builds")
    run([lld_link, "/out:host_msvc.exe", "host_msvc.obj",
         os.path.join(libraries, "libuser32.a")] + msvc_link_tail(libraries),
        root, "lld-link links it")
    return "host_msvc.exe"


def build_against_import_library(root, tools):
    """The clang and lld-link lines of INTEGRATION.md, which link the host
    against the package's dutch.lib, run as they stand but for what a
    machine without a Windows SDK needs (msvc_flags, msvc_link_tail).
    Returns the program's name."""
    clang, lld_link, libraries = tools
    text = integration_text(root)
    compile_line = re.search(r"^clang --target=i686-pc-windows-msvc .*$", text, re.M)
    link_line = re.search(r"^lld-link .*$", text, re.M)
    if not check(compile_line and link_line,
                 "INTEGRATION.md gives a clang and an lld-link line"):
        return None
    compile_args = compile_line.group(0).split()
    link_args = link_line.group(0).split()
    check("dutch.lib" in link_args, "its lld-link line links dutch.lib")
    out = compile_args[compile_args.index("-o") + 1]
    run([clang] + msvc_flags() + compile_args[1:], root,
        "INTEGRATION.md's clang line: " + compile_line.group(0))
    program = next(a[len("/out:"):] for a in link_args if a.startswith("/out:"))
    link = [lld_link] + [os.path.join(libraries, "libuser32.a")
                         if a == "user32.lib" else a for a in link_args[1:]]
    if not os.path.exists(os.path.join(root, "entry_msvc.obj")):
        run([clang] + msvc_flags() + ["-c", os.path.join(msvc_shim(), "entry.c"),
                                      "-o", "entry_msvc.obj"], root,
            "the entry point builds")
    run(link + msvc_link_tail(libraries), root,
        "INTEGRATION.md's lld-link line: " + link_line.group(0))
    check(out in link_args, "the link takes the object the compile made")
    return program


def check_runtime_needs(root, module, objdump):
    """The module's needed libraries (objdump -p: NEEDED of an ELF file,
    DLL Name of a PE file) against the row of INTEGRATION.md's table for
    that module."""
    dump = subprocess.run([objdump, "-p", os.path.join(root, module)],
                          capture_output=True, text=True).stdout
    needed = sorted(re.findall(r"^\s+NEEDED\s+(\S+)$", dump, re.M) +
                    re.findall(r"DLL Name: (\S+)", dump))
    row = re.search(r"^\| `%s` \| (.*?) \|$" % re.escape(module),
                    integration_text(root), re.M)
    documented = sorted(re.findall(r"`([^`]+)`", row.group(1))) if row else None
    check(needed and needed == documented,
          "%s needs %s at run time, as INTEGRATION.md lists%s"
          % (module, ", ".join(needed), "" if needed == documented
             else " (it lists %s)" % documented))


def documented_menu(root):
    """INTEGRATION.md's menu table, as (pop-up path, identifier, caption,
    flags): the rows whose second cell is an identifier or "-"."""
    rows = []
    for line in integration_text(root).split("\n"):
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if line.startswith("|") and len(cells) == 4 and re.match(r"^(\d+|-)$", cells[1]):
            rows.append(tuple(cells))
    return rows


def printed_menu(out):
    """The host's menu listing as (pop-up path, identifier, caption, flags):
    an item is indented a level deeper than its pop-up."""
    lines = out.split("\n")
    try:
        first = next(i for i, l in enumerate(lines) if l.startswith('menu "MAINMENU"'))
    except StopIteration:
        return []
    rows, path = [], []
    for line in lines[first + 1:]:
        if not line.startswith("  "):
            break
        depth = (len(line) - len(line.lstrip(" "))) // 2 - 1
        item = line.strip()
        path = path[:depth]
        found = re.match(r"^(\d+)( checked)? (.*)$", item)
        if item == "-":
            rows.append((" > ".join(path), "-", "", ""))
        elif found:
            rows.append((" > ".join(path), found.group(1), found.group(3),
                         "check mark" if found.group(2) else ""))
        else:
            path.append(item)
    return rows


def check_documented_output(root, host_out, build):
    """Every ```text block of INTEGRATION.md is a run of the host's lines."""
    blocks = re.findall(r"^```text\n(.*?)^```$", integration_text(root), re.M | re.S)
    lines = host_out.split("\n")
    for block in blocks:
        want = block.rstrip("\n").split("\n")
        found = any(lines[i:i + len(want)] == want
                    for i in range(len(lines) - len(want) + 1))
        check(found, "INTEGRATION.md's worked example \"%s\" is the host's output (%s)"
              % (want[0], build))
    return len(blocks)


def check_host(root, program, args, build):
    """Runs the sample host built as `build` and holds its output against
    speak's for the same formulas and against INTEGRATION.md."""
    host_out = run([os.path.join(root, program)], root,
                   "the sample host (%s) runs beside the module" % build,
                   args.runner)
    print(host_out, end="")
    formulas, bad_input = parse_host_output(host_out)
    check(len(formulas) >= 8, "the sample host speaks %d formulas" % len(formulas))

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
        expected.append(("heard", "", " ".join(obj.get("sequence", []))))
        check(formulas[name] == expected and len(expected) > 1,
              "%s (%s): the host's %d texts, places and fragments heard are speak's%s"
              % (name, build, len(formulas[name]) - 1, "" if formulas[name] == expected
                 else "\n     host:  %s\n     speak: %s" % (formulas[name], expected)))

    blocks = check_documented_output(root, host_out, build)
    check(blocks >= 6, "INTEGRATION.md shows %d blocks of the host's output" % blocks)
    menu = printed_menu(host_out)
    documented = documented_menu(root)
    check(len(menu) > 60 and menu == documented,
          "the host's menu (%d items, %s) is INTEGRATION.md's menu table%s"
          % (len(menu), build, "" if menu == documented else
             "\n     host: %s\n     docs: %s" % (
                 [m for m in menu if m not in documented][:3],
                 [d for d in documented if d not in menu][:3])))
    for line in ("registration: DutchRtAddExtension called 1 time at load",
                 "unloaded: DutchRtRemoveExtension called 1 time"):
        check(line in host_out or (line.startswith("unloaded") and
                                   "import library" in host_out),
              "%s (%s)" % (line, build))
    if os.path.exists(os.path.join(root, "dutch.dll")):
        for line in ('LoadMenuW("MAINMENU"): 8 pop-ups',
                     "LoadBitmapW: 177 found 178 found 179 found"):
            check(line in host_out.split("\n"),
                  "the platform's resource functions find them (%s): %s"
                  % (build, line))
    for line in ("  kind 4: order 2, text size 0: no text",
                 "  own-text position 0, text size 0: no text",
                 '  "!": text size 0, buffer null after Sound'):
        check(line in bad_input, "bad input shown (%s):%s" % (build, line))
    return host_out


def check_unexported_registration(root, build):
    """The Linux build line without -rdynamic: the module cannot see the
    host's registration functions and registers nothing."""
    command = [a for a in build if a != "-rdynamic"]
    command[command.index("-o") + 1] = "host_unexported"
    run(command, root, "examples/host.c builds without -rdynamic")
    result = subprocess.run(["./host_unexported"], cwd=root, capture_output=True,
                            text=True)
    check(result.returncode == 1 and
          "registration: none (0 calls of DutchRtAddExtension)" in result.stdout,
          "without its registration functions exported the host gets no "
          "registration, as INTEGRATION.md says")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--archive", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--speak", required=True)
    parser.add_argument("--host-build", required=True)
    parser.add_argument("--runner")
    parser.add_argument("--objdump", required=True)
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

    check_runtime_needs(root, "dutch.dll" if "dutch.dll" in files else "libdutch.so",
                        args.objdump)
    build = build_line(root, args.host_build)
    run(build, root, "examples/host.c builds with its %s line, warnings as errors"
        % args.host_build)
    check_host(root, build[build.index("-o") + 1], args, args.host_build)
    if "-rdynamic" in build:
        check_unexported_registration(root, build)
    if args.msvc_abi:
        tools = args.msvc_abi.split()
        by_name = check_host(root, build_in_msvc_abi(root, tools), args,
                             "Microsoft ABI")
        check("dutch.lib" in files, "the package holds the import library dutch.lib")
        program = build_against_import_library(root, tools)
        if program:
            linked = check_host(root, program, args,
                                "Microsoft ABI, linked against dutch.lib")
            same = [l for l in linked.split("\n")[1:] if l]
            check(same == [l for l in by_name.split("\n")[1:] if l
                           and not l.startswith("unloaded:")],
                  "linked against dutch.lib, the host prints what it prints "
                  "when it looks the exports up by name")
    print("%s: %d checks failed" % (os.path.basename(args.archive), len(failures))
          if failures else "every check passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
