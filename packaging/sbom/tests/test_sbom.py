"""The bill of materials: licence names to SPDX, and what the checker refuses."""

import copy
import hashlib
import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from check_sbom import hash_faults, library_faults, schema_faults
from make_sbom import bom, file_component, licences

FOUND = {
    "product": {"name": "tovanel-agent", "version": "4.1.3", "copyright": "Silvanode"},
    "components": [
        {"name": "curl", "version": "7.88.1-10+deb12u15", "purl": "pkg:deb/debian/curl@7.88.1-10%2Bdeb12u15?arch=source",
         "licences": ["curl", "ISC"]},
        {"name": "svelte", "version": "5.61.0", "purl": "pkg:npm/svelte@5.61.0", "licences": ["MIT"]},
    ],
}


class LicencesTest(unittest.TestCase):
    def test_debian_and_spdx_names(self):
        cases = [
            (["Expat"], [{"license": {"id": "MIT"}}]),
            (["bsd-3-clause"], [{"license": {"id": "BSD-3-Clause"}}]),
            (["GPL-2+"], [{"license": {"id": "GPL-2.0-or-later"}}]),
            (["LGPL-2.1"], [{"license": {"id": "LGPL-2.1-only"}}]),
            (["LGPL-3+ or GPL-2+"], [{"expression": "LGPL-3.0-or-later OR GPL-2.0-or-later"}]),
            (["curl", "LGPL-3+ or GPL-2+"], [{"expression": "curl AND (LGPL-3.0-or-later OR GPL-2.0-or-later)"}]),
            (["GPL-3+ with GCC-exception-3.1"], [{"expression": "GPL-3.0-or-later WITH GCC-exception-3.1"}]),
            (["GPL-2+ with Autoconf-data exception"], [{"expression": "LicenseRef-GPL-2-with-Autoconf-data-exception"}]),
            (["U-OF-I-BSD-LIKE"], [{"expression": "LicenseRef-U-OF-I-BSD-LIKE"}]),
            ([], []),
        ]
        for names, expected in cases:
            with self.subTest(names=names):
                self.assertEqual(licences(names), expected)

    def test_every_form_is_valid_cyclonedx(self):
        found = copy.deepcopy(FOUND)
        for i, names in enumerate([["Expat"], ["LGPL-3+ or GPL-2+"], ["U-OF-I-BSD-LIKE", "GPL-3+"]]):
            found["components"].append({"name": f"c{i}", "version": "1", "purl": f"pkg:npm/c{i}@1", "licences": names})
        self.assertEqual(schema_faults(bom(found, [])), [])


class CheckerTest(unittest.TestCase):
    def setUp(self):
        self.files = [("tovanel-agent.exe", b"program"), ("NOTICES.txt", b"notices")]
        self.bom = bom(FOUND, [file_component(name, data) for name, data in self.files])

    def test_a_good_bill_passes(self):
        self.assertEqual(schema_faults(self.bom) + library_faults(self.bom) + hash_faults(self.bom, self.files), [])

    def test_the_same_inputs_give_the_same_bill(self):
        self.assertEqual(bom(FOUND, []), bom(FOUND, []))
        self.assertNotEqual(bom(FOUND, [])["serialNumber"], self.bom["serialNumber"])

    def test_faults(self):
        def broken(change):
            changed = copy.deepcopy(self.bom)
            change(changed)
            return changed

        library = lambda b: b["components"][2]
        cases = [
            ("unknown SPDX id", broken(lambda b: library(b).update(licenses=[{"license": {"id": "Curl-ish"}}])), "schema: components/2/licenses"),
            ("no licence", broken(lambda b: library(b).pop("licenses")), "curl: no licence"),
            ("no version", broken(lambda b: library(b).pop("version")), "curl: no version"),
            ("foreign package URL", broken(lambda b: library(b).update(purl="pkg:generic/curl@1")), "curl: package URL"),
            ("a file changed after", self.bom, "NOTICES.txt: SHA-256"),
            ("a file not listed", broken(lambda b: b["components"].pop(0)), "tovanel-agent.exe: not listed"),
        ]
        files = {"a file changed after": [("NOTICES.txt", b"edited")]}
        for name, changed, message in cases:
            with self.subTest(name):
                faults = schema_faults(changed) + library_faults(changed) + hash_faults(changed, files.get(name, self.files))
                self.assertTrue(any(f.startswith(message) for f in faults), faults)


if __name__ == "__main__":
    unittest.main()
