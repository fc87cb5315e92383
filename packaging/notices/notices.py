"""Writes the licence notices of a package in Debian's machine-readable
copyright format: the console's own paragraph, then one paragraph per
component with its name, version, copyright lines and, as its licence text,
the component's own copyright or licence file verbatim."""

import re


def _field_text(text):
    """A multi-line field value: each line indented, empty lines as " ."."""
    return "\n".join(f" {line}" if line.strip() else " ." for line in text.rstrip().splitlines())


def copyright_lines(text):
    """The copyright holders a notice names: its Copyright fields, else its "Copyright" lines."""
    found = []
    for match in re.finditer(r"^Copyright:(.*(?:\n[ \t]+\S.*)*)", text, re.M):
        found += [line.strip() for line in match.group(1).splitlines() if line.strip()]
    if not found:
        found = [line.strip() for line in text.splitlines() if re.search(r"copyright\b.*\d{4}", line, re.I)]
    unique = list(dict.fromkeys(found))
    return unique or ["not stated apart from the licence text below"]


def notices(product, maintainer, components):
    paragraphs = [
        "\n".join(
            [
                "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/",
                f"Upstream-Name: {product['name']}",
                f"Upstream-Contact: {maintainer}",
                "Comment: The Pos Tovanel Agent console and, below it, every third-party",
                " component that is linked into the program or bundled in its interface,",
                " with the component's own copyright or licence file.",
            ]
        ),
        "\n".join(
            [
                "Files: *",
                f"Copyright: {product['copyright']}",
                "License: proprietary",
                " All rights reserved.",
            ]
        ),
    ]
    for component in sorted(components, key=lambda c: c["name"]):
        holders = copyright_lines(component["copyright"])
        licence = " and ".join(f"({name})" if " or " in name else name for name in component["licences"])
        paragraphs.append(
            "\n".join(
                [
                    f"Files: third-party/{component['name']}/*",
                    "Copyright: " + holders[0],
                    *(f" {line}" for line in holders[1:]),
                    f"License: {licence or 'other'}",
                    _field_text(component["copyright"]),
                    f"Comment: {component['name']} {component['version']}, {component['origin']}.",
                ]
            )
        )
    return "\n\n".join(paragraphs) + "\n"
