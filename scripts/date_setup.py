#!/usr/bin/env python3
"""Sets the PE header's time stamp of a setup made by makensis to the given
time. makensis leaves there the time its prebuilt stub was linked: a date of
the NSIS package, not of the release. The setup checks its own CRC-32 at
start, over everything after its first 512 bytes; the header lies within
those, and the CRC is checked again here, so the setup still runs.
usage: date_setup.py <setup.exe> <seconds since 1970>"""
import pathlib
import struct
import sys
import zlib

from compare_artifacts import pe_header

CRC_START = 512  # NSIS's integrity check skips the stub's first bytes


def crc_ok(data: bytes) -> bool:
    return zlib.crc32(data[CRC_START:-4]) == struct.unpack("<I", data[-4:])[0]


def main() -> int:
    path, epoch = pathlib.Path(sys.argv[1]), int(sys.argv[2])
    data = bytearray(path.read_bytes())
    pe = pe_header(bytes(data))
    if pe < 0:
        print(f"date_setup: {path} is no Windows program", file=sys.stderr)
        return 1
    stamp, checksum = pe + 8, pe + 24 + 64
    problems = []
    if checksum + 4 > CRC_START:
        problems.append("its PE header lies inside what the setup's own CRC check covers")
    if struct.unpack_from("<I", data, checksum)[0] != 0:
        problems.append("it has a PE checksum, which would need computing again")
    if not crc_ok(data):
        problems.append("its CRC-32 is not NSIS's (an installer without CRCCheck, or not NSIS's)")
    if problems:
        print(f"date_setup: {path} left as it is: {'; '.join(problems)}", file=sys.stderr)
        return 1
    struct.pack_into("<I", data, stamp, epoch)
    assert crc_ok(data)
    path.write_bytes(bytes(data))
    return 0


if __name__ == "__main__":
    sys.exit(main())
