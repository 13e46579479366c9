#!/usr/bin/env python3
"""Check a built Lexivane .exe: a 32-bit Windows GUI program that imports
only system DLLs and carries no resource but the dialogs of
resources/editor.rc, each once, whose compiled templates must match, field by
field, the layer's own reading of that script (the JSON list of dialogs that
`check_template --dump` prints).

Usage: check_windows_program.py PROGRAM.exe TEMPLATE.json
Prints one line per failure and exits 1; on success prints a short summary.
Standard library only.
"""
import json
import struct
import sys

ALLOWED_DLLS = {"kernel32.dll", "user32.dll", "comdlg32.dll", "msvcrt.dll"}
REQUIRED_DLLS = ("KERNEL32.dll", "USER32.dll")
RT_DIALOG = 5
DS_SETFONT = 0x40
ATOM_CLASSES = {0x80: "button", 0x81: "edit", 0x82: "static",
                0x83: "listbox", 0x84: "scrollbar", 0x85: "combobox"}
RT_NAMES = {1: "RT_CURSOR", 2: "RT_BITMAP", 3: "RT_ICON", 4: "RT_MENU", 5: "RT_DIALOG",
            6: "RT_STRING", 9: "RT_ACCELERATOR", 12: "RT_GROUP_CURSOR",
            14: "RT_GROUP_ICON", 16: "RT_VERSION", 24: "RT_MANIFEST"}

class Malformed(Exception):
    pass


class Image:
    """The parts of a PE file the checks need, addressed by RVA."""

    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise Malformed("no MZ header")
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise Malformed("no PE signature")
        self.machine, nsect = self.unpack("<HH", pe + 4)
        opt_size = self.u16(pe + 20)
        opt = pe + 24
        self.magic = self.u16(opt)
        self.subsystem = self.u16(opt + 68)  # same place in PE32 and PE32+
        dirs = opt + (96 if self.magic == 0x10B else 112)
        ndirs = min(self.u32(dirs - 4), 16)
        self.dirs = [self.unpack("<II", dirs + 8 * i) for i in range(ndirs)]
        self.sections = []
        for i in range(nsect):
            s = opt + opt_size + 40 * i
            vsize, va, rawsize, rawptr = self.unpack("<IIII", s + 8)
            self.sections.append((va, max(vsize, rawsize), rawptr, rawsize))

    def u16(self, off):
        return self.unpack("<H", off)[0]

    def u32(self, off):
        return self.unpack("<I", off)[0]
    def unpack(self, fmt, off):
        if off < 0 or off + struct.calcsize(fmt) > len(self.data):
            raise Malformed("read past end of file at offset 0x%x" % off)
        return struct.unpack_from(fmt, self.data, off)

    def offset(self, rva):
        for va, size, rawptr, rawsize in self.sections:
            if va <= rva < va + size and rva - va < rawsize:
                return rawptr + rva - va
        raise Malformed("RVA 0x%x lies in no section" % rva)

    def directory(self, index):
        return self.dirs[index] if index < len(self.dirs) else (0, 0)

    def cstring(self, rva):
        off = self.offset(rva)
        end = self.data.find(b"\0", off)
        if end < 0:
            raise Malformed("unterminated name at RVA 0x%x" % rva)
        return self.data[off:end].decode("latin-1")


def check_header(img, fail):
    """True if the later checks can rely on the PE32 i386 layout."""
    if img.magic != 0x10B:
        fail("optional header magic is 0x%x, expected 0x10b (PE32)" % img.magic)
    if img.machine != 0x14C:
        fail("machine is 0x%x, expected 0x14c (i386)" % img.machine)
    if img.subsystem != 2:
        fail("subsystem is %s, expected 2 (Windows GUI)" % img.subsystem)
    return img.magic == 0x10B and img.machine == 0x14C


def imported_dlls(img):
    """Names from the import table and, if any, the delay-load table."""
    names = []
    for index, entry_size, name_field in ((1, 20, 12), (13, 32, 4)):
        rva, _ = img.directory(index)
        if not rva:
            continue
        off = img.offset(rva)
        while any(img.unpack("<5I", off)):
            names.append(img.cstring(img.u32(off + name_field)))
            off += entry_size
    return names


