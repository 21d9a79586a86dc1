#!/usr/bin/env python3
"""The release's own checks catch what they are for: compare_artifacts.py names
the file and the first differing offset of two builds, and a build path inside
one; check_manifests.py fails on a hash one digit off, a changed artifact, a
manifest against its schema, and missing schemas; the manifests
write_manifests.py makes validate, and their versions stay strings;
date_setup.py dates a setup without breaking its own CRC check.
usage: python3 -m unittest discover -s tests/release"""
import hashlib
import io
import json
import os
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

import yaml

ROOT = pathlib.Path(__file__).resolve().parents[2]
SCRIPTS = ROOT / "scripts"
EPOCH = "1797549226"  # 2026-12-17 23:13:46 UTC


def run(*args, env=None):
    result = subprocess.run([*map(str, args)], capture_output=True, text=True,
                            env={**os.environ, **(env or {})})
    return result.returncode, result.stdout + result.stderr


def fake_pe(time_stamp: int) -> bytes:
    """An MZ stub and a PE header, as far as the time stamp and checksum."""
    data = bytearray(0x200)
    data[:2] = b"MZ"
    struct.pack_into("<I", data, 0x3C, 0x80)
    data[0x80:0x84] = b"PE\0\0"
    struct.pack_into("<I", data, 0x88, time_stamp)
    return bytes(data)


def zip_of(members: dict, date=(2026, 12, 17, 0, 0, 0)) -> bytes:
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members.items():
            z.writestr(zipfile.ZipInfo(name, date), data)
    return out.getvalue()


