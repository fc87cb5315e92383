"""The third-party components that end up in a program, derived from its
build rather than from a list: the linker's map names every object file and
archive member that went into the program, the compiler's dependency files
name the headers its own objects were made from, and the interface build
names the npm packages of its bundle. Each component is a plain record:

  {"name", "version", "purl", "licences": [names], "copyright": text,
   "origin": where it came from}

Errors are raised as ComponentError with a message that names the input.
"""

import json
import os
import re
import subprocess
from pathlib import Path


class ComponentError(Exception):
    pass


# --- The linker's map ------------------------------------------------------

_MEMBER = re.compile(r"^(\S+\.a)\(([^)]+)\)(?:\s|$)")
_LOAD = re.compile(r"^LOAD (\S+)$")


def linked_inputs(map_text):
    """(archives used: {path: {member}}, object files loaded: [path]) of a GNU ld map."""
    archives, objects = {}, []
    for line in map_text.splitlines():
        member = _MEMBER.match(line)
        if member:
            archives.setdefault(member.group(1), set()).add(member.group(2))
            continue
        load = _LOAD.match(line)
        if load and load.group(1).endswith((".o", ".obj")):
            objects.append(load.group(1))
    return archives, objects


# --- Dependency files ------------------------------------------------------


def depfile_headers(text):
    """The prerequisites of a make-style dependency file (the compiler's -MD output)."""
    _, _, prerequisites = text.replace("\\\n", " ").partition(": ")
    return [p.replace("\\ ", " ") for p in re.split(r"(?<!\\)\s+", prerequisites) if p]


def own_depfiles(build_dir, link_dir, archives, objects):
    """The dependency files of the program's own objects: those loaded directly
    and the members of the archives the build made."""
    build_dir = Path(build_dir).resolve()
    found = []
    for obj in objects:
        path = (Path(link_dir) / obj).resolve()
        if build_dir in path.parents and Path(f"{path}.d").is_file():
            found.append(Path(f"{path}.d"))
    for archive, members in archives.items():
        path = (Path(link_dir) / archive).resolve()
        if build_dir not in path.parents:
            continue
        # A library target's archive, or the archive of a program's own
        # objects that some linkers are given (CMakeFiles/<target>.dir/objects.a).
        if path.parent.name.endswith(".dir"):
            target_dir = path.parent
        else:
            target = path.name.removeprefix("lib").removesuffix(".a")
            target_dir = path.parent / "CMakeFiles" / f"{target}.dir"
        for member in members:
            found.extend(target_dir.rglob(f"{member}.d"))
    return found


# --- Debian packages -------------------------------------------------------


def _run(args):
    result = subprocess.run(args, capture_output=True, text=True)
    return result.returncode, result.stdout


def owning_packages(paths):
    """{path: binary package} for the paths dpkg knows (by their real path)."""
    real = {}
    for path in paths:
        real.setdefault(os.path.realpath(path), []).append(path)
    owners = {}
    names = sorted(real)
    for start in range(0, len(names), 500):
        _, out = _run(["dpkg", "-S", *names[start : start + 500]])
        for line in out.splitlines():
            packages, _, path = line.partition(": ")
            if path in real and "diversion" not in packages:
                owners[path] = packages.split(", ")[0].split(":")[0]
    return {p: owners[r] for r, ps in real.items() if r in owners for p in ps}


def ships_library(package):
    """Whether a binary package holds a library to link (rather than only headers)."""
    _, out = _run(["dpkg", "-L", package])
    return any(re.search(r"\.(a|so)(\.[0-9.]+)?$", line) for line in out.splitlines())


def debian_component(package):
    code, out = _run(["dpkg-query", "-W", "-f", "${source:Package}\t${source:Version}", package])
    if code != 0 or "\t" not in out:
        raise ComponentError(f"dpkg-query knows no package {package}")
    source, version = out.split("\t")
    copyright_file = Path(f"/usr/share/doc/{package}/copyright")
    if not copyright_file.is_file():
        raise ComponentError(f"{package} has no {copyright_file}")
    return _with_copyright(
        {
            "name": source,
            "version": version,
            "purl": f"pkg:deb/debian/{source}@{_purl_escape(version)}?arch=source",
            "origin": f"Debian package {package}",
        },
        copyright_file,
    )


def cache_component(prefix):
    """A library built from a Debian source package into <cache>/<source>-<version>/."""
    copyrights = list(Path(prefix).glob("share/doc/*/copyright"))
    if len(copyrights) != 1:
        raise ComponentError(
            f"{prefix} holds no share/doc/<package>/copyright: run scripts/windows/build-libs.sh"
        )
    source = copyrights[0].parent.name
    # The folder's name ends with the build form (-dll for a DLL), which is no part of the version.
    version = Path(prefix).name.removeprefix(f"{source}-").removesuffix("-dll")
    return _with_copyright(
        {
            "name": source,
            "version": version,
            "purl": f"pkg:deb/debian/{source}@{_purl_escape(version)}?arch=source",
            "origin": f"Debian source package {source} built by scripts/windows/build-libs.sh",
        },
        copyrights[0],
    )


# The licences of the runtime libraries of sources whose Debian copyright file
# is free-form text rather than the machine-readable format.
_FREE_FORM_LICENCES = {
    "glibc": ["LGPL-2.1+"],
    "gcc-12": ["GPL-3+ with GCC-exception-3.1"],
    "gcc-mingw-w64": ["GPL-3+ with GCC-exception-3.1"],
}