def check_imports(img, fail):
    dlls = imported_dlls(img)
    print("imports: " + (", ".join(dlls) or "(none)"))
    lower = {d.lower() for d in dlls}
    for dll in dlls:
        if dll.lower() not in ALLOWED_DLLS:
            fail("imports %s, which is not one of the allowed system DLLs" % dll)
    for dll in REQUIRED_DLLS:
        if dll.lower() not in lower:
            fail("imports nothing from %s" % dll)


def resource_leaves(img):
    """Every resource as (type, name, language, data RVA, size)."""
    base_rva, _ = img.directory(2)
    if not base_rva:
        return []
    base = img.offset(base_rva)
    leaves = []

    def key(name_field):
        if name_field & 0x80000000:
            off = base + (name_field & 0x7FFFFFFF)
            n = img.u16(off)
            return img.data[off + 2:off + 2 + 2 * n].decode("utf-16-le")
        return name_field

    def walk(dir_off, path):  # type, then name, then language
        named, ids = img.unpack("<HH", dir_off + 12)
        for i in range(named + ids):
            name_field, target = img.unpack("<II", dir_off + 16 + 8 * i)
            here = path + [key(name_field)]
            if bool(target & 0x80000000) != (len(here) < 3):
                raise Malformed("resource tree is not three levels deep")
            if target & 0x80000000:
                walk(base + (target & 0x7FFFFFFF), here)
            else:
                rva, size = img.unpack("<II", base + target)
                leaves.append(tuple(here) + (rva, size))

    walk(base, [])
    return leaves


def describe(leaf):
    rtype, name, lang = leaf[:3]
    return "%s name %s language %s" % (RT_NAMES.get(rtype, "type %r" % (rtype,)),
                                       name, lang)


def check_resources(img, dialog_ids, fail):
    """Returns {id: template bytes} of the dialogs in dialog_ids that are in
    the program once; every other resource, and every missing dialog, fails."""
    leaves = resource_leaves(img)
    print("resources: " + ("; ".join(describe(l) for l in leaves) or "(none)"))
    templates = {}
    for dialog_id in dialog_ids:
        dialogs = [l for l in leaves if l[:2] == (RT_DIALOG, dialog_id)]
        if len(dialogs) > 1:
            fail("dialog %d exists in %d languages, expected one"
                 % (dialog_id, len(dialogs)))
        if not dialogs:
            fail("no RT_DIALOG resource with id %d" % dialog_id)
            continue
        rva, size = dialogs[0][3:]
        off = img.offset(rva)
        templates[dialog_id] = img.data[off:off + size]
    for leaf in leaves:
        if leaf[0] != RT_DIALOG or leaf[1] not in dialog_ids:
            fail("unexpected resource: " + describe(leaf))
    return templates


class Reader:
    """Sequential reader over a dialog template."""

    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise Malformed("dialog template is truncated")
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return values

    def sz_or_ord(self):
        """A string field that may instead be 0xFFFF followed by an ordinal."""
        start = self.pos
        first = self.take("<H")[0]
        if first == 0xFFFF:
            return self.take("<H")[0]
        while first:
            first = self.take("<H")[0]
        return self.data[start:self.pos - 2].decode("utf-16-le")

    def align(self):
        self.pos = (self.pos + 3) & ~3


def parse_dialog(dialog_id, data):
    r = Reader(data)
    if data[:4] == b"\x01\x00\xff\xff":
        raise Malformed("dialog %d is an extended template (DLGTEMPLATEEX)"
                        % dialog_id)
    d = dict(zip(("style", "exstyle", "count", "x", "y", "cx", "cy"),
                 r.take("<IIHhhhh")))
    d["menu"], d["class"], d["caption"] = r.sz_or_ord(), r.sz_or_ord(), r.sz_or_ord()
    if d["style"] & DS_SETFONT:
        d["point size"] = r.take("<H")[0]
        d["font"] = r.sz_or_ord()
    items = []
    for _ in range(d["count"]):
        r.align()
        style, exstyle, x, y, cx, cy, cid = r.take("<IIhhhhH")
        item = {"style": style, "exstyle": exstyle, "x": x, "y": y,
                "cx": cx, "cy": cy, "id": cid - 0x10000 if cid >= 0x8000 else cid}
        item["class"], item["text"] = r.sz_or_ord(), r.sz_or_ord()
        item["extra data bytes"] = extra = r.take("<H")[0]
        r.pos += extra
        items.append(item)
    return d, items


