"""What scripts/package runs: the checks of a vendor's payload and its packing
with the program for download, one module a job, with imports that run one
way: the command line (cli), then the checks (checks, install_list,
handheld_files and what they read with) and the packing (packing, tools,
pe_resources), then the format, the names and the findings (palm_database,
package_names, windows_names, rules, findings). scripts/package and the tests
find it through PYTHONPATH, set to packaging/."""