def _with_copyright(record, path):
    text = path.read_text(encoding="utf-8", errors="replace")
    record["copyright"] = text
    record["licences"] = dep5_licences(text) or _FREE_FORM_LICENCES.get(record["name"], [])
    if not record["licences"]:
        raise ComponentError(f"{path} names no licence of {record['name']}")
    return record


def dep5_licences(text):
    """The licence names of a copyright file's Files paragraphs, in order of appearance."""
    names = []
    for paragraph in re.split(r"\n\s*\n", text):
        if not re.search(r"^Files:", paragraph, re.M):
            continue
        match = re.search(r"^License:[ \t]*(.+)$", paragraph, re.M)
        if match and match.group(1).strip() not in names:
            names.append(match.group(1).strip())
    return names


def _purl_escape(text):
    return text.replace("%", "%25").replace("+", "%2B").replace(":", "%3A")


class DebianPackages:
    """What dpkg knows about the machine's files and packages (a test passes its own)."""

    owners = staticmethod(owning_packages)
    ships_library = staticmethod(ships_library)
    component = staticmethod(debian_component)


def linked_components(map_file, link_dir, build_dir, cache_dir, debian=DebianPackages):
    """The components of a program from its link map (whose relative paths are
    from link_dir, where the linker ran) and its objects' dependency files."""
    try:
        map_text = Path(map_file).read_text()
    except OSError as error:
        raise ComponentError(f"cannot read the link map {map_file}: {error.strerror}")
    archives, objects = linked_inputs(map_text)
    if not archives and not objects:
        raise ComponentError(f"{map_file} names no linked file: not a GNU ld map")
    build_dir = os.path.realpath(build_dir)
    cache_dir = os.path.realpath(cache_dir) if cache_dir else None

    components, prefixes, system_files = {}, set(), set()
    for path in [*archives, *objects]:
        real = os.path.realpath(os.path.join(link_dir, path))
        if real.startswith(build_dir + os.sep):
            continue
        if cache_dir and real.startswith(cache_dir + os.sep):
            prefixes.add(os.path.join(cache_dir, Path(real).relative_to(cache_dir).parts[0]))
        else:
            system_files.add(real)
    for prefix in sorted(prefixes):
        record = cache_component(prefix)
        components[record["name"]] = record

    headers = set()
    for depfile in own_depfiles(build_dir, link_dir, archives, objects):
        for header in depfile_headers(depfile.read_text()):
            real = os.path.realpath(header)
            if not real.startswith(build_dir + os.sep) and not (
                cache_dir and real.startswith(cache_dir + os.sep)
            ):
                headers.add(real)
    owners = debian.owners(system_files | headers)
    unowned = sorted(f for f in system_files if f not in owners)
    if unowned:
        raise ComponentError("linked files of no known origin: " + ", ".join(unowned))
    packages = {owners[f] for f in system_files}
    # Headers of a library that is linked belong to it; a package of headers
    # only (a header-only library) is compiled into the program.
    packages |= {p for p in {owners[h] for h in headers if h in owners} if not debian.ships_library(p)}
    for package in sorted(packages):
        record = debian.component(package)
        components.setdefault(record["name"], record)
    return list(components.values())


# --- npm packages of the interface bundle ---------------------------------

_LICENCE_FILE = re.compile(r"^(licen[cs]e|copying)(\..*)?$", re.I)


def npm_components(bundle_list, ui_dir):
    try:
        packages = json.loads(Path(bundle_list).read_text())
    except (OSError, ValueError) as error:
        raise ComponentError(f"cannot read the interface's bundled packages {bundle_list}: {error}")
    components = []
    for package in packages:
        folder = Path(ui_dir) / package["dir"]
        manifest = json.loads((folder / "package.json").read_text())
        licence_files = sorted(f for f in folder.iterdir() if _LICENCE_FILE.match(f.name))
        if not licence_files:
            raise ComponentError(f"npm package {package['name']} has no licence file in {folder}")
        licence = manifest.get("license")
        if not isinstance(licence, str) or not licence:
            raise ComponentError(f"npm package {package['name']} states no licence")
        name = manifest["name"]
        purl_name = name.replace("@", "%40", 1) if name.startswith("@") else name
        components.append(
            {
                "name": name,
                "version": manifest["version"],
                "purl": f"pkg:npm/{purl_name}@{manifest['version']}",
                "licences": [licence],
                "copyright": "\n\n".join(f.read_text(errors="replace") for f in licence_files),
                "origin": f"npm package in the interface bundle ({package['dir']})",
            }
        )
    return components


# --- The WebView2 SDK -----------------------------------------------------


def nuget_component(package_dir):
    """The NuGet package a shipped file comes from: its nuspec, its LICENSE.txt
    and its NOTICE.txt."""
    folder = Path(package_dir)
    nuspecs = list(folder.glob("*.nuspec"))
    licence = folder / "LICENSE.txt"
    if len(nuspecs) != 1 or not licence.is_file():
        raise ComponentError(f"{folder} is not an unpacked NuGet package with a LICENSE.txt")
    spec = nuspecs[0].read_text()
    name = re.search(r"<id>([^<]+)</id>", spec).group(1)
    version = re.search(r"<version>([^<]+)</version>", spec).group(1)
    return {
        "name": name,
        "version": version,
        "purl": f"pkg:nuget/{name}@{version}",
        # Its own licence (the nuspec's license is the file), under no SPDX id.
        "licences": [f"{name}-LICENSE.txt"],
        # Its third-party notices, when it carries them, go with its licence.
        "copyright": "\n\n".join(
            f.read_text(errors="replace") for f in (licence, folder / "NOTICE.txt") if f.is_file()
        ),
        "origin": f"NuGet package {name}",
    }
