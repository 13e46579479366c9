#!/usr/bin/env python3
"""Check a built console .exe (engtool.exe): a 32-bit Windows console program
that imports from KERNEL32 and msvcrt and nothing else.

Usage: check_console_program.py PROGRAM.exe
Prints one line per failure and exits 1; on success prints a short summary.
Standard library only.
"""
import sys

from check_windows_program import Image, Malformed, imported_dlls

ALLOWED_DLLS = {"kernel32.dll", "msvcrt.dll"}
CONSOLE = 3


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-3], file=sys.stderr)
        return 2
    failures = []
    fail = failures.append
    try:
        with open(argv[1], "rb") as f:
            img = Image(f.read())
        if img.magic != 0x10B or img.machine != 0x14C:
            fail("not a 32-bit i386 program (magic 0x%x, machine 0x%x)" % (img.magic, img.machine))
        if img.subsystem != CONSOLE:
            fail("subsystem is %s, expected 3 (Windows console)" % img.subsystem)
        dlls = imported_dlls(img)
        print("imports: " + (", ".join(dlls) or "(none)"))
        for dll in dlls:
            if dll.lower() not in ALLOWED_DLLS:
                fail("imports %s; only KERNEL32.dll and msvcrt.dll are allowed" % dll)
        if "kernel32.dll" not in {d.lower() for d in dlls}:
            fail("imports nothing from KERNEL32.dll")
    except (OSError, Malformed) as e:
        fail("cannot read %s: %s" % (argv[1], e))
    for failure in failures:
        print("%s: %s" % (argv[1], failure))
    if not failures:
        print("%s: a console program importing only system DLLs" % argv[1])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