class CompareArtifacts(unittest.TestCase):
    def setUp(self):
        self.tmp = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.tmp)
        self.a, self.b = self.tmp / "a", self.tmp / "b"
        files = {"Nimbrel-1.0.0-setup.exe": fake_pe(0) + bytes(range(256)) * 40,
                 "Nimbrel-1.0.0-win64.zip": zip_of({"Nimbrel.exe": fake_pe(0), "README.txt": b"hello\r\n"}),
                 "winget/Quillaro.Nimbrel.yaml": b"PackageIdentifier: Quillaro.Nimbrel\n"}
        for side in (self.a, self.b):
            for name, data in files.items():
                (side / name).parent.mkdir(parents=True, exist_ok=True)
                (side / name).write_bytes(data)

    def compare(self, *extra):
        return run(sys.executable, SCRIPTS / "compare_artifacts.py", self.a, self.b, *extra)

    def test_identical_builds_pass_listing_every_file(self):
        code, out = self.compare()
        self.assertEqual(code, 0, out)
        self.assertEqual(len(re.findall(r"^same +[0-9a-f]{64}  ", out, re.M)), 3, out)

    def test_a_difference_names_the_file_and_its_first_offset(self):
        setup = "Nimbrel-1.0.0-setup.exe"
        original = (self.a / setup).read_bytes()
        cases = [  # (what, bytes of B, the offset named)
            ("one byte in the middle", original[:5000] + b"\xff" + original[5001:], 5000),
            ("the last byte", original[:-1] + bytes([original[-1] ^ 1]), len(original) - 1),
            ("B cut short", original[:4100], 4100),
            ("B longer", original + b"x", len(original)),
            ("the PE time stamp", fake_pe(1797549226) + original[0x200:], 0x88),
        ]
        for what, data, offset in cases:
            with self.subTest(what):
                (self.b / setup).write_bytes(data)
                code, out = self.compare()
                self.assertEqual(code, 1, out)
                self.assertIn(f"DIFFERS {setup}: first difference at offset {offset} (0x{offset:x})", out)
        self.assertIn("the PE header's time stamp", out)

    def test_a_zip_that_differs_names_the_member(self):
        (self.b / "Nimbrel-1.0.0-win64.zip").write_bytes(
            zip_of({"Nimbrel.exe": fake_pe(7), "README.txt": b"hello\r\n"}))
        code, out = self.compare()
        self.assertEqual(code, 1, out)
        self.assertIn("DIFFERS Nimbrel-1.0.0-win64.zip:Nimbrel.exe: first difference at offset 136 (0x88)", out)
        self.assertNotIn("win64.zip:README.txt", out)

    def test_a_file_on_one_side_only_is_named(self):
        (self.b / "winget/Quillaro.Nimbrel.yaml").unlink()
        code, out = self.compare()
        self.assertEqual(code, 1, out)
        self.assertIn("MISSING winget/Quillaro.Nimbrel.yaml: in", out)

    def test_a_build_path_inside_any_file_or_zip_member_fails(self):
        path = "/tmp/nimbrel-rebuild.X/a-second-checkout"
        cases = [("utf-8", "winget/Quillaro.Nimbrel.yaml", lambda d: d + path.encode()),
                 ("utf-16-le", "Nimbrel-1.0.0-win64.zip",
                  lambda d: zip_of({"Nimbrel.exe": fake_pe(0) + path.encode("utf-16-le")}))]
        for encoding, name, change in cases:
            with self.subTest(encoding):
                self.setUp()
                for side in (self.a, self.b):
                    (side / name).write_bytes(change((side / name).read_bytes()))
                code, out = self.compare("--forbid", path)
                self.assertEqual(code, 1, out)
                self.assertIn(f"holds '{path}' ({encoding})", out)
        self.setUp()
        code, out = self.compare("--forbid", path)
        self.assertEqual(code, 0, out)


    def test_a_date_that_is_not_the_commits_fails(self):
        commit = int(EPOCH)  # 2026-12-17 23:13:46 UTC
        cases = [  # (what, the zip, the setup's PE time stamp, in the message or "")
            ("the commit's", {"Nimbrel.exe": fake_pe(0)}, commit, ""),
            ("a PE time stamp of the link", {"Nimbrel.exe": fake_pe(commit + 60)}, commit,
             f"DATED Nimbrel-1.0.0-win64.zip:Nimbrel.exe: PE time stamp {commit + 60}"),
            ("the setup's stub time", {"Nimbrel.exe": fake_pe(0)}, 1707128285,
             "DATED Nimbrel-1.0.0-setup.exe: PE time stamp 1707128285"),
        ]
        for what, zip_members, setup_stamp, message in cases:
            with self.subTest(what):
                for side in (self.a, self.b):
                    (side / "Nimbrel-1.0.0-win64.zip").write_bytes(
                        zip_of(zip_members, (2026, 12, 17, 23, 13, 46)))
                    (side / "Nimbrel-1.0.0-setup.exe").write_bytes(fake_pe(setup_stamp))
                code, out = self.compare("--epoch", EPOCH)
                self.assertEqual(code, 1 if message else 0, out)
                self.assertIn(message, out)
        with self.subTest("a zip member of another day"):
            (self.a / "Nimbrel-1.0.0-win64.zip").write_bytes(zip_of({"README.txt": b"x"}))
            (self.b / "Nimbrel-1.0.0-win64.zip").write_bytes(zip_of({"README.txt": b"x"}))
            code, out = self.compare("--epoch", EPOCH)
            self.assertEqual(code, 1, out)
            self.assertIn("DATED Nimbrel-1.0.0-win64.zip:README.txt: (2026, 12, 17, 0, 0, 0)", out)


