#!/usr/bin/env python3
"""check_sbom.py SBOM [--file PATH ...] [--deb PATH ...]: checks a bill of
materials against the vendored CycloneDX schema, that each library names a
version, a package URL and a licence, and that the SHA-256 it lists for each
given file (and for each file a given Debian package installs) is the file's.
Prints each fault and ends with 1 when there is one."""

import argparse
import hashlib
import json
import sys
from pathlib import Path

import jsonschema

sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_sbom import deb_files

SCHEMA_DIR = Path(__file__).resolve().parent / "schema"
PURL_TYPES = ("pkg:deb/debian/", "pkg:npm/", "pkg:nuget/")


def schema_faults(bom):
    schemas = {}
    for path in SCHEMA_DIR.glob("*.schema.json"):
        schema = json.loads(path.read_text())
        schemas[schema["$id"]] = schema
        # The references between them name the files, beside the main $id.
        schemas[f"http://cyclonedx.org/schema/{path.name}"] = schema
    main = schemas["http://cyclonedx.org/schema/bom-1.6.SNAPSHOT.schema.json"]

    def offline(uri):
        raise jsonschema.RefResolutionError(f"{uri} is not among the vendored schemas")

    resolver = jsonschema.RefResolver(
        main["$id"], main, store=schemas, handlers={"http": offline, "https": offline}
    )
    validator = jsonschema.Draft7Validator(main, resolver=resolver)
    return [f"schema: {'/'.join(map(str, e.absolute_path))}: {e.message}" for e in validator.iter_errors(bom)]


def library_faults(bom):
    faults = []
    for component in bom.get("components", []):
        if component.get("type") != "library":
            continue
        name = component.get("name")
        if not component.get("version"):
            faults.append(f"{name}: no version")
        if not str(component.get("purl", "")).startswith(PURL_TYPES):
            faults.append(f"{name}: package URL '{component.get('purl')}' is none of {', '.join(PURL_TYPES)}")
        if not component.get("licenses"):
            faults.append(f"{name}: no licence")
    return faults


def hash_faults(bom, files):
    listed = {}
    for component in bom.get("components", []):
        for entry in component.get("hashes", []):
            if entry.get("alg") == "SHA-256":
                listed[component.get("name")] = entry.get("content")
    faults = []
    for name, data in files:
        actual = hashlib.sha256(data).hexdigest()
        if name not in listed:
            faults.append(f"{name}: not listed with a SHA-256")
        elif listed[name] != actual:
            faults.append(f"{name}: SHA-256 {listed[name]} listed, the file's is {actual}")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("sbom")
    parser.add_argument("--file", action="append", default=[])
    parser.add_argument("--deb", action="append", default=[])
    args = parser.parse_args()
    try:
        bom = json.loads(Path(args.sbom).read_text())
        files = [(Path(p).name, Path(p).read_bytes()) for p in [*args.file, *args.deb]]
        for deb in args.deb:
            files += list(deb_files(deb))
    except (OSError, ValueError) as error:
        print(f"check_sbom: {error}")
        return 1
    faults = schema_faults(bom) + library_faults(bom) + hash_faults(bom, files)
    for fault in faults:
        print(f"FAIL: {args.sbom}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
