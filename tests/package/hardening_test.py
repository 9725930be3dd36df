#!/usr/bin/env python3
"""The programs are built hardened, read from the built files themselves.

Linux (ELF, through readelf): position-independent, every symbol bound at start-up (BIND_NOW)
with the relocations read-only after that (GNU_RELRO), the stack protector, and the checked
printf family, which _FORTIFY_SOURCE always substitutes (the checked buffer functions appear only
where the compiler could not prove a call safe, so their absence proves nothing).
Windows (PE32+): address-space layout randomisation over the whole 64-bit range with the
relocations it needs kept, and data execution prevention.

usage: hardening_test.py PROGRAM..."""
import re
import struct
import subprocess
import sys

UNCHECKED_PRINTF = {"printf", "fprintf", "sprintf", "snprintf", "vprintf", "vfprintf",
                    "vsprintf", "vsnprintf", "dprintf", "vdprintf", "asprintf", "vasprintf"}

PE_RELOCS_STRIPPED = 0x0001       # file header Characteristics
PE_HIGH_ENTROPY_VA = 0x0020       # optional header DllCharacteristics
PE_DYNAMIC_BASE = 0x0040
PE_NX_COMPAT = 0x0100
PE32_PLUS = 0x20b


def readelf(option, path):
    done = subprocess.run(["readelf", "-W", option, path], capture_output=True, text=True,
                          timeout=60)
    if done.returncode != 0:
        raise SystemExit(f"readelf {option} {path} failed: {done.stderr.strip()}")
    return done.stdout


def elf_faults(path):
    """What the ELF program lacks, and the checked printf functions it calls."""
    faults = []
    header = readelf("-h", path)
    dynamic = readelf("-d", path)
    segments = readelf("-l", path)
    imported = set(re.findall(r"\sUND\s+(\w+)", readelf("--dyn-syms", path)))
    if not re.search(r"Type:\s+DYN", header) or not re.search(r"FLAGS_1.*\bPIE\b", dynamic):
        faults.append("not a position-independent executable")
    if not re.search(r"\(FLAGS\).*\bBIND_NOW\b", dynamic) and \
            not re.search(r"FLAGS_1.*\bNOW\b", dynamic):
        faults.append("symbols are bound lazily (no BIND_NOW)")
    if not re.search(r"^\s*GNU_RELRO\s", segments, re.MULTILINE):
        faults.append("no read-only relocations (GNU_RELRO)")
    if "__stack_chk_fail" not in imported:
        faults.append("no stack protector (__stack_chk_fail)")
    unchecked = sorted(imported & UNCHECKED_PRINTF)
    if unchecked:
        faults.append(f"unchecked {', '.join(unchecked)} (no _FORTIFY_SOURCE)")
    checked = {name for name in imported
               if name.startswith("__") and name.endswith("_chk") and "printf" in name}
    return faults, checked


def pe_faults(data):
    """What the PE32+ program lacks."""
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        return ["no PE signature"]
    characteristics = struct.unpack_from("<H", data, offset + 4 + 18)[0]
    optional = offset + 4 + 20
    magic = struct.unpack_from("<H", data, optional)[0]
    if magic != PE32_PLUS:
        return [f"not PE32+ (optional header magic {magic:#x})"]
    dll = struct.unpack_from("<H", data, optional + 70)[0]
    faults = []
    for bit, what in ((PE_DYNAMIC_BASE, "no address-space layout randomisation (DYNAMIC_BASE)"),
                      (PE_HIGH_ENTROPY_VA, "no 64-bit randomisation (HIGH_ENTROPY_VA)"),
                      (PE_NX_COMPAT, "no data execution prevention (NX_COMPAT)")):
        if not dll & bit:
            faults.append(what)
    if characteristics & PE_RELOCS_STRIPPED:
        faults.append("relocations stripped, so it cannot be moved (RELOCS_STRIPPED)")
    return faults


def main(programs):
    if not programs:
        raise SystemExit(__doc__.rsplit("\n", 1)[-1])
    failed = False
    checked_anywhere = set()
    elf_programs = []
    for path in programs:
        with open(path, "rb") as f:
            data = f.read()
        if data[:4] == b"\x7fELF":
            faults, checked = elf_faults(path)
            checked_anywhere |= checked
            elf_programs.append(path)
        elif data[:2] == b"MZ":
            faults = pe_faults(data)
        else:
            faults = ["neither ELF nor PE"]
        for fault in faults:
            print(f"FAIL {path}: {fault}")
        if not faults:
            print(f"ok {path}")
        failed = failed or bool(faults)
    # Without one checked call among them, the rule on the unchecked ones would hold vacuously.
    if elf_programs and not checked_anywhere:
        print(f"FAIL none of {', '.join(elf_programs)} calls a checked printf function: "
              "the test has nothing to show _FORTIFY_SOURCE by")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
