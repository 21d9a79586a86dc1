#!/usr/bin/python3
"""Checks the winget and Scoop manifests of a release (scripts/package.sh):
each validates against its package manager's schema, every file they point
at is beside them in the release folder and its SHA-256 is the one they
give, and they name the same package and version.
The schemas come from shared/schemas beside the repository (a worktree's:
beside its main clone), or from NIMBREL_SCHEMAS. Without them the hashes are
still checked, and the check fails saying where it looked: a release whose
manifests were never validated is not shown as good.
usage: check_manifests.py [<dist>]   (default build/dist)
Run by Debian's own python3, where apt puts python3-yaml and python3-jsonschema."""
import hashlib
import json
import os
import pathlib
import subprocess
import sys
import urllib.parse

import jsonschema
import yaml

# The schema version is the one the manifests are written for.
from write_manifests import MANIFEST_VERSION as WINGET_VERSION

ROOT = pathlib.Path(__file__).resolve().parent.parent
WINGET_TYPES = ("version", "installer", "defaultLocale")


def schema_candidates() -> list:
    if os.environ.get("NIMBREL_SCHEMAS"):
        return [pathlib.Path(os.environ["NIMBREL_SCHEMAS"])]
    places = [ROOT.parent / "shared" / "schemas"]
    try:
        common = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "--path-format=absolute",
                                 "--git-common-dir"], capture_output=True, text=True, check=True)
        main_clone = pathlib.Path(common.stdout.strip()).parent
        if main_clone != ROOT:
            places.append(main_clone.parent / "shared" / "schemas")
    except (OSError, subprocess.CalledProcessError):
        pass
    return places


def find_schemas():
    for place in schema_candidates():
        if (place / f"winget-{WINGET_VERSION}").is_dir() and (place / "scoop").is_dir():
            return place
    return None


def schema_errors(label: str, document, schema_file: pathlib.Path) -> list:
    schema = json.loads(schema_file.read_text(encoding="utf-8"))
    validator = jsonschema.validators.validator_for(schema)(schema, format_checker=jsonschema.FormatChecker())
    return [f"{label}: {'/'.join(map(str, e.absolute_path)) or '(top)'}: {e.message} "
            f"(schema {schema_file.name})"
            for e in sorted(validator.iter_errors(document), key=lambda e: list(map(str, e.path)))]


def hash_errors(label: str, dist: pathlib.Path, url: str, expected: str) -> list:
    name = pathlib.PurePosixPath(urllib.parse.urlparse(url).path).name
    artifact = dist / name
    if not artifact.is_file():
        return [f"{label}: points at {name}, which is not in {dist}"]
    actual = hashlib.sha256(artifact.read_bytes()).hexdigest()
    if actual != str(expected).lower():
        return [f"{label}: the hash of {name} is {expected}, but its SHA-256 is {actual}"]
    print(f"ok - {label}: the SHA-256 of {name}")
    return []


def load_winget(folder: pathlib.Path, problems: list) -> dict:
    manifests = {}
    for path in sorted(folder.glob("*.yaml")):
        try:
            document = yaml.safe_load(path.read_text(encoding="utf-8"))
        except yaml.YAMLError as e:
            problems.append(f"winget/{path.name}: not YAML: {e}")
            continue
        kind = document.get("ManifestType") if isinstance(document, dict) else None
        if kind not in WINGET_TYPES or kind in manifests:
            problems.append(f"winget/{path.name}: ManifestType {kind!r} is not one more of {WINGET_TYPES}")
            continue
        manifests[kind] = (path.name, document)
    for kind in WINGET_TYPES:
        if kind not in manifests:
            problems.append(f"winget: no {kind} manifest in {folder}")
    return manifests


def main() -> int:
    dist = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "dist"
    problems = []
    winget = load_winget(dist / "winget", problems)
    scoop_path = dist / "scoop" / "nimbrel.json"
    try:
        scoop = json.loads(scoop_path.read_text(encoding="utf-8"))
    except (OSError, ValueError) as e:
        problems.append(f"scoop/nimbrel.json: cannot be read as JSON: {e}")
        scoop = None

    for kind, (name, document) in winget.items():
        if kind == "installer":
            for i, installer in enumerate(document.get("Installers") or []):
                problems += hash_errors(f"winget/{name} Installers[{i}]", dist,
                                        installer.get("InstallerUrl", ""), installer.get("InstallerSha256", ""))
    if isinstance(scoop, dict):
        for arch, entry in sorted((scoop.get("architecture") or {}).items()):
            problems += hash_errors(f"scoop/nimbrel.json {arch}", dist, entry.get("url", ""), entry.get("hash", ""))
        if winget.get("version") and scoop.get("version") != winget["version"][1].get("PackageVersion"):
            problems.append(f"scoop/nimbrel.json: version {scoop.get('version')!r} is not winget's "
                            f"{winget['version'][1].get('PackageVersion')!r}")
    identities = {(d.get("PackageIdentifier"), d.get("PackageVersion")) for _, d in winget.values()}
    if len(identities) > 1:
        problems.append(f"winget: the manifests name different packages or versions: {sorted(identities, key=str)}")

    schemas = find_schemas()
    if schemas is None:
        looked = ", ".join(str(p) for p in schema_candidates())
        problems.append(f"schemas: not found (looked in {looked}); the manifests were not validated. "
                        f"Put shared/schemas beside the repository or set NIMBREL_SCHEMAS to its folder")
    else:
        before = len(problems)
        for kind, (name, document) in winget.items():
            problems += schema_errors(f"winget/{name}", document,
                                      schemas / f"winget-{WINGET_VERSION}" / f"manifest.{kind}.{WINGET_VERSION}.json")
        if scoop is not None:
            problems += schema_errors("scoop/nimbrel.json", scoop, schemas / "scoop" / "schema.json")
        if len(problems) == before:
            print(f"ok - the winget and Scoop manifests validate against the schemas in {schemas}")

    for p in problems:
        print(f"FAIL {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