class Manifests(unittest.TestCase):
    VERSION = "1.0.0"
    URL = "https://downloads.example/nimbrel/@VERSION@/"

    def setUp(self):
        self.dist = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.dist)
        self.write(self.VERSION)

    def write(self, version):
        for arch in ("setup.exe", "win64.zip", "win32.zip"):
            (self.dist / f"Nimbrel-{version}-{arch}").write_bytes(os.urandom(3000))
        code, out = run(sys.executable, SCRIPTS / "write_manifests.py", self.dist,
                        "--version", version, "--download-url", self.URL,
                        env={"SOURCE_DATE_EPOCH": EPOCH})
        self.assertEqual(code, 0, out)

    def check(self, env=None):
        return run(sys.executable, SCRIPTS / "check_manifests.py", self.dist, env=env)

    def edit(self, relative, old, new):
        path = self.dist / relative
        text = path.read_text()
        self.assertIn(old, text)
        path.write_text(text.replace(old, new, 1))

    def test_the_written_manifests_validate_and_their_hashes_match(self):
        code, out = self.check()
        self.assertEqual(code, 0, out)
        self.assertIn("validate against the schemas", out)
        for name in ("setup.exe", "win64.zip", "win32.zip"):
            self.assertIn(f"the SHA-256 of Nimbrel-{self.VERSION}-{name}", out)

    def test_what_they_say_of_the_release(self):
        installer = (self.dist / "winget/Quillaro.Nimbrel.installer.yaml").read_text()
        for line in ("InstallerType: nullsoft", "Scope: user", "Silent: /S", "UpgradeBehavior: install",
                     "ProductCode: Nimbrel", 'ReleaseDate: "2026-12-17"',
                     "InstallerUrl: https://downloads.example/nimbrel/1.0.0/Nimbrel-1.0.0-setup.exe"):
            self.assertIn(line, installer)
        scoop = json.loads((self.dist / "scoop/nimbrel.json").read_text())
        self.assertEqual(scoop["architecture"]["32bit"]["url"],
                         "https://downloads.example/nimbrel/1.0.0/Nimbrel-1.0.0-win32.zip")
        self.assertIn("HKEY_CURRENT_USER\\Software\\Quillaro\\Nimbrel! 2000", scoop["notes"])

    def hash_of(self, name):
        return hashlib.sha256((self.dist / name).read_bytes()).hexdigest()

    def test_a_hash_one_digit_off_or_a_changed_artifact_fails(self):
        def off_by_one_digit(h):
            return h[:-1] + ("0" if h[-1] != "0" else "1")
        setup, win64, win32 = (f"Nimbrel-{self.VERSION}-{a}" for a in ("setup.exe", "win64.zip", "win32.zip"))
        cases = [
            ("winget's installer hash", "winget/Quillaro.Nimbrel.installer.yaml",
             self.hash_of(setup).upper(), off_by_one_digit(self.hash_of(setup).upper()), setup),
            ("scoop's 64-bit hash", "scoop/nimbrel.json",
             self.hash_of(win64), off_by_one_digit(self.hash_of(win64)), win64),
            ("scoop's 32-bit hash", "scoop/nimbrel.json",
             self.hash_of(win32), off_by_one_digit(self.hash_of(win32)), win32),
        ]
        for what, manifest, old, new, artifact in cases:
            with self.subTest(what):
                self.edit(manifest, old, new)
                code, out = self.check()
                self.assertEqual(code, 1, out)
                self.assertIn(f"the hash of {artifact} is {new}, but its SHA-256 is {old.lower()}", out)
                self.edit(manifest, new, old)
        with self.subTest("one byte of the zip changed"):
            data = bytearray((self.dist / win64).read_bytes())
            data[1234] ^= 0x01
            (self.dist / win64).write_bytes(bytes(data))
            code, out = self.check()
            self.assertEqual(code, 1, out)
            self.assertIn(f"scoop/nimbrel.json 64bit: the hash of {win64}", out)

    def test_faults_the_schemas_or_the_release_folder_show(self):
        cases = [  # (what, file, old, new, in the message)
            ("an installer type winget has not", "winget/Quillaro.Nimbrel.installer.yaml",
             "InstallerType: nullsoft", "InstallerType: nsis", "InstallerType: 'nsis' is not one of"),
            ("scoop without its licence", "scoop/nimbrel.json",
             '"license": "MIT",', "", "'license' is a required property"),
            ("a release date that is no date", "winget/Quillaro.Nimbrel.installer.yaml",
             '"2026-12-17"', '"2026-13-45"', "ReleaseDate"),
            ("an artifact not in the folder", "scoop/nimbrel.json",
             "Nimbrel-1.0.0-win32.zip", "Nimbrel-1.0.1-win32.zip", "which is not in"),
            ("two versions", "scoop/nimbrel.json", '"version": "1.0.0"', '"version": "1.0.1"',
             "version '1.0.1' is not winget's '1.0.0'"),
        ]
        for what, name, old, new, message in cases:
            with self.subTest(what):
                original = (self.dist / name).read_text()
                self.edit(name, old, new)
                code, out = self.check()
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)
                (self.dist / name).write_text(original)

    def test_without_the_schemas_the_hashes_are_checked_and_the_check_fails(self):
        code, out = self.check(env={"NIMBREL_SCHEMAS": str(self.dist / "no-schemas")})
        self.assertEqual(code, 1, out)
        self.assertIn(f"schemas: not found (looked in {self.dist / 'no-schemas'})", out)
        self.assertIn(f"the SHA-256 of Nimbrel-{self.VERSION}-setup.exe", out)

    def test_a_version_yaml_would_read_as_a_number_stays_a_string(self):
        shutil.rmtree(self.dist)
        self.dist.mkdir()
        self.write("1.10")
        code, out = self.check()
        self.assertEqual(code, 0, out)
        version = yaml.safe_load((self.dist / "winget/Quillaro.Nimbrel.yaml").read_text())["PackageVersion"]
        self.assertEqual(version, "1.10")

    def test_the_download_address_defaults_to_the_makers_web_address(self):
        cmake = re.search(r'set\(NIMBREL_DOWNLOAD_URL "([^"]+)"', (ROOT / "CMakeLists.txt").read_text())[1]
        nsi = re.search(r'!define WEB_ADDRESS "([^"]+)"', (ROOT / "packaging/Nimbrel.nsi").read_text())[1]
        self.assertEqual(cmake, nsi)


