#!/usr/bin/env python3
"""make_sbom.py: a CycloneDX 1.6 JSON bill of materials of a release artefact.

  make_sbom.py --components components.json [--file PATH ...] [--deb PATH ...] --out OUT

components.json is what packaging/notices/make_notices.py found in the build.
Each --file is a shipped file, listed with its SHA-256; each --deb is a Debian
package, listed with its own hash and those of the files it installs. The
serial number is derived from the content, so the same inputs give the same
bill. Ends with 1 and a message when an input is missing or bad."""

import argparse
import hashlib
import io
import json
import re
import subprocess
import sys
import tarfile
import uuid
from pathlib import Path

SPDX_IDS = set(json.loads((Path(__file__).resolve().parent / "schema/spdx.SNAPSHOT.schema.json").read_text())["enum"])
_BY_LOWER = {i.lower(): i for i in SPDX_IDS}
# Debian's short names (copyright format 1.0) where they differ from SPDX's.
_DEBIAN_NAMES = {"expat": "MIT", "zlib": "Zlib", "public-domain": None}


def spdx_id(name):
    """The SPDX id of a licence name (SPDX's own, or Debian's short form), or None."""
    lower = name.strip().lower()
    debian = re.fullmatch(r"(l?gpl|agpl|gfdl)-(\d(?:\.\d)?)(\+?)", lower)
    if debian:
        family, number, later = debian.groups()
        number = number if "." in number else f"{number}.0"
        return _BY_LOWER.get(f"{family}-{number}-{'or-later' if later else 'only'}")
    if lower in _DEBIAN_NAMES:
        return _DEBIAN_NAMES[lower]
    return _BY_LOWER.get(lower)


def spdx_term(name):
    """One licence of an expression: an id, an id WITH an exception, or a LicenseRef."""
    exception = re.fullmatch(r"(.+?)\s+with\s+(.+?)(?:\s+exception)?", name.strip(), re.I)
    if exception:
        base, addition = spdx_id(exception.group(1)), exception.group(2).lower()
        addition = _BY_LOWER.get(addition) or _BY_LOWER.get(f"{addition}-exception")
        if base and addition:
            return f"{base} WITH {addition}"
    return spdx_id(name) or _licence_ref(name)


def _licence_ref(name):
    return "LicenseRef-" + re.sub(r"[^A-Za-z0-9.-]+", "-", name.strip()).strip("-")


def licences(names):
    """CycloneDX licences of a component's licence names: one id, or one expression."""
    if len(names) == 1 and spdx_id(names[0]):
        return [{"license": {"id": spdx_id(names[0])}}]
    parts = []
    for name in names:
        terms = re.split(r"\s+(or|and)\s+", name, flags=re.I)
        text = " ".join(
            term.upper() if term.lower() in ("or", "and") else spdx_term(term)
            for term in terms
        )
        parts.append(f"({text})" if len(terms) > 1 and len(names) > 1 else text)
    return [{"expression": " AND ".join(parts)}] if parts else []


def sha256(data):
    return [{"alg": "SHA-256", "content": hashlib.sha256(data).hexdigest()}]


def file_component(name, data):
    return {"type": "file", "bom-ref": f"file:{name}", "name": name, "hashes": sha256(data)}


def deb_files(path):
    """(name, data) of every regular file a Debian package installs."""
    tar = subprocess.run(["dpkg-deb", "--fsys-tarfile", path], capture_output=True, check=True).stdout
    with tarfile.open(fileobj=io.BytesIO(tar)) as archive:
        for member in archive.getmembers():
            if member.isfile():
                yield member.name.removeprefix("./").lstrip("/"), archive.extractfile(member).read()


def bom(found, files):
    product = found["product"]
    app_ref = f"{product['name']}@{product['version']}"
    libraries = []
    for component in sorted(found["components"], key=lambda c: c["purl"]):
        record = {
            "type": "library",
            "bom-ref": component["purl"],
            "name": component["name"],
            "version": component["version"],
            "purl": component["purl"],
        }
        if component["licences"]:
            record["licenses"] = licences(component["licences"])
        libraries.append(record)
    body = {
        "bomFormat": "CycloneDX",
        "specVersion": "1.6",
        "version": 1,
        "metadata": {
            "tools": {"components": [{"type": "application", "name": "tovanel make_sbom.py"}]},
            "component": {
                "type": "application",
                "bom-ref": app_ref,
                "name": product["name"],
                "version": product["version"],
                "supplier": {"name": product["copyright"]},
            },
        },
        "components": [*files, *libraries],
        "dependencies": [
            {"ref": app_ref, "dependsOn": [c["bom-ref"] for c in libraries]},
            *({"ref": c["bom-ref"]} for c in libraries),
        ],
    }
    digest = hashlib.sha256(json.dumps(body, sort_keys=True).encode()).digest()
    return {"bomFormat": "CycloneDX", "specVersion": "1.6",
            "serialNumber": f"urn:uuid:{uuid.UUID(bytes=digest[:16], version=4)}", **body}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--components", required=True)
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--deb", action="append", default=[])
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    try:
        found = json.loads(Path(args.components).read_text())
        files = [file_component(Path(p).name, Path(p).read_bytes()) for p in args.file]
        for deb in args.deb:
            files.append(file_component(Path(deb).name, Path(deb).read_bytes()))
            files += [file_component(name, data) for name, data in deb_files(deb)]
    except (OSError, ValueError, subprocess.CalledProcessError) as error:
        print(f"make_sbom: {error}", file=sys.stderr)
        return 1
    Path(args.out).write_text(json.dumps(bom(found, files), indent=2) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
