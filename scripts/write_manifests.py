#!/usr/bin/env python3
"""Writes the package managers' manifests of a release beside its artifacts:
  <dist>/winget/   the winget multi-file manifest (version, installer, en-US locale)
  <dist>/scoop/nimbrel.json   the Scoop manifest of the two portable zips
Names, publisher, web address and the Uninstall entry come from the installer
script, the description from README.txt, the hashes from the artifacts in
<dist>: the manifests cannot drift from what they describe. Dates come from
SOURCE_DATE_EPOCH, so the same commit writes the same bytes.
usage: write_manifests.py <dist> --version X.Y.Z --download-url URL"""
import argparse
import datetime
import hashlib
import json
import os
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PACKAGE_IDENTIFIER = "Quillaro.Nimbrel"
MANIFEST_VERSION = "1.10.0"
LOCALE = "en-US"
SHORT_DESCRIPTION = ("Hides and shows the desktop icons and the taskbar's parts from the tray, "
                     "colours the icon labels and switches the shortcut arrows.")
TAGS = ["desktop", "desktop-icons", "taskbar", "tray", "presentation", "screenshot", "clean-desktop"]
# Setup's exit codes that mean more than "failed" (packaging/Nimbrel.nsi).
RETURN_CODES = [(1, "cancelledByUser"), (3, "downgrade")]


def installer_defines(nsi: pathlib.Path) -> dict:
    defines = {}
    for name, value in re.findall(r'^!define (\w+) "([^"]*)"', nsi.read_text(encoding="utf-8"), re.M):
        defines[name] = re.sub(r"\$\{(\w+)\}", lambda m: defines.get(m[1], m[0]), value)
    return defines


def description(readme: pathlib.Path) -> str:
    """README.txt's first paragraph after its title, as one line."""
    paragraphs = readme.read_text(encoding="utf-8").split("\n\n")
    return " ".join(paragraphs[1].split())


def sha256(path: pathlib.Path) -> str:
    return hashlib.sha256(path.read_bytes()).hexdigest()


def download(base: str, version: str, name: str) -> str:
    return base.replace("@VERSION@", version) + name


PLAIN = re.compile(r"[A-Za-z/][\w .:/+()!,'-]*")


def scalar(value) -> str:
    if isinstance(value, int):
        return str(value)
    # Quoted unless plainly a string to YAML: a version such as 1.10 would
    # otherwise load as a number.
    if PLAIN.fullmatch(value) and ": " not in value and " #" not in value \
            and not value.endswith(" ") \
            and value.lower() not in ("true", "false", "yes", "no", "on", "off", "null"):
        return value
    return json.dumps(value, ensure_ascii=False)


def yaml_lines(value, indent=""):
    """The block-style YAML of nested dicts, lists and scalars."""
    lines = []
    if isinstance(value, dict):
        for key, item in value.items():
            if isinstance(item, (dict, list)):
                lines.append(f"{indent}{key}:")
                lines += yaml_lines(item, indent + "  ")
            else:
                lines.append(f"{indent}{key}: {scalar(item)}")
    else:
        for item in value:
            if isinstance(item, (dict, list)):
                first, *rest = yaml_lines(item, indent + "  ")
                lines.append(f"{indent}- {first.lstrip()}")
                lines += rest
            else:
                lines.append(f"{indent}- {scalar(item)}")
    return lines


