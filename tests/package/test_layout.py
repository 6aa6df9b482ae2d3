#!/usr/bin/python3
"""What keeps the packager easy to change: its imports run one way, from the
command line down to the format, the names and the findings, and the
vendor's guide tells the rules as their registry holds them.

Usage: test_layout.py [unittest options]
"""
import ast
import os
import unittest

from tellwick_packager.rules import Rule
from tests.support import REPOSITORY

PACKAGE = os.path.join(REPOSITORY, "packaging", "tellwick_packager")
GUIDE = os.path.join(REPOSITORY, "docs", "vendor-guide.md")
TABLE_HEAD = ["| Rule | Severity | Finding |", "|---|---|---|"]
# Every module of the package by rank and group: a module imports only
# modules of a greater rank or of its own group. The checks and the packing
# rank alike, so that neither imports the other.
LAYERS = [
    (0, "the command line", {"__init__", "__main__", "cli"}),
    (1, "the checks", {"checks", "install_list", "handheld_files", "list_tool", "summary"}),
    (1, "the packing", {"packing", "signing", "tools", "pe_resources"}),
    (
        2,
        "the format, the names and the findings",
        {"palm_database", "file_kinds", "package_names", "windows_names", "rules", "findings"},
    ),
]
LAYER = {module: (rank, group) for rank, group, modules in LAYERS for module in modules}


def package_imports(module):
    """The package's modules that the module imports, wherever it does."""
    with open(os.path.join(PACKAGE, module + ".py"), encoding="utf-8") as source:
        tree = ast.parse(source.read())
    imported = set()
    for node in ast.walk(tree):
        if isinstance(node, ast.Import):
            names = [alias.name for alias in node.names]
        elif isinstance(node, ast.ImportFrom) and node.module == "tellwick_packager":
            names = [f"tellwick_packager.{alias.name}" for alias in node.names]
        elif isinstance(node, ast.ImportFrom):
            names = [node.module or ""]
        else:
            continue
        imported |= {name.split(".")[1] for name in names if name.startswith("tellwick_packager.")}
    return imported


class Imports(unittest.TestCase):
    def test_every_module_has_its_layer(self):
        modules = {name[:-3] for name in os.listdir(PACKAGE) if name.endswith(".py")}
        self.assertEqual(modules, set(LAYER))

    def test_imports_run_one_way(self):
        for module, (rank, group) in sorted(LAYER.items()):
            for imported in sorted(package_imports(module)):
                with self.subTest(f"{module} imports {imported}"):
                    imported_rank, imported_group = LAYER[imported]
                    self.assertTrue(
                        imported_rank > rank or imported_group == group,
                        f"{module}, of {group}, imports {imported}, of {imported_group}",
                    )


class RulesTable(unittest.TestCase):
    maxDiff = None

    def test_the_guide_tells_every_rule_as_the_registry_holds_it(self):
        with open(GUIDE, encoding="utf-8") as guide:
            lines = guide.read().splitlines()
        start = lines.index(TABLE_HEAD[0])
        end = next(
            (number for number in range(start, len(lines)) if not lines[number].startswith("|")),
            len(lines),
        )
        table = TABLE_HEAD + [
            f"| `{rule.name}` | {rule.severity} | {rule.finding} |" for rule in Rule
        ]
        self.assertEqual(
            lines[start:end], table, "the guide's table should read:\n" + "\n".join(table)
        )


if __name__ == "__main__":
    unittest.main()