def show(field, value):
    if field in ("style", "exstyle") and isinstance(value, int):
        return "0x%08X" % value
    return repr(value)


def class_name(value):
    if isinstance(value, int):
        return ATOM_CLASSES.get(value, "atom 0x%x" % value)
    return value.lower()


def ansi_text(hex_bytes):
    """A text of the dump: hex of its bytes in the ANSI code page."""
    return bytes.fromhex(hex_bytes).decode("cp1252")


def expected_dialog(reading):
    """The layer's reading of editor.rc in the fields of a compiled template:
    the dialog's, and each control's in template order."""
    dialog = {"style": reading["style"], "exstyle": reading["exstyle"],
              "x": reading["x"], "y": reading["y"], "cx": reading["cx"], "cy": reading["cy"],
              "menu": "", "class": "", "caption": ansi_text(reading["caption_hex"]),
              "point size": reading["point size"], "font": reading["font"]}
    controls = [{"id": c["id"], "class": c["class"].lower(), "text": ansi_text(c["text_hex"]),
                 "x": c["x"], "y": c["y"], "cx": c["cx"], "cy": c["cy"],
                 "style": c["style"], "exstyle": c["exstyle"], "extra data bytes": 0}
                for c in reading["controls"]]
    return dialog, controls


def check_dialog(template, reading, fail):
    d, items = parse_dialog(reading["id"], template)
    dialog, controls = expected_dialog(reading)
    name = "dialog %d" % reading["id"]
    for field, want in dialog.items():
        if d.get(field) != want:
            fail("%s %s: expected %s, found %s"
                 % (name, field, show(field, want), show(field, d.get(field))))
    if len(items) != len(controls):
        fail("%s has %d controls, expected %d" % (name, len(items), len(controls)))
    for n, (item, expected) in enumerate(zip(items, controls), 1):
        found = dict(item, **{"class": class_name(item["class"])})
        for field, value in expected.items():
            if found[field] != value:
                fail("%s control %d (id %d) %s: expected %s, found %s"
                     % (name, n, expected["id"], field, show(field, value), show(field, found[field])))
    return d, items


def dialog_readings(readings):
    """The dump's dialogs by id; a dump that is no list of them, or names an
    id twice, is malformed."""
    if not isinstance(readings, list) or not readings:
        raise ValueError("expected a list of dialogs")
    by_id = {}
    for reading in readings:
        if reading["id"] in by_id:
            raise ValueError("dialog %d twice" % reading["id"])
        by_id[reading["id"]] = reading
    return by_id


def check_program(img, readings, fail):
    if not check_header(img, fail):
        print("not a 32-bit x86 program; imports and resources not examined")
        return
    check_imports(img, fail)
    templates = check_resources(img, list(readings), fail)
    for dialog_id, template in templates.items():
        d, items = check_dialog(template, readings[dialog_id], fail)
        print("dialog %d: style 0x%08X, %dx%d, %r, %d controls"
              % (dialog_id, d["style"], d["cx"], d["cy"], d["caption"], len(items)))


def main(argv):
    if len(argv) != 3:
        print("usage: check_windows_program.py PROGRAM.exe TEMPLATE.json", file=sys.stderr)
        return 2
    failures = []

    def fail(reason):
        failures.append(reason)
        print("FAIL: " + reason)

    try:
        with open(argv[2], encoding="ascii") as f:
            readings = dialog_readings(json.load(f))
        with open(argv[1], "rb") as f:
            img = Image(f.read())
        check_program(img, readings, fail)
    except Malformed as e:
        fail("malformed program file: %s" % e)
    except OSError as e:
        fail("cannot read %s: %s" % (e.filename, e.strerror))
    except (ValueError, KeyError, TypeError) as e:
        fail("malformed template reading %s: %s" % (argv[2], e))
    if failures:
        print("%s: %d check(s) failed" % (argv[1], len(failures)))
        return 1
    print("%s: OK (PE32 i386 Windows GUI, system imports only, the script's %d dialog resource(s))"
          % (argv[1], len(readings)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
