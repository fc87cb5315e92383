"""The component finder and the notices writer on small fixtures."""

import json
import re
import sys
import tempfile
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from components import ComponentError, depfile_headers, linked_components, linked_inputs, npm_components
from notices import notices

MAP = """\
Archive member included to satisfy reference by file (symbol)

/usr/lib/libfoo.a(foo.o)      CMakeFiles/app.dir/main.cpp.o (foo_open)
/usr/lib/libfoo.a(bar.o)      /usr/lib/libfoo.a(foo.o) (bar)
host/libcore.a(core.cpp.o)
                              CMakeFiles/app.dir/main.cpp.o (core_run)

Linker script and memory map

LOAD /usr/lib/crt1.o
LOAD CMakeFiles/app.dir/main.cpp.o
LOAD /usr/lib/libfoo.a
LOAD /usr/lib/libdyn.so
LOAD host/libcore.a
"""


class FakeDebian:
    """dpkg of a machine with libfoo-dev (a library), json-dev (headers only) and libc-dev."""

    files = {
        "/usr/lib/libfoo.a": "libfoo-dev",
        "/usr/include/foo.h": "libfoo-dev",
        "/usr/include/json.hpp": "json-dev",
        "/usr/lib/crt1.o": "libc-dev",
    }

    @classmethod
    def owners(cls, paths):
        return {p: cls.files[p] for p in paths if p in cls.files}

    @staticmethod
    def ships_library(package):
        return package != "json-dev"

    @staticmethod
    def component(package):
        return {"name": package.removesuffix("-dev"), "version": "1", "purl": f"pkg:deb/debian/{package}@1"}


class LinkMapTest(unittest.TestCase):
    def test_archive_members_and_loaded_objects(self):
        archives, objects = linked_inputs(MAP)
        self.assertEqual(archives, {"/usr/lib/libfoo.a": {"foo.o", "bar.o"}, "host/libcore.a": {"core.cpp.o"}})
        self.assertEqual(objects, ["/usr/lib/crt1.o", "CMakeFiles/app.dir/main.cpp.o"])

    def test_depfile_continuations_and_escaped_spaces(self):
        text = "main.cpp.o: ../main.cpp /usr/include/a\\ b.h \\\n  /usr/include/c.h\n"
        self.assertEqual(depfile_headers(text), ["../main.cpp", "/usr/include/a b.h", "/usr/include/c.h"])


class LinkedComponentsTest(unittest.TestCase):
    def build(self, map_text, headers):
        """A build folder: the map and the dependency files {object path: headers}."""
        root = Path(tempfile.mkdtemp())
        (root / "tovanel.map").write_text(map_text)
        for obj, included in headers.items():
            (root / obj).parent.mkdir(parents=True, exist_ok=True)
            (root / obj).write_bytes(b"")
            (root / f"{obj}.d").write_text(f"{Path(obj).name}: ../x.cpp " + " ".join(included) + "\n")
        return root

    def names(self, root):
        return sorted(c["name"] for c in linked_components(root / "tovanel.map", root, root, None, FakeDebian))

    def test_linked_libraries_and_header_only_packages_count_once(self):
        root = self.build(MAP, {"CMakeFiles/app.dir/main.cpp.o": ["/usr/include/foo.h", "/usr/include/json.hpp"]})
        # libdyn.so is linked at run time, not into the program; foo.h belongs to the linked libfoo.
        self.assertEqual(self.names(root), ["json", "libc", "libfoo"])

    def test_headers_of_every_kind_of_own_object(self):
        objects_archive = "LOAD CMakeFiles/app.dir/objects.a\nCMakeFiles/app.dir/objects.a(win.cpp.o)\n"
        cases = [
            ("an object loaded directly", MAP, "CMakeFiles/app.dir/main.cpp.o"),
            ("a member of a library target's archive", MAP, "host/CMakeFiles/core.dir/sub/core.cpp.o"),
            ("a member of the program's own objects.a", MAP + objects_archive, "CMakeFiles/app.dir/win.cpp.o"),
        ]
        for name, map_text, obj in cases:
            with self.subTest(name):
                self.assertIn("json", self.names(self.build(map_text, {obj: ["/usr/include/json.hpp"]})))

    def test_faults_name_their_input(self):
        root = self.build(MAP + "LOAD /opt/vendor/libsecret.a\n/opt/vendor/libsecret.a(s.o)\n", {})
        (root / "empty.map").write_text("Memory Configuration\n")
        cases = [
            (root / "missing.map", "cannot read the link map"),
            (root / "empty.map", "names no linked file"),
            (root / "tovanel.map", "linked files of no known origin: /opt/vendor/libsecret.a"),
        ]
        for map_file, message in cases:
            with self.subTest(map_file=map_file.name):
                with self.assertRaisesRegex(ComponentError, re.escape(message)):
                    linked_components(map_file, root, root, None, FakeDebian)