def fake_setup(pe_checksum=0) -> bytes:
    """A stub of 512 bytes with a PE header, data, and NSIS's CRC-32 of all
    after the stub at the end."""
    data = bytearray(fake_pe(1707128285) + os.urandom(5000))
    struct.pack_into("<I", data, 0x80 + 24 + 64, pe_checksum)
    return bytes(data) + struct.pack("<I", zlib.crc32(data[512:]))


class DateSetup(unittest.TestCase):
    def test_the_setups_time_stamp_becomes_the_commits_and_its_crc_holds(self):
        tmp = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, tmp)
        broken_crc = bytearray(fake_setup())
        broken_crc[-1] ^= 1
        cases = [  # (what, setup, exit code, message)
            ("an NSIS setup", fake_setup(), 0, ""),
            ("a CRC that does not match", bytes(broken_crc), 1, "its CRC-32 is not NSIS's"),
            ("a PE checksum", fake_setup(pe_checksum=0x1234), 1, "would need computing again"),
            ("no PE header", b"MZ" + bytes(1000), 1, "is no Windows program"),
        ]
        for what, data, expected_code, message in cases:
            with self.subTest(what):
                setup = tmp / "setup.exe"
                setup.write_bytes(data)
                code, out = run(sys.executable, SCRIPTS / "date_setup.py", setup, EPOCH)
                self.assertEqual(code, expected_code, out)
                self.assertIn(message, out)
                after = setup.read_bytes()
                if expected_code:
                    self.assertEqual(after, data)
                else:
                    self.assertEqual(struct.unpack_from("<I", after, 0x88)[0], int(EPOCH))
                    self.assertEqual(after[:0x88] + after[0x8C:], data[:0x88] + data[0x8C:])
                    self.assertEqual(zlib.crc32(after[512:-4]), struct.unpack("<I", after[-4:])[0])


class SourceDateEpoch(unittest.TestCase):
    def test_where_the_date_comes_from(self):
        tmp = pathlib.Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, tmp)
        (tmp / "scripts").mkdir()
        shutil.copy(SCRIPTS / "source_date_epoch.sh", tmp / "scripts")
        commit = subprocess.run(["git", "-C", str(ROOT), "log", "-1", "--format=%ct"],
                                capture_output=True, text=True).stdout.strip()
        # Else the last commit's row would look for "" and always pass.
        self.assertRegex(commit, r"^\d+$", "the tests run in a git checkout")
        cases = [  # (what, script, environment, exit code, output)
            ("set by the caller", SCRIPTS, {"SOURCE_DATE_EPOCH": "1234"}, 0, "1234"),
            ("not a number", SCRIPTS, {"SOURCE_DATE_EPOCH": "yesterday"}, 2, "seconds since 1970"),
            ("the last commit's", SCRIPTS, {"SOURCE_DATE_EPOCH": ""}, 0, commit),
            ("no git: 2000-01-01", tmp / "scripts", {"SOURCE_DATE_EPOCH": "", "GIT_DIR": str(tmp / "none")},
             0, "946684800"),
        ]
        for what, folder, env, expected_code, expected in cases:
            with self.subTest(what):
                code, out = run("bash", folder / "source_date_epoch.sh", env=env)
                self.assertEqual(code, expected_code, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