def write_yaml(path: pathlib.Path, manifest_type: str, body: dict) -> None:
    header = (f"# yaml-language-server: $schema=https://aka.ms/winget-manifest."
              f"{manifest_type}.{MANIFEST_VERSION}.schema.json")
    body = {**body, "ManifestType": manifest_type, "ManifestVersion": MANIFEST_VERSION}
    path.write_text("\n".join([header, ""] + yaml_lines(body)) + "\n", encoding="utf-8")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dist", type=pathlib.Path)
    parser.add_argument("--version", required=True)
    parser.add_argument("--download-url", required=True)
    args = parser.parse_args()
    dist, version, base = args.dist, args.version, args.download_url
    if not re.fullmatch(r"https?://\S+/", base.replace("@VERSION@", version)):
        print(f"write_manifests: the download address must be an http(s) folder ending in /, "
              f"not '{base}' (NIMBREL_DOWNLOAD_URL in CMakeLists.txt)", file=sys.stderr)
        return 2
    nsi = installer_defines(ROOT / "packaging" / "Nimbrel.nsi")
    product, publisher, web = nsi["PRODUCT"], nsi["PUBLISHER"], nsi["WEB_ADDRESS"]
    # The Uninstall entry's key name is what winget finds the install by.
    product_code = nsi["UNINSTALL_KEY"].rsplit("\\", 1)[1]
    about = description(ROOT / "packaging" / "README.txt")
    settings = f"Settings live in the registry, under HKEY_CURRENT_USER\\{nsi['SETTINGS_KEY']}"
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "0"))
    release_date = datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y-%m-%d")

    setup = f"Nimbrel-{version}-setup.exe"
    zips = {"64bit": f"Nimbrel-{version}-win64.zip", "32bit": f"Nimbrel-{version}-win32.zip"}
    missing = [n for n in [setup, *zips.values()] if not (dist / n).is_file()]
    if missing:
        print(f"write_manifests: missing in {dist}: {', '.join(missing)}", file=sys.stderr)
        return 1

    winget = dist / "winget"
    winget.mkdir(parents=True, exist_ok=True)
    ident = {"PackageIdentifier": PACKAGE_IDENTIFIER, "PackageVersion": version}
    write_yaml(winget / f"{PACKAGE_IDENTIFIER}.yaml", "version", {**ident, "DefaultLocale": LOCALE})
    write_yaml(winget / f"{PACKAGE_IDENTIFIER}.installer.yaml", "installer", {
        **ident,
        "InstallerType": "nullsoft",
        "Scope": "user",
        "InstallModes": ["interactive", "silent", "silentWithProgress"],
        # NSIS has one quiet mode; it shows no progress either way.
        "InstallerSwitches": {"Silent": "/S", "SilentWithProgress": "/S"},
        "ExpectedReturnCodes": [{"InstallerReturnCode": code, "ReturnResponse": response}
                                for code, response in RETURN_CODES],
        # Setup over an installed copy upgrades it in place, settings kept.
        "UpgradeBehavior": "install",
        "ProductCode": product_code,
        "ReleaseDate": release_date,
        "AppsAndFeaturesEntries": [{"DisplayName": product, "Publisher": publisher,
                                    "ProductCode": product_code}],
        "Installers": [{"Architecture": "x64",
                        "InstallerUrl": download(base, version, setup),
                        "InstallerSha256": sha256(dist / setup).upper()}],
    })
    write_yaml(winget / f"{PACKAGE_IDENTIFIER}.locale.{LOCALE}.yaml", "defaultLocale", {
        **ident,
        "PackageLocale": LOCALE,
        "Publisher": publisher,
        "PublisherUrl": web,
        "PackageName": product,
        "PackageUrl": web,
        "License": "MIT",
        "ShortDescription": SHORT_DESCRIPTION,
        "Description": about,
        "Moniker": "nimbrel",
        "Tags": TAGS,
        "InstallationNotes": f"{settings}; uninstalling keeps them unless uninstall.exe is run with /PURGE.",
    })

    scoop = dist / "scoop"
    scoop.mkdir(parents=True, exist_ok=True)
    manifest = {
        "version": version,
        "description": SHORT_DESCRIPTION,
        "homepage": web,
        "license": "MIT",
        "architecture": {arch: {"url": download(base, version, name), "hash": sha256(dist / name)}
                         for arch, name in zips.items()},
        "bin": "Nimbrel.exe",
        "shortcuts": [["Nimbrel.exe", product]],
        "notes": f"{settings}; scoop uninstall leaves them there.",
    }
    (scoop / "nimbrel.json").write_text(json.dumps(manifest, indent=4, ensure_ascii=False) + "\n",
                                        encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
