#!/usr/bin/env python3
"""make_notices.py: the components of a package, found from its build, and
their licence notices.

  make_notices.py --link-map MAP --link-dir DIR --build-dir DIR [--cache-dir DIR]
                  --ui-packages JSON --ui-dir DIR [--nuget-package DIR ...]
                  --maintainer TEXT --notices OUT --components OUT

Writes the notices (Debian's machine-readable copyright format) and the
components as JSON (the bill of materials is made from it). Ends with 1 and
a message on the standard error stream when an input is missing or bad."""

import argparse
import json
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from components import ComponentError, linked_components, npm_components, nuget_component
from notices import notices


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--link-map", required=True)
    parser.add_argument("--link-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--cache-dir")
    parser.add_argument("--ui-packages", required=True)
    parser.add_argument("--ui-dir", required=True)
    parser.add_argument("--nuget-package", action="append", default=[])
    parser.add_argument("--product", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--vendor", required=True)
    parser.add_argument("--maintainer", required=True)
    parser.add_argument("--notices", required=True)
    parser.add_argument("--components", required=True)
    args = parser.parse_args()
    try:
        components = linked_components(args.link_map, args.link_dir, args.build_dir, args.cache_dir)
        components += npm_components(args.ui_packages, args.ui_dir)
        components += [nuget_component(folder) for folder in args.nuget_package]
    except ComponentError as error:
        print(f"make_notices: {error}", file=sys.stderr)
        return 1
    product = {"name": args.product, "version": args.version, "copyright": args.vendor}
    Path(args.notices).write_text(notices(product, args.maintainer, components))
    Path(args.components).write_text(
        json.dumps({"product": product, "components": components}, indent=1) + "\n"
    )
    return 0


if __name__ == "__main__":
    sys.exit(main())