class CachedLibrariesTest(unittest.TestCase):
    COPYRIGHT = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\nFiles: *\nLicense: LGPL-3+\n"

    def test_source_and_version_from_the_cache_folder(self):
        # A static archive and a DLL's import library (the folder's -dll is its build form).
        cases = [
            ("brotli-1.0.9-2", "brotli", "libbrotlicommon.a", "1.0.9-2"),
            ("libidn2-2.3.3-1-dll", "libidn2", "libidn2.dll.a", "2.3.3-1"),
            ("curl-7.88.1-10+deb12u15", "curl", "libcurl.a", "7.88.1-10+deb12u15"),
        ]
        for folder, source, archive, version in cases:
            with self.subTest(folder):
                root = Path(tempfile.mkdtemp())
                prefix = root / "cache" / folder
                (prefix / "lib").mkdir(parents=True)
                (prefix / f"share/doc/{source}").mkdir(parents=True)
                (prefix / f"share/doc/{source}/copyright").write_text(self.COPYRIGHT)
                build = root / "build"
                build.mkdir()
                (build / "app.map").write_text(f"{prefix}/lib/{archive}(d000001.o)\n")
                [found] = linked_components(build / "app.map", build, build, root / "cache", FakeDebian)
                self.assertEqual((found["name"], found["version"], found["licences"]), (source, version, ["LGPL-3+"]))
                self.assertEqual(found["purl"], f"pkg:deb/debian/{source}@{version.replace('+', '%2B')}?arch=source")


class NpmComponentsTest(unittest.TestCase):
    def package(self, root, name, files):
        folder = root / "node_modules" / name
        folder.mkdir(parents=True)
        (folder / "package.json").write_text(json.dumps({"name": name, "version": "2.0.0", "license": "MIT"}))
        for file, text in files.items():
            (folder / file).write_text(text)
        return {"name": name, "version": "2.0.0", "dir": f"node_modules/{name}"}

    def test_scoped_package_url_and_licence_file(self):
        root = Path(tempfile.mkdtemp())
        listed = [self.package(root, "@scope/kit", {"LICENSE.md": "Copyright (c) 2020 Kit authors\n"})]
        (root / "list.json").write_text(json.dumps(listed))
        [component] = npm_components(root / "list.json", root)
        self.assertEqual(component["purl"], "pkg:npm/%40scope/kit@2.0.0")
        self.assertIn("Copyright (c) 2020 Kit authors", component["copyright"])

    def test_a_package_without_licence_file_is_refused(self):
        root = Path(tempfile.mkdtemp())
        listed = [self.package(root, "bare", {"README.md": "no licence here"})]
        (root / "list.json").write_text(json.dumps(listed))
        with self.assertRaisesRegex(ComponentError, "npm package bare has no licence file"):
            npm_components(root / "list.json", root)


def paragraphs(text):
    """deb822 paragraphs as {field: value}; a continuation line never starts a field."""
    result = []
    for block in text.split("\n\n"):
        fields, name = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t"):
                fields[name] += "\n" + line
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        result.append(fields)
    return result


class NoticesTest(unittest.TestCase):
    def test_each_component_is_one_paragraph_of_the_copyright_format(self):
        licence = "Files: *\nCopyright: 2001 Ann\n 2002 Bob\nLicense: Zlib\n\nLicense: Zlib\n Use it.\n\n Really.\n"
        components = [
            {"name": "zlib", "version": "1.3", "origin": "Debian package zlib1g", "licences": ["Zlib"], "copyright": licence},
            {"name": "tiny", "version": "0.1", "origin": "npm", "licences": ["MIT"], "copyright": "MIT Licence\n\nCopyright (c) 2019 Cy\n"},
        ]
        product = {"name": "tovanel-agent", "copyright": "Silvanode"}
        found = paragraphs(notices(product, "Ops <ops@silvanode.example>", components))
        self.assertEqual([p.get("Files") for p in found], [None, "*", "third-party/tiny/*", "third-party/zlib/*"])
        tiny, zlib = found[2], found[3]
        self.assertEqual(zlib["Copyright"], "2001 Ann\n 2002 Bob")
        self.assertEqual(tiny["Copyright"], "Copyright (c) 2019 Cy")
        self.assertEqual(zlib["Comment"], "zlib 1.3, Debian package zlib1g.")
        # The component's own file, blank lines included, stays inside its paragraph.
        self.assertIn("\n .\n  Really.", zlib["License"])


if __name__ == "__main__":
    unittest.main()
