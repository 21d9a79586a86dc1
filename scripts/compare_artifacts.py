#!/usr/bin/env python3
"""Compares two builds of the release file by file: the same names, and the
same SHA-256 for each. A difference names the file and its first differing
offset (in a PE header, the field there). With --forbid, fails as well when a
text (a build folder, say) is inside any file or zip member, as UTF-8 or as
UTF-16 (Windows programs keep their texts in UTF-16). With --epoch, fails
when a zip member's date or a program's PE time stamp is another time than
that one (a PE header may also hold none: 0).
usage: compare_artifacts.py <dir A> <dir B> [--forbid TEXT]... [--epoch SECONDS]"""
import argparse
import calendar
import hashlib
import io
import pathlib
import struct
import sys
import zipfile


def files_of(folder: pathlib.Path) -> dict:
    return {p.relative_to(folder).as_posix(): p for p in sorted(folder.rglob("*")) if p.is_file()}


def first_difference(a: bytes, b: bytes) -> int:
    """The offset of the first differing byte; the shorter length if one is
    the other's start."""
    n = min(len(a), len(b))
    # Blocks first: most of two near-identical files are equal.
    step = 4096
    start = 0
    while start < n and a[start:start + step] == b[start:start + step]:
        start += step
    for i in range(start, min(start + step, n)):
        if a[i] != b[i]:
            return i
    return n


def pe_header(data: bytes) -> int:
    """Where a Windows program's PE header starts; -1 for anything else."""
    if data[:2] != b"MZ" or len(data) < 0x40:
        return -1
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    return pe if data[pe:pe + 4] == b"PE\0\0" else -1


def pe_field(data: bytes, offset: int) -> str:
    """The PE header field at an offset, or "" outside the fields a build
    tends to stamp."""
    pe = pe_header(data)
    if pe < 0:
        return ""
    optional = pe + 24
    for name, start, size in (("the PE header's time stamp (TimeDateStamp)", pe + 8, 4),
                              ("the PE header's checksum (CheckSum)", optional + 64, 4)):
        if start <= offset < start + size:
            return name
    return ""


def describe(name: str, a: bytes, b: bytes) -> str:
    offset = first_difference(a, b)
    where = pe_field(a, offset)
    text = (f"DIFFERS {name}: first difference at offset {offset} (0x{offset:x}); "
            f"{len(a)} and {len(b)} bytes; SHA-256 {hashlib.sha256(a).hexdigest()} "
            f"and {hashlib.sha256(b).hexdigest()}")
    text += f"; that is {where}" if where else ""
    if a[:4] == b[:4] == b"PK\x03\x04":
        # Which file inside differs tells more than an offset in deflated data.
        inside_a, inside_b = dict(members(name, a)), dict(members(name, b))
        for member in sorted(inside_a.keys() | inside_b.keys()):
            if member != name and inside_a.get(member) != inside_b.get(member):
                text += "\n  " + describe(member, inside_a.get(member, b""), inside_b.get(member, b""))
    return text


def members(name: str, data: bytes):
    """The file itself, and each member of it when it is a zip."""
    yield name, data
    if data[:4] == b"PK\x03\x04":
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            for info in z.infolist():
                yield f"{name}:{info.filename}", z.read(info)


def forbidden_texts(name: str, data: bytes, texts: list) -> list:
    found = []
    for member, content in members(name, data):
        for text in texts:
            for encoding in ("utf-8", "utf-16-le"):
                if text.encode(encoding) in content:
                    found.append(f"FOUND {member} holds '{text}' ({encoding})")
    return found


def wrong_dates(name: str, data: bytes, epoch: int) -> list:
    found = []
    for member, content in members(name, data):
        pe = pe_header(content)
        if pe >= 0:
            stamp = struct.unpack_from("<I", content, pe + 8)[0]
            if stamp not in (0, epoch):
                found.append(f"DATED {member}: PE time stamp {stamp}, not {epoch}")
    if data[:4] == b"PK\x03\x04":
        with zipfile.ZipFile(io.BytesIO(data)) as z:
            for info in z.infolist():
                # Zip keeps even seconds: within one of the time asked for.
                seconds = calendar.timegm(info.date_time + (0, 0, 0))
                if abs(seconds - epoch) > 1:
                    found.append(f"DATED {name}:{info.filename}: {info.date_time}, not {epoch} (UTC)")
    return found


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("a", type=pathlib.Path)
    parser.add_argument("b", type=pathlib.Path)
    parser.add_argument("--forbid", action="append", default=[])
    parser.add_argument("--epoch", type=int)
    args = parser.parse_args()
    files_a, files_b = files_of(args.a), files_of(args.b)
    problems = []
    for name in sorted(files_a.keys() - files_b.keys()):
        problems.append(f"MISSING {name}: in {args.a}, not in {args.b}")
    for name in sorted(files_b.keys() - files_a.keys()):
        problems.append(f"MISSING {name}: in {args.b}, not in {args.a}")
    for name in sorted(files_a.keys() & files_b.keys()):
        a, b = files_a[name].read_bytes(), files_b[name].read_bytes()
        if a == b:
            print(f"same    {hashlib.sha256(a).hexdigest()}  {name}")
        else:
            problems.append(describe(name, a, b))
        for data in (a, b) if a != b else (a,):
            problems += forbidden_texts(name, data, args.forbid)
            if args.epoch is not None:
                problems += wrong_dates(name, data, args.epoch)
    if not files_a and not files_b:
        problems.append(f"EMPTY neither {args.a} nor {args.b} holds a file")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
